// The script runner as the terminal sees it: offered a line of received text (or an empty
// line when nothing arrived), it advances the running script by at most one statement. It is
// only called while a script is in progress. A step may wait (a DELAY), blocking the caller.
#pragma once

#include <string>

namespace korvane {

class ScriptStepRunner {
 public:
  virtual ~ScriptStepRunner() = default;
  // `line` holds ANSI bytes, at most 255 of them.
  virtual void RunScriptStep(const std::string& line) = 0;
};

}  // namespace korvane
