// The main window's table of commands: each command (a menu item, an accelerator, the hook
// indicator's click) is entered once by the object that carries it out, and the window runs
// whatever the table holds for a command id it receives.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "session/command.h"

namespace korvane {

class CommandTable {
 public:
  using Handler = std::function<void()>;

  // Enters the handler of `command`, replacing an earlier one.
  void Add(Command command, Handler handler);
  bool Has(Command command) const;
  // Runs the handler of the command with that id; false when the table has none.
  bool Run(uint16_t commandId) const;
  bool Run(Command command) const { return Run(CommandId(command)); }

 private:
  std::map<uint16_t, Handler> handlers_;
};

}  // namespace korvane
