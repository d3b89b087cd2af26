// The modem's S registers: 8-bit values read with ATSn? and set with ATSn=v. The ones the
// built-in modem acts on have names; the others are kept as set, as a real modem's would be.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace korvane {

class SRegisters {
 public:
  static constexpr int kCount = 38;
  // The registers the modem acts on.
  static constexpr int kRings = 0;          // rings before answering (the modem never answers)
  static constexpr int kEscapeChar = 2;     // the escape character; above 127 turns escape off
  static constexpr int kLineEndChar = 3;    // ends a command line, and frames the results
  static constexpr int kLineFeedChar = 4;   // frames the results
  static constexpr int kBackspaceChar = 5;  // removes the last character of a command line
  static constexpr int kCarrierWait = 7;    // seconds a dial may take until NO ANSWER
  static constexpr int kGuardTime = 12;     // silence around the escape, in 1/50 s

  SRegisters() { Reset(); }

  // The factory values.
  void Reset() {
    values_.fill(0);
    values_[kEscapeChar] = '+';
    values_[kLineEndChar] = '\r';
    values_[kLineFeedChar] = '\n';
    values_[kBackspaceChar] = 8;
    values_[kCarrierWait] = 50;
    values_[kGuardTime] = 50;
  }

  // The register's value; nothing for a number the modem does not have.
  std::optional<uint8_t> Get(int n) const {
    if (n < 0 || n >= kCount) return std::nullopt;
    return values_[static_cast<size_t>(n)];
  }
  // False for a number the modem does not have.
  bool Set(int n, uint8_t value) {
    if (n < 0 || n >= kCount) return false;
    values_[static_cast<size_t>(n)] = value;
    return true;
  }

  uint8_t operator[](int n) const { return values_[static_cast<size_t>(n)]; }

  // S12 in milliseconds.
  uint32_t GuardMilliseconds() const { return values_[kGuardTime] * 20u; }

 private:
  std::array<uint8_t, kCount> values_{};
};

}  // namespace korvane
