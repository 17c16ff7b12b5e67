#pragma once
// One environment variable set (or removed, given no value) for a scope, its
// old value put back when the object goes. Header only: any test program may
// include it without linking zemti_testing.
//
//   tesk::testing::ScopedEnv policy("ZEMTI_MSGBOX_POLICY", "safe");
//   tesk::testing::ScopedEnv noDisplay("DISPLAY", nullptr);

#include <stdlib.h>

#include <optional>
#include <string>

namespace tesk::testing {

class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = getenv(name)) m_old = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

}  // namespace tesk::testing
