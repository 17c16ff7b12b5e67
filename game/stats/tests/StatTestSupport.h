#pragma once
// Shared helpers of the statistics tests: bags built in one expression, a
// recorder of fired events with their "Name" parameter, a statistic set to a
// value as a profile would restore it, and a number as the displays show it.

#include <gtest/gtest.h>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"
#include "engine/core/UnicodeString.h"
#include "engine/data/LocalizedString.h"
#include "engine/platform/profile/ProfileStreams.h"
#include "game/stats/EventStat.h"

namespace tesk::stattests {

// Sets a statistic's value as reading it from a profile does.
inline void SetValue(EventStat& stat, std::uint32_t value) {
  ProfileOutput out;
  out.WriteU32(value);
  ProfileInput in(out.Bytes());
  ASSERT_TRUE(stat.ReadBinary(in));
}

// The digits with the localized thousands delimiter between each group of
// three, as the displays show a number.
inline std::string Delimited(const std::string& digits) {
  const std::string delimiter = UnicodeToUtf8(LookupLocalizedString("#ThousandDelimiter"));
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += delimiter;
    out += digits[i];
  }
  return out;
}

// A bag with one value (or none).
inline NamedParams Bag() { return NamedParams(); }
template <class T>
NamedParams Bag(const char* name, T value) {
  NamedParams params;
  params.Set(name, value);
  return params;
}

inline void Fire(const char* event, NamedParams params = NamedParams()) {
  EventSystem::Get().FireEvent(event, &params);
}

// The events seen, as "Event" or "Event Name" when the bag carries a text
// "Name", in firing order.
class FiredEvents {
 public:
  explicit FiredEvents(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      m_connections.emplace_back(EventSystem::Get().RegisterHandler(name, [this, name](const NamedParams& p) {
        std::string text;
        m_seen.push_back(p.Get("Name", &text) == NamedParams::kFound ? name + " " + text : name);
      }));
  }
  std::vector<std::string> Take() {
    std::vector<std::string> seen;
    seen.swap(m_seen);
    return seen;
  }

 private:
  std::vector<boost::signals2::scoped_connection> m_connections;
  std::vector<std::string> m_seen;
};

}  // namespace tesk::stattests
