#include "shell/commands/text_upload.h"

#include "platform/charset.h"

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
  if (KeptAway(Command::SendTextFile, CurrentLineUse(state, links_.session))) return;
  const std::optional<std::string> chosen = links_.questions.ChooseFile(kUploadMask);
  if (!chosen) return;
  if (!file_.Open(AnsiToUtf8(*chosen))) {
    links_.questions.MessageBox(kNotFoundText, kErrorCaption, MB_OK | MB_ICONHAND);
    return;
  }
  state.UploadFileName = *chosen;
  state.UploadRunning = true;
  links_.menu.SetLineUse(CurrentLineUse(state, links_.session));
  Send();
  file_.Close();
  state.UploadRunning = false;
  links_.menu.SetLineUse(CurrentLineUse(state, links_.session));
}

void TextUpload::Send() {
  MainWindowState& state = links_.state;
  for (;;) {
    if (!state.UploadRunning) return;
    uint8_t ch = 0;
    const UploadFile::Read read = file_.Peek(ch);
    if (read == UploadFile::Read::End) return;
    if (read == UploadFile::Read::Error) {
      links_.questions.MessageBox(UploadReadFailedText(state.UploadFileName), kErrorCaption,
                                  MB_OK | MB_ICONHAND);
      return;
    }
    if (ch == kEndOfTextFile) return;
    file_.Skip();
    if (ch == kLineFeed) {
      WaitMilliseconds(links_.clock, kLineFeedPauseMilliseconds);
    } else {
      links_.typing.HandlePendingEvents();
      // The line may be slower than the file: the character waits for room rather than being
      // dropped. Escape meanwhile still lets it go (it was read), and ends the upload after it.
      while (state.UploadRunning && !links_.typing.Ready()) links_.typing.WaitForEvents();
      links_.typing.PostTypedChar(ch);
    }
  }
}

}  // namespace korvane
