#pragma once
// The wrapper statistics. A wrapper owns an inner statistic, answers its
// value (GetValue, Reset and ReadBinary pass to it) and acts on it when the
// wrapper's own event fires, in handler group 2, after every plain
// statistic of that event has counted it (EventStatAlsoOn counts in its
// inner statistic's group). Connecting a wrapper connects its inner
// statistic; DisconnectAll disconnects the whole chain.
//
//   EventStatReset      resets the inner statistic (a run of matches ends)
//   EventStatAchievement fires a requirement event whenever the comparator,
//                       given (inner value, threshold), answers true
//   EventStatAlsoOn     hands the bag of its own event to the inner statistic
//                       as well: one record fed by two events
//
//   auto coins = std::make_unique<EventStatCount>("OnCatchAnkhCoin");
//   EventStatAchievement collector(std::move(coins), "OnCatchAnkhCoin", 1000,
//                                  "AchievementAnkhCoinCollectorRequirement",
//                                  StatCompareGreaterOrEqual);

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/stats/EventStat.h"

namespace tesk {

// Given (inner value, threshold).
using StatComparator = std::function<bool(std::uint32_t, std::uint32_t)>;
bool StatCompareGreaterOrEqual(std::uint32_t value, std::uint32_t threshold);
bool StatCompareEqual(std::uint32_t value, std::uint32_t threshold);

class EventStatReset : public EventStat {
 public:
  EventStatReset(std::unique_ptr<EventStat> inner, std::string eventName);
  ~EventStatReset() override;

  std::uint32_t GetValue() const override { return m_inner->GetValue(); }
  void Reset() override { m_inner->Reset(); }
  bool ReadBinary(ProfileInput& input) override { return m_inner->ReadBinary(input); }
  int GetKind() const override { return 2; }
  Handler GetEventHandler() override;
  void Disconnect() override;
  void OnEvent(const NamedParams& params);

  EventStat& GetInner() const { return *m_inner; }

 private:
  std::unique_ptr<EventStat> m_inner;
};

class EventStatAchievement : public EventStat {
 public:
  EventStatAchievement(std::unique_ptr<EventStat> inner, std::string eventName, std::uint32_t threshold,
                       std::string requirementEvent, StatComparator comparator);
  ~EventStatAchievement() override;

  std::uint32_t GetValue() const override { return m_inner->GetValue(); }
  void Reset() override { m_inner->Reset(); }
  bool ReadBinary(ProfileInput& input) override { return m_inner->ReadBinary(input); }
  int GetKind() const override { return 2; }
  Handler GetEventHandler() override;
  void Disconnect() override;
  void OnEvent(const NamedParams& params);

  EventStat& GetInner() const { return *m_inner; }
  const std::string& GetRequirementEvent() const { return m_requirementEvent; }

 private:
  std::unique_ptr<EventStat> m_inner;
  std::uint32_t m_threshold;
  std::string m_requirementEvent;
  StatComparator m_comparator;
};

class EventStatAlsoOn : public EventStat {
 public:
  EventStatAlsoOn(std::unique_ptr<EventStat> inner, std::string eventName);
  ~EventStatAlsoOn() override;

  std::uint32_t GetValue() const override { return m_inner->GetValue(); }
  void Reset() override { m_inner->Reset(); }
  bool ReadBinary(ProfileInput& input) override { return m_inner->ReadBinary(input); }
  int GetKind() const override { return m_inner->GetKind(); }
  Handler GetEventHandler() override;
  void Disconnect() override;

  EventStat& GetInner() const { return *m_inner; }

 private:
  std::unique_ptr<EventStat> m_inner;
};

}  // namespace tesk
