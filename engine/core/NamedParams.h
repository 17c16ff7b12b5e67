#pragma once
// NamedParams: a small bag of named values of any type. It travels with every
// named event (EventSystem) and with some commands and screen requests: the
// sender stores values under names, each receiver reads the values it
// expects, typed, and learns from the result whether the value was there and
// of the right type. Names ignore case ("Text" and "TEXT" are one entry).
//
//   NamedParams params;
//   params.Set("Text", std::string("hello"));
//   params.Set("Color", Rgba::kRed);
//   ...
//   std::string text;
//   if (params.Get("Text", &text) == NamedParams::kFound) { ... }
//
// A value is read back only as exactly the type it was stored as: an int is
// not an unsigned int, a float is not a double, an enumeration is not an int.
// A text given as a character pointer is stored as std::string and can be
// read as std::string or as const char* (pointing into the bag's copy, valid
// while that value is neither replaced nor destroyed). Copying a bag copies
// every value, so a bag can itself be a value of another bag.

#include <any>
#include <map>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/NoCaseString.h"

namespace tesk {

class NamedParams {
 public:
  // Results of Get.
  enum Result : int {
    kFound = 0,      // the value was there and of the asked type (copied to *out)
    kMissing = 1,    // the bag holds values, but none under this name
    kWrongType = 2,  // a value is there, of another type; *out untouched
    kEmpty = 3,      // the bag holds no values at all
  };

  NamedParams() = default;

  // Stores a copy of value under name, replacing whatever value (of whatever
  // type) was there.
  template <class T>
  void Set(const NoCaseString& name, T value) {
    (*this)[name] = StoredType<T>(std::move(value));
  }
  void Set(const NoCaseString& name, const char* text) {
    (*this)[name] = std::string(text ? text : "");
  }

  // Reads the value stored under name into *out (when out is given); answers
  // one of the Result codes. Nothing is written unless the answer is kFound.
  template <class T>
  int Get(const NoCaseString& name, T* out) const {
    const std::any* value = nullptr;
    const int result = Find(name, &value);
    if (result != kFound) return result;
    const T* stored = std::any_cast<T>(value);
    if (!stored) return kWrongType;
    if (out) *out = *stored;
    return kFound;
  }
  int Get(const NoCaseString& name, const char** out) const {
    const std::any* value = nullptr;
    const int result = Find(name, &value);
    if (result != kFound) return result;
    const std::string* stored = std::any_cast<std::string>(value);
    if (!stored) return kWrongType;
    if (out) *out = stored->c_str();
    return kFound;
  }

  // The entry of that name, created empty when missing.
  std::any& operator[](const NoCaseString& name) { return m_values[name]; }

  bool IsEmpty() const { return m_values.empty(); }
  std::size_t GetCount() const { return m_values.size(); }

 private:
  // String literals and character arrays are stored as std::string.
  template <class T>
  using StoredType = std::conditional_t<std::is_array_v<T> || std::is_same_v<T, char*>,
                                        std::string, T>;

  int Find(const NoCaseString& name, const std::any** value) const {
    if (m_values.empty()) return kEmpty;
    auto it = m_values.find(name);
    if (it == m_values.end()) return kMissing;
    *value = &it->second;
    return kFound;
  }

  std::map<NoCaseString, std::any> m_values;
};

}  // namespace tesk
