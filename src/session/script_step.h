// The script runner as the terminal sees it: offered a line of received text (or an empty
// line when nothing arrived), it advances the running script by at most one statement. It is
// only called while a script is in progress. A statement that waits for time (a DELAY) does
// not hold the caller: the terminal's poll ticks it on, and the program goes on meanwhile.
#pragma once

#include <string>

namespace korvane {

class ScriptStepRunner {
 public:
  virtual ~ScriptStepRunner() = default;
  // `line` holds ANSI bytes, at most 255 of them.
  virtual void RunScriptStep(const std::string& line) = 0;
  // Each tick of the poll while a script is in progress, before the line is read: a wait for
  // time that has run out ends here, and the lines received meanwhile are offered to the
  // statements after it, in order. True when lines were offered (the tick then counts as one
  // that received text, as though they had waited in the port's queue).
  virtual bool ResumeOnTick() { return false; }
};

}  // namespace korvane
