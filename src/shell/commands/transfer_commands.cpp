/*
 * Runs one file transfer inside a bracket of TransferActive and the menu's line use. RunTransfer
 * refuses a busy line, opens the file dialog and hands the choice to Transfer, which asks about
 * overwriting, calls the library and shows its result. During that call the library comes back
 * through TransferProgressRoute to Progress and to CancelRequested, the flag that both the
 * progress answer and the stop query read.
 */
#include "shell/commands/transfer_commands.h"

#include <sys/stat.h>

#include "platform/charset.h"
#include "platform/comm.h"
#include "session/menu_state.h"
#include "shell/commands/transfer_progress_route.h"

namespace korvane {

namespace {

constexpr const char* kTransferMask = "*.*";
constexpr const char* kQuestionCaption = "Achtung";
constexpr uint8_t kPortByteMask = 0xFF;

// A directory, or a path that stat cannot reach, counts as not existing, so no overwrite question
// is asked for it.
bool IsExistingFile(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

int16_t CallTransferLibrary(const std::string& path, uint8_t port, bool send,
                            TransferCallback callback, TransferStopQuery stopQuery) {
  return TRANSFER_WITH_STOP(path.c_str(), port, send ? 1 : 0, 0, callback, stopQuery);
}

const char* TransferResultText(int16_t result) {
  switch (result) {
    case PAKETO_SUCCESS:
      return "Erfolgreich übertragen";
    case PAKETO_TIMED_OUT:
      return "Zeitüberschreitung";
    case PAKETO_STOPPED:
      return "Unterbrochen durch Benutzer";
    case PAKETO_FILE_NOT_OPEN:
      return "Fehler beim Zugriff auf Datei";
    default:
      return nullptr;
  }
}

std::string OverwriteQuestionText(const std::string& name) {
  return "Die Datei " + AnsiToUtf8(name) +
         " ist schon vorhanden.\rSoll sie mit der empfangenen Datei überschrieben werden?";
}

// A failed query or a line without the telnet flag counts as binary. A telnet line with only
// LS_BINARY_SEND set gives false, since both bits must be present.
bool LineCarriesBinary(int16_t port) {
  uint16_t state = 0;
  if (GetCommLinkState(port, &state) != 0 || !(state & LS_TELNET)) return true;
  constexpr uint16_t kBothWays = LS_BINARY_SEND | LS_BINARY_RECEIVE;
  return (state & kBothWays) == kBothWays;
}

void TransferCommands::Register(CommandTable& table) {
  table.Add(Command::XmodemSend, [this] { RunTransfer(true); });
  table.Add(Command::XmodemReceive, [this] { RunTransfer(false); });
}

void TransferCommands::RunTransfer(bool send) {
  SessionState& session = links_.session;
  const Command command = send ? Command::XmodemSend : Command::XmodemReceive;
  // Checked before TransferActive is set, because from then on this command itself counts as a use
  // of the line.
  if (KeptAway(command, CurrentLineUse(links_.state, session))) return;
  session.TransferActive = true;
  // Cleared here so that an Escape left from an earlier transfer does not stop this one.
  links_.state.CancelRequested = false;
  links_.menu.SetLineUse(CurrentLineUse(links_.state, session));
  if (const std::optional<std::string> chosen = links_.questions.ChooseFile(kTransferMask)) {
    // The focus moves only after a transfer was run; a cancelled dialog or a declined overwrite
    // leaves it alone.
    if (Transfer(*chosen, send)) links_.focusTerminal();
  }
  session.TransferActive = false;
  links_.menu.SetLineUse(CurrentLineUse(links_.state, session));
}

bool TransferCommands::Transfer(const std::string& chosen, bool send) {
  const std::string path = AnsiToUtf8(chosen);
  if (!send && IsExistingFile(path) &&
      links_.questions.MessageBox(OverwriteQuestionText(chosen), kQuestionCaption,
                                  MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return false;
  }
  // Only the low byte reaches the library: a port id of 259 (0x103) would become 3.
  const auto port = static_cast<uint8_t>(links_.session.CommId & kPortByteMask);
  noteStands_ = links_.carriesBinary && !links_.carriesBinary(links_.session.CommId);
  if (noteStands_) {
    links_.notices.Send(ShowResult{Utf8ToAnsi(kWithoutBinaryText)});
  }
  int16_t result = 0;
  {
    // The route connects the library's two callbacks to this object, so it must live until the
    // call returns; the block ends it before the result is shown.
    TransferProgressRoute route([this](int16_t value) { return Progress(value); },
                                [this] { return links_.state.CancelRequested; });
    result = links_.transfer(path, port, send, &TransferProgressRoute::Report,
                             &TransferProgressRoute::StopRequested);
  }
  // Shown while TransferActive still holds, so the strip takes it for the transfer's word.
  if (const char* text = TransferResultText(result)) {
    links_.notices.Send(ShowResult{Utf8ToAnsi(text)});
  }
  return true;
}

// With the note standing, -1 sends nothing, while 0 clears the note and is shown as a count. From
// then on negative values are sent too, with -1 becoming 65535 in the unsigned field. Returning
// false asks the library to stop.
bool TransferCommands::Progress(int16_t value) {
  // The handshake's values (below 0) leave the note standing; a block's count replaces it.
  if (!noteStands_ || value >= 0) {
    noteStands_ = false;
    links_.notices.Send(XferInfo{static_cast<uint16_t>(value)});
  }
  return !links_.state.CancelRequested;
}

}  // namespace korvane
