#pragma once
// Shared helpers of the statistics tests: bags built in one expression, and a
// recorder of fired events with their "Name" parameter.

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EventSystem.h"
#include "engine/core/NamedParams.h"

namespace tesk::stattests {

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
