#include "script/script_runner.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/charset.h"
#include "platform/program_paths.h"
#include "script/script_file.h"
#include "session/dial_command.h"
#include "session/menu_state.h"

namespace korvane {

namespace {

constexpr char kCarriageReturn = 13;
// The most lines a DELAY holds: one for each byte the port's receive queue (20000 bytes)
// would have held while the program stood still; what comes beyond is shown but not offered.
constexpr size_t kMaxHeldLines = 20000;
constexpr char kBlank = ' ';
constexpr char kTilde = '~';

// A statement's text; an absent text is the empty one.
std::string StatementText(const ScriptStatement& statement) {
  return statement.Text().value_or(std::string());
}

// A statement's text as a line: at most 255 characters.
std::string StatementLine(const ScriptStatement& statement) {
  return CapText(StatementText(statement), kMaxCountedText);
}

}  // namespace

std::optional<std::string> FindScriptFile(const std::string& programDirectory,
                                          std::string_view name) {
  if (name.empty()) return std::nullopt;
  return FindFileIgnoringCase(programDirectory,
                              AnsiToUtf8(name) + std::string(kScriptFileExtension));
}

ScriptRunner::ScriptRunner(const ScriptRunnerLinks& links) : links_(links) {}

ScriptRunner::~ScriptRunner() {
  ReleaseScript();
}

void ScriptRunner::ReleaseScript() {
  delaying_ = false;
  held_lines_.clear();
  SessionState& s = links_.session;
  if (script_ && s.ActiveScript == script_.get()) {
    s.ActiveScript = nullptr;
    s.CurrentStatement = nullptr;
  }
  script_.reset();
}

void ScriptRunner::EndScript() {
  links_.monitor.CloseScriptMonitor();
  ReleaseScript();
  SessionState& s = links_.session;
  s.ActiveScript = nullptr;
  s.CurrentStatement = nullptr;
  s.ScriptDone = true;
  s.StepDone = true;
}

void ScriptRunner::DialAndRun(std::string_view dialPrefix) {
  SessionState& s = links_.session;
  s.ResultText.clear();
  s.OffHook = true;
  links_.notices.Send(ShowHook{});
  links_.notices.Send(ShowHint{});
  s.Dialling = true;

  // Whatever ran before ends here, with or without a new script.
  EndScript();

  if (!s.ScriptToRun.empty()) {
    std::unique_ptr<Script> loaded;
    if (std::optional<std::string> path = FindScriptFile(links_.programDirectory, s.ScriptToRun)) {
      loaded = LoadScript(*path);
    }
    // A script without statements could never be fetched from: refused like a missing file.
    if (!loaded || loaded->Count() == 0) {
      links_.questions.MessageBox("Script-Fehler", "Fehler", MB_OK | MB_ICONHAND,
                                  /*owned=*/false);
      return;
    }
    script_ = std::move(loaded);
    s.ActiveScript = script_.get();
    s.CurrentStatement = nullptr;
    s.ScriptIndex = 0;
    s.ScriptDone = false;
    s.StepDone = true;
    links_.monitor.OpenScriptMonitor(*script_);
  }

  // The dial command goes out unconverted: prefix, number, carriage return.
  WriteDialCommand(links_.port, dialPrefix, s.NumberToDial);
  s.NumberToDial.clear();
}

bool ScriptRunner::FetchStatement() {
  SessionState& s = links_.session;
  const int count = script_->Count();
  if (s.ScriptIndex < 0 || s.ScriptIndex >= count) return false;
  s.CurrentStatement = &script_->At(s.ScriptIndex);
  s.StepDone = false;
  ++s.ScriptIndex;
  if (s.ScriptIndex > count - 1) {
    // The last statement: it still runs until it completes, but the script is done.
    s.ScriptDone = true;
    s.ScriptIndex = 0;
    links_.monitor.CloseScriptMonitor();
    s.ScriptToRun.clear();
  } else {
    // The monitor's hand points at the statement now running.
    links_.monitor.PointScriptMonitorAt(static_cast<int16_t>(s.ScriptIndex - 1));
  }
  return true;
}

bool ScriptRunner::Running() const {
  const SessionState& s = links_.session;
  // A finished script is not started again by a stray call.
  return script_ && s.ActiveScript == script_.get() && s.ScriptInProgress();
}

void ScriptRunner::RunScriptStep(const std::string& line) {
  if (!Running()) return;
  if (delaying_) {
    if (!DelayOver()) {
      Hold(line);
      return;
    }
    // The time ran out before this call: the lines held come first, then this one. An idle
    // tick's empty line after held lines is dropped: the port's queue would have given their
    // bytes instead.
    const bool anyHeld = !held_lines_.empty();
    Hold(line);
    EndDelay();
    if (anyHeld || !line.empty()) return;
  }
  Step(line);
}

bool ScriptRunner::ResumeOnTick() {
  if (!delaying_ || !Running() || !DelayOver()) return false;
  const bool offered = !held_lines_.empty();
  EndDelay();
  return offered;
}

bool ScriptRunner::DelayOver() {
  return TickDistance(links_.clock.Ticks(), delay_start_) > delay_value_;
}

void ScriptRunner::Hold(const std::string& line) {
  if (!line.empty() && held_lines_.size() < kMaxHeldLines) held_lines_.push_back(line);
}

void ScriptRunner::EndDelay() {
  delaying_ = false;
  links_.session.StepDone = true;
  while (!held_lines_.empty() && !delaying_ && Running()) {
    const std::string line = std::move(held_lines_.front());
    held_lines_.pop_front();
    Step(line);
  }
  if (!Running()) held_lines_.clear();
}

void ScriptRunner::Step(const std::string& line) {
  SessionState& s = links_.session;
  if (s.StepDone && !FetchStatement()) return;
  if (s.CurrentStatement == nullptr) return;
  Execute(*s.CurrentStatement, line);
}

void ScriptRunner::Execute(const ScriptStatement& statement, const std::string& line) {
  SessionState& s = links_.session;
  switch (statement.Kind()) {
    case StatementKind::DELAY:
      // The wait runs on the ticks and calls that follow; StepDone stays false until it ends.
      delaying_ = true;
      delay_start_ = links_.clock.Ticks();
      delay_value_ = statement.Value();
      break;
    case StatementKind::WAITFOR: {
      const std::string text = StatementLine(statement);
      if (!text.empty() && line.find(text) != std::string::npos) s.StepDone = true;
      break;
    }
    case StatementKind::PUTSTR: {
      if (!line.empty()) break;
      std::string text = StatementLine(statement);
      while (!text.empty() && text.back() == kBlank) text.pop_back();
      if (!text.empty() && text.back() == kTilde) {
        text.pop_back();
      } else {
        text.push_back(kCarriageReturn);
      }
      if (!text.empty()) links_.port.PortWrite(text.data(), static_cast<int16_t>(text.size()));
      s.StepDone = true;
      break;
    }
    case StatementKind::STARTLOG:
      StartLog(statement);
      s.StepDone = true;
      break;
    case StatementKind::STOPLOG:
      StopLog();
      s.StepDone = true;
      break;
    default:
      // EMPTY and unknown kinds hold the script on this statement.
      break;
  }
}

void ScriptRunner::StartLog(const ScriptStatement& statement) {
  const std::string name = StatementText(statement);
  // Without a file name there is nothing to open; the capture stays as it was.
  if (name.empty()) return;
  links_.menu.SetScriptCapture(true);
  CaptureState& capture = links_.capture;
  capture.LogFileName = name;
  // Opening finishes a capture that is already open first: its lines are flushed, and a file
  // left empty is deleted. A file that cannot be created leaves the capture closed, and so
  // does a name that would lead out of the program directory or through a link.
  if (!capture.LogFile.OpenBeneath(links_.programDirectory, AnsiToUtf8(name))) {
    // Without a message box, which would stop the script in the middle of its login; what
    // was not captured is at least not unaccounted for.
    std::fprintf(stderr, "korvane: STARTLOG %s: the capture file cannot be created: %s\n",
                 AnsiToUtf8(name).c_str(), std::strerror(errno));
  }
  capture.Logging = true;
  links_.notices.Post(ShowHint{});
}

void ScriptRunner::StopLog() {
  links_.menu.SetScriptCapture(false);
  // Closing flushes the file and deletes it when nothing was captured.
  links_.capture.LogFile.Close();
  links_.capture.Logging = false;
  links_.notices.Post(ShowHint{});
}

}  // namespace korvane
