/*
 * Implements the plain statistics' event handlers and the shared read of a saved value. Each
 * GetEventHandler returns a lambda that captures this, so a statistic must outlive its connection;
 * EventStat's destructor ends that connection. Every OnEvent reads its parameter into a local that
 * starts at the kind's default, so a missing parameter leaves that default in place, and then
 * updates one 32-bit value. ReadBinary for the numeric kinds, and for the flag, goes through
 * ReadStatValue.
 */
#include "game/stats/EventStatKinds.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/playfield/Players.h"

namespace tesk {

// The remaining length is checked before reading, so a short chunk leaves *value untouched and the
// caller sees false.
bool ReadStatValue(ProfileInput& input, std::uint32_t* value) {
  if (input.Remaining() < 4) return false;
  *value = input.ReadU32();
  return true;
}

EventStat::Handler EventStatCount::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatCount::OnEvent(const NamedParams& params) {
  Players player = PLAYER_NONE;
  // Player stays PLAYER_NONE when the bag has none, so an event without a player counts as the
  // first player's.
  params.Get("Player", &player);
  if (player == PLAYER_NONE || player == PLAYER_1) ++m_value;
}

EventStat::Handler EventStatCountIf::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatCountIf::OnEvent(const NamedParams& params) {
  std::string text;
  // A missing parameter compares as the empty text, so it matches only an empty expected text.
  params.Get(m_parameterName, &text);
  if (CompareNoCase(text, m_expected) == 0) ++m_value;
}

EventStat::Handler EventStatAdd::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatAdd::OnEvent(const NamedParams& params) {
  std::int32_t amount = 0;
  params.Get(m_parameterName, &amount);
  // Counts stop at their ends: a large gift never wraps to few, a negative
  // one never to many.
  const std::int64_t sum = std::int64_t{m_value} + amount;
  // Example: a value of 5 and an amount of -8 sum to -3 and stay at 0, while 4294967290 plus 10
  // stays at 4294967295.
  m_value = static_cast<std::uint32_t>(std::clamp<std::int64_t>(sum, 0, UINT32_MAX));
}

EventStat::Handler EventStatMax::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatMax::OnEvent(const NamedParams& params) {
  std::uint32_t seen = 0;
  params.Get(m_parameterName, &seen);
  if (m_value < seen) m_value = seen;
}

EventStat::Handler EventStatMin::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatMin::OnEvent(const NamedParams& params) {
  // Starting at kEventStatMinStart means an event without the parameter never lowers the minimum.
  std::uint32_t seen = kEventStatMinStart;
  params.Get(m_parameterName, &seen);
  if (seen < m_value) m_value = seen;
}

EventStat::Handler EventStatSet::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatSet::OnEvent(const NamedParams& params) {
  std::uint32_t seen = 0;
  params.Get(m_parameterName, &seen);
  // Overwrites even when the parameter is missing, so such an event drops the value to 0.
  m_value = seen;
}

bool EventStatBool::ReadBinary(ProfileInput& input) {
  std::uint32_t stored = 0;
  if (!ReadStatValue(input, &stored)) return false;
  m_flag = stored != 0;
  return true;
}

EventStat::Handler EventStatBool::GetEventHandler() {
  return [this](const NamedParams& params) { OnEvent(params); };
}

void EventStatBool::OnEvent(const NamedParams&) {
  // Only the first event after construction, Reset or a load of zero sets the flag and notifies.
  if (m_flag) return;
  // Set before the notification goes out: a receiver that fires this
  // statistic's own event again finds the flag set and nothing repeats.
  m_flag = true;
  if (!m_notificationEvent.empty()) {
    NamedParams notification;
    notification.Set("Name", m_name);
    EventSystem::Get().FireEvent(m_notificationEvent, &notification);
  }
}

}  // namespace tesk
