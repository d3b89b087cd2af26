// The script windows of the running program, as the main window's factories make them: the
// script editor for command 1 and the monitor of a running script.
#pragma once

#include <string>

#include "session/user_questions.h"
#include "shell/ui/commands/script_editor_command.h"
#include "shell/ui/script_monitor_slot.h"

namespace korvane {

// Makes a ScriptEditorWindow owned by the main window. It asks the user through `questions`
// when given (which must outlive every editor), otherwise through message boxes and file
// dialogs of its own, placed over the editor, whose file dialogs start in `programDirectory`.
ScriptEditorCommand::Factory ScriptEditorFactory(const std::string& programDirectory,
                                                 UserQuestions* questions = nullptr);

// Makes a ScriptMonitorWindow owned by the main window, which hears of its destruction
// (ScriptKilled), and points its list.
ScriptMonitorSlot::Factory ScriptMonitorFactory();

}  // namespace korvane
