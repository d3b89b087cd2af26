// Commands 14 and 15, "XModem/CRC &senden" and "XModem/CRC &empfangen": one XMODEM/CRC file
// transfer through the transfer library on the terminal's port. While the command runs,
// TransferActive keeps the terminal's poll off the port and the status strip shows the
// transfer; the library's progress reaches the strip at once (XferInfo) and Escape (which sets
// CancelRequested) stops the transfer: at its next progress point, or in the middle of a wait
// for the other side, which the library ends at the next turn of the events (its stop query).
// The result with a text of its own is shown as "Status: " and the text; then the keyboard
// focus goes back to the terminal window.
//
// A transfer that starts on a telnet line without binary mode both ways (the host refused it)
// says so once: "Übertragung ohne Binärmodus" stands in the status strip while the handshake
// lasts, until the first block's count replaces it. Without binary mode a CR NUL of the data
// arrives as a bare CR, so the file may not arrive as it was sent.
//
// Receiving into a file that exists asks first ("Nein" ends the command without a transfer).
// From the file dialog to the end the line is in use (menu_state.h): the upload, both transfer
// commands, the dials and the hang-up are greyed. A transfer command that arrives while a
// sending job runs, or while a dial awaits the modem's answer, does nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "session/menu_state.h"
#include "session/notices.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/commands/command_table.h"
#include "shell/main_window_state.h"
#include "transfer/paketo.h"

namespace korvane {

// One transfer as TRANSFER_WITH_STOP runs it: the file (a path in the file system's encoding),
// the low byte of the port id, the direction, the progress callback and the stop query;
// returns the library's result.
using TransferCall = std::function<int16_t(const std::string& path, uint8_t port, bool send,
                                           TransferCallback, TransferStopQuery)>;

// The transfer library's TRANSFER_WITH_STOP.
int16_t CallTransferLibrary(const std::string& path, uint8_t port, bool send,
                            TransferCallback callback, TransferStopQuery stopQuery);

// The status text of a transfer's result (UTF-8), or null for a result that has none.
const char* TransferResultText(int16_t result);

// The question before receiving over the existing file `name` (ANSI).
std::string OverwriteQuestionText(const std::string& name);

// The note for a transfer on a line without binary mode (UTF-8).
inline constexpr const char* kWithoutBinaryText = "Übertragung ohne Binärmodus";

// Whether the port's line carries every byte unchanged both ways: false only for a telnet
// connection without binary mode both ways (GetCommLinkState); a serial line always does.
bool LineCarriesBinary(int16_t port);

struct TransferCommandLinks {
  SessionState& session;   // TransferActive, the port id
  MainWindowState& state;  // CancelRequested; a running upload keeps a transfer away
  MenuState& menu;
  MainWindowNotices& notices;           // XferInfo and ShowResult, sent at once
  UserQuestions& questions;             // the file dialog and the overwrite question
  std::function<void()> focusTerminal;  // gives the keyboard focus to the terminal window
  TransferCall transfer = CallTransferLibrary;
  std::function<bool(int16_t port)> carriesBinary = LineCarriesBinary;
};

class TransferCommands {
 public:
  explicit TransferCommands(TransferCommandLinks links) : links_(std::move(links)) {}

  // Enters commands 14 and 15.
  void Register(CommandTable& table);

  // Command 14 (send) or 15 (receive).
  void RunTransfer(bool send);

 private:
  // Transfers the chosen file; false when the user declined to overwrite it.
  bool Transfer(const std::string& path, bool send);
  // The progress callback's work: the status strip, and whether to go on.
  bool Progress(int16_t value);

  TransferCommandLinks links_;
  bool noteStands_ = false;  // the note of a line without binary mode waits for a block count
};

}  // namespace korvane
