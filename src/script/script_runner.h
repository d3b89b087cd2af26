// The script runner: it drives a connection from a script of the phone directory.
//
// DialAndRun runs when the main window gets DialNumber: it loads the script named in the
// session's ScriptToRun from the program directory, opens the script monitor and sends the
// dial command for NumberToDial. RunScriptStep is called by the received-character pipeline
// with the current received line and by the serial poller with an empty line when nothing
// arrived; each call advances the running script by at most one statement. A statement that
// waits does nothing on the calls that do not satisfy it.
//
// A DELAY waits without holding the program: it notes the time and returns, and ends at the
// first tick of the poll (ResumeOnTick) or the first call after more than its value in
// milliseconds has passed. The window paints, the menu and the hang-up work and reception goes
// on meanwhile. The lines received during the wait are kept and offered to the statements
// after it, in order, once it has ended, as though they had waited in the port's queue: a
// WAITFOR after a DELAY still sees a prompt that came during it. The hang-up (EndScript) or
// the next dial during the wait ends the script there; nothing after the DELAY runs.
//
// The runner owns the running script; the session's ActiveScript and CurrentStatement point
// into it until the next DialAndRun, EndScript (the hang-up) or the runner's destruction.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "script/script.h"
#include "script/script_monitor.h"
#include "script/script_statement.h"
#include "session/capture.h"
#include "session/clock.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/port_writer.h"
#include "session/script_step.h"
#include "session/session_state.h"
#include "session/user_questions.h"

namespace korvane {

// The file extension of a directory entry's script.
inline constexpr std::string_view kScriptFileExtension = ".SCR";

// What the runner works on, all owned by the program (the port by the terminal session). Every
// reference must outlive the runner.
struct ScriptRunnerLinks {
  SessionState& session;         // the dial request, the script's progress, the line state
  MainWindowNotices& notices;    // ShowHook, ShowHint
  UserQuestions& questions;      // the "Script-Fehler" message box
  PortWriter& port;              // the terminal session's port
  MenuState& menu;               // "&Protokollieren"
  ScriptMonitor& monitor;        // the main window's monitor slot
  CaptureState& capture;         // what STARTLOG and STOPLOG open and close
  Clock& clock;                  // the tick count DELAY waits on
  std::string programDirectory;  // where the directory's scripts are, ending with a slash
};

// The path of the script `name` (ANSI, without path and extension) in programDirectory: name +
// ".SCR", or the one file there whose name matches that without regard to case. Nothing when
// there is none, or when the name is empty or holds a slash.
std::optional<std::string> FindScriptFile(const std::string& programDirectory,
                                          std::string_view name);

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
  bool ResumeOnTick() override;

  // The hang-up's end of the script: closes the monitor, releases the script and leaves the
  // session without one (ActiveScript and CurrentStatement none, ScriptDone and StepDone
  // true).
  void EndScript();

 private:
  // Releases the script and clears the session's pointers into it.
  void ReleaseScript();
  // Fetches the statement at ScriptIndex; false when there is none to fetch.
  bool FetchStatement();
  // One step on `line`: the next statement fetched when the last one completed, then run.
  void Step(const std::string& line);
  // Whether the running script is this runner's and still in progress.
  bool Running() const;
  // The DELAY's time has passed.
  bool DelayOver();
  // Ends the DELAY and offers the lines held during it, each as a step, until they are used
  // up or a further DELAY holds the rest.
  void EndDelay();
  // Keeps a line received during a DELAY (an empty one, an idle tick, has nothing to keep).
  void Hold(const std::string& line);
  void Execute(const ScriptStatement& statement, const std::string& line);
  // STARTLOG `name` captures into the file of that name or relative path inside the program
  // directory. A name that could lead elsewhere is not opened: an absolute one, one with a ".."
  // step, or one that meets a symbolic link on the way or as the file itself. (Scripts travel
  // between users; what the remote side sends must not land outside the program directory.
  // The capture command's own file dialog is the user's choice and is not limited so.)
  void StartLog(const ScriptStatement& statement);
  void StopLog();

  ScriptRunnerLinks links_;
  std::unique_ptr<Script> script_;
  // A DELAY is waiting: since delay_start_ (a tick reading), for delay_value_ milliseconds.
  bool delaying_ = false;
  uint32_t delay_start_ = 0;
  uint16_t delay_value_ = 0;
  // The lines offered during the DELAY, oldest first.
  std::deque<std::string> held_lines_;
};

}  // namespace korvane
