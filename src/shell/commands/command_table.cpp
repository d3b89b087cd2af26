#include "shell/commands/command_table.h"

#include <utility>

namespace korvane {

void CommandTable::Add(Command command, Handler handler) {
  handlers_[CommandId(command)] = std::move(handler);
}

bool CommandTable::Has(Command command) const {
  return handlers_.count(CommandId(command)) != 0;
}

bool CommandTable::Run(uint16_t commandId) const {
  const auto it = handlers_.find(commandId);
  if (it == handlers_.end() || !it->second) return false;
  // A copy, so a handler that replaces itself in the table still runs to its end.
  const Handler handler = it->second;
  handler();
  return true;
}

}  // namespace korvane
