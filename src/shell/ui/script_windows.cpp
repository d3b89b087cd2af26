/*
 * Wraps the script windows' constructors in callables, so that the main window can open them
 * without knowing their classes.
 */
#include "shell/ui/script_windows.h"

#include <memory>

#include "script/ui/script_editor_window.h"
#include "script/ui/script_monitor_window.h"
#include "session/notices.h"
#include "shell/ui/dialog_user_questions.h"

namespace korvane {

ScriptEditorCommand::Factory ScriptEditorFactory(const std::string& programDirectory,
                                                 UserQuestions* questions) {
  // Both values are captured by copy, since the factory is called after this function has returned
  // and the caller's string may be gone.
  return [questions, programDirectory](QWidget& mainWindow) -> QWidget* {
    return new ScriptEditorWindow(&mainWindow, questions, [programDirectory](QWidget& editor) {
      return std::make_unique<DialogUserQuestions>(&editor, programDirectory);
    });
  };
}

ScriptMonitorSlot::Factory ScriptMonitorFactory() {
  return {[](QWidget& parent, Script& script) -> QWidget* {
            // A parent that does not take notices yields null here instead of a failed cast.
            return new ScriptMonitorWindow(&parent, script,
                                           dynamic_cast<MainWindowNotices*>(&parent));
          },
          [](QWidget& monitor, int16_t topIndex) {
            // The slot knows only a QWidget; one of another class is left alone.
            if (auto* window = dynamic_cast<ScriptMonitorWindow*>(&monitor)) {
              window->PointAt(topIndex);
            }
          }};
}

}  // namespace korvane
