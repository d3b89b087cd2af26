/*
 * Builds the login script in memory as a flat list of statements, whose order of appending is the
 * order of the dialogue.
 */
#include "demo/demo_login.h"

#include "script/script_statement.h"
#include "script/statement_kind.h"

namespace korvane::demo {

std::unique_ptr<Script> MakeDemoLoginScript() {
  auto script = std::make_unique<Script>();
  auto add = [&](StatementKind kind, std::string_view text = {}) {
    script->Append(std::make_unique<ScriptStatement>(kind, 0, text));
  };
  add(StatementKind::WAITFOR, kNamePrompt);
  add(StatementKind::PUTSTR, kDemoUser);
  add(StatementKind::WAITFOR, kPasswordPrompt);
  add(StatementKind::PUTSTR, kDemoPassword);
  // Placed before the wait for the menu, so the capture is already on when the news is asked for.
  add(StatementKind::STARTLOG, kDemoCaptureName);
  add(StatementKind::WAITFOR, kMenuPrompt);
  add(StatementKind::PUTSTR, kNewsChoice);
  for (int i = 0; i < kNewsPrompts; ++i) {
    add(StatementKind::WAITFOR, kMorePrompt);
    add(StatementKind::PUTSTR);  // an empty line: the Enter key
  }
  // Without this second wait, STOPLOG would directly follow the last Enter.
  add(StatementKind::WAITFOR, kMenuPrompt);
  add(StatementKind::STOPLOG);
  return script;
}

}  // namespace korvane::demo
