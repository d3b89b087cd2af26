// The progress callback of the tests: records every value and answers false at a chosen one.
// TRANSFER takes a plain function pointer, so the record is process-wide; Reset starts anew.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace korvane::testing {

class ProgressLog {
 public:
  static void Reset(std::optional<int16_t> stopAt = std::nullopt) {
    values().clear();
    stop() = stopAt;
  }
  static bool Callback(int16_t value) {
    values().push_back(value);
    return !(stop() && *stop() == value);
  }
  static std::vector<int16_t>& values() {
    static std::vector<int16_t> v;
    return v;
  }

 private:
  static std::optional<int16_t>& stop() {
    static std::optional<int16_t> s;
    return s;
  }
};

}  // namespace korvane::testing
