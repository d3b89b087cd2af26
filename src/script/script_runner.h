// The script runner: it drives a connection from a script of the phone directory.
//
// DialAndRun runs when the main window gets DialNumber: it loads the script named in the
// session's ScriptToRun from the program directory, opens the script monitor and sends the
// dial command for NumberToDial. RunScriptStep is called by the received-character pipeline
// with the current received line and by the serial poller with an empty line when nothing
// arrived; each call advances the running script by at most one statement. A statement that
// waits does nothing on the calls that do not satisfy it.
//
// The runner owns the running script; the session's ActiveScript and CurrentStatement point
// into it until the next DialAndRun, EndScript (the hang-up) or the runner's destruction.
// The runner's state is the program-wide Session().
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/tick_count.h"
#include "script/script.h"
#include "script/script_statement.h"
#include "script/script_monitor.h"
#include "shell/menu_items.h"
#include "shell/notices.h"
#include "shell/user_questions.h"
#include "terminal/capture_file.h"
#include "terminal/port_writer.h"
#include "terminal/script_step.h"

namespace korvane {

// The menu item "&Protokollieren" that STARTLOG enables and checks and STOPLOG disables.
inline constexpr uint16_t kCaptureMenuItem = 10;

// The file extension of a directory entry's script.
inline constexpr std::string_view kScriptFileExtension = ".SCR";

// What the runner works on, all owned by the main window (the port by its terminal window).
// Every reference must outlive the runner.
struct ScriptRunnerLinks {
  MainWindowNotices& notices;  // ShowHook, ShowHint
  UserQuestions& questions;    // the "Script-Fehler" message box
  PortWriter& port;            // the terminal window's port
  MenuItems& menu;             // item 10
  ScriptMonitor& monitor;      // the main window's monitor slot
  CaptureFile& logFile;        // the main window's LogFile
  std::string& logFileName;    // the main window's LogFileName (ANSI)
  bool& logging;               // the main window's Logging
  Clock& clock;                // the tick count DELAY waits on
};

// The path of the script `name` (ANSI, without path and extension): ProgramDirectory() +
// name + ".SCR", or the one file in the program directory whose name matches that without
// regard to case. Nothing when there is none, or when the name is empty or holds a slash.
std::optional<std::string> FindScriptFile(std::string_view name);

class ScriptRunner final : public ScriptStepRunner {
 public:
  explicit ScriptRunner(const ScriptRunnerLinks& links);
  // Releases the running script; the session no longer points into it.
  ~ScriptRunner() override;
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  // Dials NumberToDial with `dialPrefix` (the main window's DialPrefix, ANSI) and starts the
  // script named in ScriptToRun. A script that cannot be found or loaded, or has no
  // statements, shows "Script-Fehler" (caption "Fehler", flags 16, no owner) and nothing is
  // dialled; Dialling and OffHook stay set.
  void DialAndRun(std::string_view dialPrefix);

  // Offers `line` (ANSI, at most 255 bytes; empty when the line is idle) to the running
  // script. Does nothing when there is no running script or it is not in progress.
  void RunScriptStep(const std::string& line) override;

  // The hang-up's end of the script: closes the monitor, releases the script and leaves the
  // session without one (ActiveScript and CurrentStatement none, ScriptDone and StepDone
  // true).
  void EndScript();

 private:
  // Releases the script and clears the session's pointers into it.
  void ReleaseScript();
  // Fetches the statement at ScriptIndex; false when there is none to fetch.
  bool FetchStatement();
  void Execute(const ScriptStatement& statement, const std::string& line);
  void StartLog(const ScriptStatement& statement);
  void StopLog();

  ScriptRunnerLinks links_;
  std::unique_ptr<Script> script_;
};

}  // namespace korvane
