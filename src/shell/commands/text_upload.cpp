/*
 * Feeds a file to the terminal one byte at a time through the queue of typed characters.
 * SendTextFile brackets the run with UploadRunning and the menu state, and Send loops until the
 * file ends, fails or the flag is cleared. At most one character is left posted between turns:
 * posted_ marks it, and WaitForRoom holds the next event handling back until the line can take it.
 */
#include "shell/commands/text_upload.h"

#include "platform/charset.h"
#include "session/menu_state.h"

namespace korvane {

namespace {
constexpr const char* kUploadMask = "*.*";
constexpr const char* kErrorCaption = "Fehler";
constexpr const char* kNotFoundText = "Datei nicht gefunden!";
constexpr uint8_t kLineFeed = 10;
}  // namespace

std::string UploadReadFailedText(std::string_view name) {
  return "Die Datei kann nicht weiter gelesen werden: " + AnsiToUtf8(name) +
         "\rDas Senden wurde beendet; was bis dahin gesendet war, bleibt gesendet.";
}

void TextUpload::Register(CommandTable& table) {
  table.Add(Command::SendTextFile, [this] { SendTextFile(); });
}

void TextUpload::SendTextFile() {
  MainWindowState& state = links_.state;
  if (SendingJobRunning(state, links_.session)) return;
  const std::optional<std::string> chosen = links_.questions.ChooseFile(kUploadMask);
  if (!chosen) return;
  if (!file_.Open(AnsiToUtf8(*chosen))) {
    links_.questions.MessageBox(kNotFoundText, kErrorCaption, MB_OK | MB_ICONHAND);
    return;
  }
  state.UploadFileName = *chosen;
  state.UploadRunning = true;
  ApplySendingJobMenuState(links_.menu, true);
  posted_ = false;
  Send();
  WaitForRoom();  // the last character is handed on when the events are next handled
  file_.Close();
  state.UploadRunning = false;
  ApplySendingJobMenuState(links_.menu, false);
}

void TextUpload::Send() {
  MainWindowState& state = links_.state;
  for (;;) {
    // Tested on each turn because handling events below can clear the flag; the character already
    // taken from the file is still posted then.
    if (!state.UploadRunning) return;
    uint8_t ch = 0;
    // Peek leaves the byte in place, so the end, an error and ^Z are all decided before Skip moves
    // on.
    const UploadFile::Read read = file_.Peek(ch);
    if (read == UploadFile::Read::End) return;
    if (read == UploadFile::Read::Error) {
      links_.questions.MessageBox(UploadReadFailedText(state.UploadFileName), kErrorCaption,
                                  MB_OK | MB_ICONHAND);
      return;
    }
    if (ch == kEndOfTextFile) return;
    file_.Skip();
    // In "B", CR, LF, the B is handed on while CR is being prepared, and CR stays queued during
    // the pause.
    if (ch == kLineFeed) {
      WaitMilliseconds(links_.clock, kLineFeedPauseMilliseconds);
    } else {
      WaitForRoom();
      links_.typing.HandlePendingEvents();
      links_.typing.PostTypedChar(ch);
      posted_ = true;
    }
  }
}

void TextUpload::WaitForRoom() {
  if (!posted_ || !links_.lineRoom) return;
  // Cleared before waiting, so each posted character is waited for once, even if patience runs out
  // after 1000 ms.
  posted_ = false;
  const uint32_t start = links_.clock.Ticks();
  while (links_.lineRoom() == 0 &&
         TickDistance(links_.clock.Ticks(), start) <= kLineRoomPatienceMilliseconds)
    WaitMilliseconds(links_.clock, kLineRoomStepMilliseconds);
}

}  // namespace korvane
