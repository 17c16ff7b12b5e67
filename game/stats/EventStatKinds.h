#pragma once
// The seven plain event statistics. Each keeps one 32-bit value, updated by
// its event's bag in handler group 1 (EventStat.h):
//
//   EventStatCount      counts the event (not the second player's)
//   EventStatCountIf    counts events whose text parameter equals a text, ignoring case
//   EventStatAdd        sums a signed 32-bit parameter (from 0 up to 2^32 - 1)
//   EventStatMax        keeps the largest unsigned 32-bit parameter
//   EventStatMin        keeps the smallest unsigned 32-bit parameter; 4294967295 until one comes
//   EventStatSet        keeps the last unsigned 32-bit parameter (0 when it is missing)
//   EventStatBool       a flag set by the first event; it fires its notification
//                       event (with "Name") that one time
//
// A parameter that is missing or stored under another type reads as the start
// of its read (0, or 4294967295 for the minimum); nothing is refused.
//
//   EventStatMin best("OnGameWonBegin", "SecondsLasted");
//   best.Connect();
//   best.GetValue();   // 4294967295 until a level is won

#include <cstdint>
#include <string>
#include <utility>

#include "game/stats/EventStat.h"

namespace tesk {

// Reads a statistic's saved value: 4 little-endian bytes. False, and *value
// untouched, when fewer than 4 bytes are left.
bool ReadStatValue(ProfileInput& input, std::uint32_t* value);

// The minimum's value until its first event, and after Reset.
inline constexpr std::uint32_t kEventStatMinStart = 0xFFFFFFFFu;

class EventStatCount : public EventStat {
 public:
  explicit EventStatCount(std::string eventName)
      : EventStat(std::move(eventName)) {}
  std::uint32_t GetValue() const override { return m_value; }
  void Reset() override { m_value = 0; }
  bool ReadBinary(ProfileInput& input) override { return ReadStatValue(input, &m_value); }
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

 private:
  std::uint32_t m_value = 0;
};

class EventStatCountIf : public EventStat {
 public:
  EventStatCountIf(std::string eventName, std::string parameterName, std::string expected)
      : EventStat(std::move(eventName)), m_parameterName(std::move(parameterName)), m_expected(std::move(expected)) {}
  std::uint32_t GetValue() const override { return m_value; }
  void Reset() override { m_value = 0; }
  bool ReadBinary(ProfileInput& input) override { return ReadStatValue(input, &m_value); }
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

 private:
  std::uint32_t m_value = 0;
  std::string m_parameterName;
  std::string m_expected;
};

// Two's-complement sum: a negative amount below 0 wraps to a large value.
class EventStatAdd : public EventStat {
 public:
  EventStatAdd(std::string eventName, std::string parameterName)
      : EventStat(std::move(eventName)), m_parameterName(std::move(parameterName)) {}
  std::uint32_t GetValue() const override { return m_value; }
  void Reset() override { m_value = 0; }
  bool ReadBinary(ProfileInput& input) override { return ReadStatValue(input, &m_value); }
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

 private:
  std::uint32_t m_value = 0;
  std::string m_parameterName;
};

class EventStatMax : public EventStat {
 public:
  EventStatMax(std::string eventName, std::string parameterName)
      : EventStat(std::move(eventName)), m_parameterName(std::move(parameterName)) {}
  std::uint32_t GetValue() const override { return m_value; }
  void Reset() override { m_value = 0; }
  bool ReadBinary(ProfileInput& input) override { return ReadStatValue(input, &m_value); }
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

 private:
  std::uint32_t m_value = 0;
  std::string m_parameterName;
};

class EventStatMin : public EventStat {
 public:
  EventStatMin(std::string eventName, std::string parameterName)
      : EventStat(std::move(eventName)), m_parameterName(std::move(parameterName)) {}
  std::uint32_t GetValue() const override { return m_value; }
  void Reset() override { m_value = kEventStatMinStart; }
  bool ReadBinary(ProfileInput& input) override { return ReadStatValue(input, &m_value); }
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

 private:
  std::uint32_t m_value = kEventStatMinStart;
  std::string m_parameterName;
};

class EventStatSet : public EventStat {
 public:
  EventStatSet(std::string eventName, std::string parameterName)
      : EventStat(std::move(eventName)), m_parameterName(std::move(parameterName)) {}
  std::uint32_t GetValue() const override { return m_value; }
  void Reset() override { m_value = 0; }
  bool ReadBinary(ProfileInput& input) override { return ReadStatValue(input, &m_value); }
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

 private:
  std::uint32_t m_value = 0;
  std::string m_parameterName;
};

class EventStatBool : public EventStat {
 public:
  // notificationEvent may be empty: the flag is then only set.
  EventStatBool(std::string eventName, std::string notificationEvent, std::string name)
      : EventStat(std::move(eventName)),
        m_notificationEvent(std::move(notificationEvent)),
        m_name(std::move(name)) {}
  std::uint32_t GetValue() const override { return m_flag ? 1u : 0u; }
  void Reset() override { m_flag = false; }
  // Any non-zero 4 bytes set the flag.
  bool ReadBinary(ProfileInput& input) override;
  Handler GetEventHandler() override;
  void OnEvent(const NamedParams& params);

  const std::string& GetName() const { return m_name; }

 private:
  bool m_flag = false;
  std::string m_notificationEvent;
  std::string m_name;
};

}  // namespace tesk
