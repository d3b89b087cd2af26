/*
 * Keeps the log file, the Logging flag and the menu's marks in step as the user names a file or
 * switches logging, and when a write fails; it also switches local echo. Switch opens or closes
 * the file, and StopCaptureAfterWriteFailure ends a log that can't be continued. Both post
 * ShowHint, so the strip is redrawn only after the state has settled.
 */
#include "shell/commands/capture_commands.h"

#include "platform/charset.h"
#include "session/menu_state.h"

namespace korvane {

namespace {
constexpr const char* kCaptureMask = "*.LOG";
constexpr const char* kErrorCaption = "Fehler";
}  // namespace

// The name is stored in ANSI, while message box texts are UTF-8, hence the conversion.
std::string CaptureCreateFailedText(std::string_view name) {
  return "Protokoll-Datei kann nicht angelegt werden: " + AnsiToUtf8(name);
}

std::string CaptureWriteFailedText(std::string_view name) {
  return "Die Protokoll-Datei kann nicht weiter geschrieben werden: " + AnsiToUtf8(name) +
         "\rDas Protokollieren wurde beendet; was bis dahin geschrieben war, bleibt erhalten.";
}

void StopCaptureAfterWriteFailure(CaptureState& capture, MenuState& menu,
                                  MainWindowNotices& notices, UserQuestions& questions) {
  // File, flag and menu are settled before the modal box opens, so whatever runs while it waits
  // already finds logging off.
  capture.LogFile.Close();
  capture.Logging = false;
  menu.SetCapturing(false);
  menu.SetCaptureFileNamed(!capture.LogFileName.empty());
  notices.Post(ShowHint{});
  questions.MessageBox(CaptureWriteFailedText(capture.LogFileName), kErrorCaption,
                       MB_OK | MB_ICONHAND);
}

void CaptureCommands::Register(CommandTable& table) {
  table.Add(Command::CaptureFile, [this] { ChooseFile(); });
  table.Add(Command::Capture, [this] { Switch(); });
  table.Add(Command::LocalEcho, [this] { SwitchLocalEcho(); });
}

void CaptureCommands::ChooseFile() {
  CaptureState& capture = links_.capture;
  if (std::optional<std::string> chosen = links_.questions.ChooseFile(kCaptureMask)) {
    capture.LogFileName = *chosen;
  }
  // A cancelled dialog keeps the earlier name, so the mark follows the stored name and not the
  // answer.
  links_.menu.SetCaptureFileNamed(!capture.LogFileName.empty());
}

void CaptureCommands::Switch() {
  CaptureState& capture = links_.capture;
  // Flipped first and taken back below when the file can't be opened.
  capture.Logging = !capture.Logging;
  if (capture.Logging) {
    // The user's own choice in the file dialog: a link as its name is followed.
    if (capture.LogFile.Open(AnsiToUtf8(capture.LogFileName))) {
      links_.menu.SetCapturing(true);
    } else {
      capture.Logging = false;
      links_.menu.SetCapturing(false);
      links_.questions.MessageBox(CaptureCreateFailedText(capture.LogFileName), kErrorCaption,
                                  MB_OK | MB_ICONHAND);
    }
  } else {
    links_.menu.SetCapturing(false);
    capture.LogFile.Close();
  }
  links_.notices.Post(ShowHint{});
}

void CaptureCommands::SwitchLocalEcho() {
  links_.session.LocalEcho = !links_.session.LocalEcho;
  links_.menu.SetLocalEcho(links_.session.LocalEcho);
}

}  // namespace korvane
