#include "shell/commands/capture_commands.h"

#include "platform/charset.h"

namespace korvane {

std::string CaptureWriteFailedText(std::string_view name) {
  return "Die Protokoll-Datei kann nicht weiter geschrieben werden: " + AnsiToUtf8(name) +
         "\rDas Protokollieren wurde beendet; was bis dahin geschrieben war, bleibt erhalten.";
}

void StopCaptureAfterWriteFailure(CaptureState& capture, MenuItems& menu,
                                  MainWindowNotices& notices, UserQuestions& questions) {
  capture.LogFile.Close();
  capture.Logging = false;
  menu.SetChecked(Command::Capture, false);
  menu.SetEnabled(Command::Capture, !capture.LogFileName.empty());
  notices.Post(Notice::ShowHint);
  questions.MessageBox(CaptureWriteFailedText(capture.LogFileName), "Fehler",
                       MB_OK | MB_ICONHAND);
}

}  // namespace korvane
