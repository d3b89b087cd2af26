// The verdict of an end-to-end test program: each check printed as it is made ("ok" or
// "FAIL" and what was checked), and the exit code at the end.
#pragma once

#include <cstdio>
#include <string>

namespace korvane::testing::e2e {

class Checklist {
 public:
  void Check(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok  " : "FAIL", what.c_str());
    if (!ok) ++failures_;
  }
  // Prints the summary line; the program's exit code.
  int Finish() const {
    std::printf("%s\n", failures_ == 0 ? "all passed" : "FAILED");
    return failures_ == 0 ? 0 : 1;
  }

 private:
  int failures_ = 0;
};

}  // namespace korvane::testing::e2e
