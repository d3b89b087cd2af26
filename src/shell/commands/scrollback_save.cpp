/*
 * Asks for a file, writes the terminal's text to it and reports a failure with its reason.
 */
#include "shell/commands/scrollback_save.h"

#include <optional>

#include "persist/file_error_text.h"
#include "platform/atomic_file.h"
#include "platform/charset.h"
#include "session/command.h"

namespace korvane {

namespace {
constexpr const char* kErrorCaption = "Fehler";
constexpr const char* kTextMask = "*.TXT";
}  // namespace

std::string ScrollbackNotSavedText(const std::string& path, int error) {
  return "Der Rückblick kann nicht gespeichert werden (" + FileErrorText(error) + "):\r" + path;
}

void ScrollbackSave::Register(CommandTable& table) {
  table.Add(Command::SaveScrollback, [this] { Save(); });
}

bool ScrollbackSave::Save() {
  const std::optional<std::string> chosen = links_.questions.ChooseFile(kTextMask);
  if (!chosen) return false;
  // The dialog answers in ANSI, while the file and the message both take the path as UTF-8.
  const std::string path = AnsiToUtf8(*chosen);
  AtomicFile file(path);
  if (file.Ok()) file.Write(links_.text ? links_.text() : std::string());
  // Commit alone decides the outcome. When the file could not be opened, the text is not even
  // fetched, and the error is read from the same object afterwards.
  if (file.Commit()) return true;
  links_.questions.MessageBox(ScrollbackNotSavedText(path, file.Error()), kErrorCaption,
                              MB_OK | MB_ICONHAND);
  return false;
}

}  // namespace korvane
