// A script runner that records every line it is offered, in order; an optional hook runs at
// each step, as a real statement would.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "session/script_step.h"

namespace korvane::testing {

class RecordingScriptRunner final : public ScriptStepRunner {
 public:
  void RunScriptStep(const std::string& line) override {
    lines.push_back(line);
    if (on_step) on_step(line);
  }

  std::vector<std::string> lines;
  std::function<void(const std::string&)> on_step;
};

}  // namespace korvane::testing
