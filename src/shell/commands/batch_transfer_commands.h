// The transfers with a choice of protocol in "&Übertragung": "XModem-&1K senden",
// "&YModem senden", "Y&Modem empfangen", "&ZModem senden" and "ZM&odem empfangen", through the
// library's PAKETO_SEND and PAKETO_RECEIVE on the terminal's port. The sending items ask for
// the files in the file dialog (YMODEM and ZMODEM with a multiple choice, XMODEM-1K for one
// file); the receiving items need no dialog: the files go to the download folder under the
// names the other side sends, made safe, as the setting for taken names says
// (transfer_settings.h).
//
// As with commands 14 and 15 (transfer_commands.h): TransferActive holds from the file dialog
// to the end, so the terminal leaves the port alone and the line's items are greyed; a command
// that arrives while a sending job runs or a dial awaits its answer does nothing; Escape
// (CancelRequested) stops the transfer within the library's next turn of the events; the
// result with a text shows as "Status: " and the text, and the focus goes back to the
// terminal. The progress goes to the status strip as a text (XferText: protocol, file, bytes,
// rate, time left), which the strip draws at most once a frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "session/clock.h"
#include "session/menu_state.h"
#include "session/notices.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "shell/commands/command_table.h"
#include "shell/main_window_state.h"
#include "shell/transfer_progress_text.h"
#include "shell/transfer_settings.h"
#include "transfer/paketo.h"

namespace korvane {

// One transfer as the library runs it.
struct BatchRequest {
  int32_t protocol = PAKETO_YMODEM;
  bool send = true;
  std::vector<std::string> files;  // sending: host paths (UTF-8)
  std::string folder;              // receiving: the download folder
  int32_t existing = PAKETO_EXISTING_RESUME;
  uint8_t port = 0;
};

using BatchTransferCall =
    std::function<int16_t(const BatchRequest& request, const PaketoCallbacks& callbacks)>;

// PAKETO_SEND or PAKETO_RECEIVE.
int16_t CallBatchLibrary(const BatchRequest& request, const PaketoCallbacks& callbacks);

// The status text of a result (UTF-8): TransferResultText's, and those of the new codes;
// null for a result that has none.
const char* BatchResultText(int16_t result);

struct BatchTransferLinks {
  SessionState& session;
  MainWindowState& state;  // CancelRequested
  MenuState& menu;
  MainWindowNotices& notices;
  UserQuestions& questions;
  Clock& clock;                         // the ticks for the rate
  std::function<void()> focusTerminal;  // gives the keyboard focus to the terminal window
  TransferSettings settings;
  BatchTransferCall transfer = CallBatchLibrary;
  std::function<bool(int16_t port)> carriesBinary;  // empty: every line does
};

class BatchTransferCommands {
 public:
  explicit BatchTransferCommands(BatchTransferLinks links) : links_(std::move(links)) {}

  // Enters the five commands.
  void Register(CommandTable& table);

  // Runs one of them.
  void Run(Command command);

 private:
  static bool OnProgress(void* context, const PaketoProgress* progress);
  static bool OnStop(void* context);

  BatchTransferLinks links_;
  TransferProgressText text_;
};

}  // namespace korvane
