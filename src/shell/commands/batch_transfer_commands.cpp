/*
 * Carries a menu command through a whole transfer, from the choice of files to the result in the
 * status strip. Run finds protocol and direction in kItems, claims the line with TransferActive,
 * fills a BatchRequest and makes the library call through links_.transfer. During that call the
 * library reports to OnProgress and asks OnStop, which both find the object through the context
 * pointer and read CancelRequested. Once claimed, the line is given back at the end of Run, also
 * when no file was chosen.
 */
#include "shell/commands/batch_transfer_commands.h"

#include "platform/charset.h"
#include "shell/commands/transfer_commands.h"

namespace korvane {

namespace {

constexpr const char* kTransferMask = "*.*";
constexpr uint8_t kPortByteMask = 0xFF;

struct Item {
  Command command;
  int32_t protocol;
  bool send;
};

constexpr Item kItems[] = {
    {Command::Xmodem1kSend, PAKETO_XMODEM_1K, true}, {Command::YmodemSend, PAKETO_YMODEM, true},
    {Command::YmodemReceive, PAKETO_YMODEM, false},  {Command::ZmodemSend, PAKETO_ZMODEM, true},
    {Command::ZmodemReceive, PAKETO_ZMODEM, false},
};

}  // namespace

int16_t CallBatchLibrary(const BatchRequest& request, const PaketoCallbacks& callbacks) {
  if (request.send) {
    std::vector<const char*> files;
    files.reserve(request.files.size());
    // Only pointers are collected here; the strings stay in the request, which must not change
    // until PAKETO_SEND returns.
    for (const std::string& f : request.files) files.push_back(f.c_str());
    return PAKETO_SEND(request.protocol, files.data(), static_cast<uint32_t>(files.size()),
                       request.port, &callbacks);
  }
  return PAKETO_RECEIVE(request.protocol, request.folder.c_str(), nullptr, request.existing,
                        request.port, &callbacks);
}

const char* BatchResultText(int16_t result) {
  // The switch sees only codes for which TransferResultText has no text, so a case added for one
  // it knows would have no effect.
  if (const char* text = TransferResultText(result)) return text;
  switch (result) {
    case PAKETO_NOT_AVAILABLE:
      return "Protokoll nicht verfügbar";
    case PAKETO_REMOTE_CANCELLED:
      return "Abgebrochen durch Gegenstelle";
    case PAKETO_PROTOCOL_ERROR:
      return "Protokollfehler";
    case PAKETO_FOLDER_NOT_OPEN:
      return "Download-Ordner nicht zugänglich";
    case PAKETO_NOT_ACKNOWLEDGED:
      return "Block nicht bestätigt";
    case PAKETO_BLOCK_NOT_WRITTEN:
      return "Fehler beim Schreiben der Datei";
    default:
      return nullptr;
  }
}

void BatchTransferCommands::Register(CommandTable& table) {
  for (const Item& item : kItems) {
    const Command command = item.command;
    // The table's entry holds this object's address, so the object must stay where it is for as
    // long as the table may call it.
    table.Add(command, [this, command] { Run(command); });
  }
}

void BatchTransferCommands::Run(Command command) {
  const Item* item = nullptr;
  for (const Item& i : kItems) {
    if (i.command == command) item = &i;
  }
  SessionState& session = links_.session;
  // Tested before anything changes, so a refused command leaves the flags and the menu as they
  // were.
  if (item == nullptr || KeptAway(command, CurrentLineUse(links_.state, session))) return;
  session.TransferActive = true;
  // A cancel left from an earlier transfer would make both callbacks stop this one at once.
  links_.state.CancelRequested = false;
  links_.menu.SetLineUse(CurrentLineUse(links_.state, session));

  BatchRequest request;
  request.protocol = item->protocol;
  request.send = item->send;
  // The request has one byte for the port, so only the low eight bits of the id are kept.
  request.port = static_cast<uint8_t>(session.CommId & kPortByteMask);
  request.folder = links_.settings.downloadFolder;
  request.existing = links_.settings.existing;
  bool run = true;
  if (item->send) {
    // XMODEM carries one file; the batch protocols as many as are chosen.
    std::vector<std::string> chosen;
    if (item->protocol == PAKETO_XMODEM_1K) {
      if (std::optional<std::string> one = links_.questions.ChooseFile(kTransferMask))
        chosen.push_back(*one);
    } else {
      chosen = links_.questions.ChooseFiles(kTransferMask);
    }
    for (const std::string& name : chosen) request.files.push_back(AnsiToUtf8(name));
    // An empty choice skips the library call but not the release of the line below.
    run = !request.files.empty();
  }
  if (run) {
    if (links_.carriesBinary && !links_.carriesBinary(session.CommId)) {
      links_.notices.Send(ShowResult{Utf8ToAnsi(kWithoutBinaryText)});
    }
    // A new text object keeps what the last transfer left in it out of this one's display.
    text_ = TransferProgressText();
    const PaketoCallbacks callbacks{sizeof(PaketoCallbacks), &OnProgress, &OnStop, this};
    const int16_t result = links_.transfer(request, callbacks);
    // Shown while TransferActive still holds, so the strip takes it for the transfer's word.
    if (const char* text = BatchResultText(result)) {
      links_.notices.Send(ShowResult{Utf8ToAnsi(text)});
    }
    links_.focusTerminal();
  }
  session.TransferActive = false;
  links_.menu.SetLineUse(CurrentLineUse(links_.state, session));
}

// The two callbacks answer in opposite senses: here false stops the transfer, in OnStop true does.
bool BatchTransferCommands::OnProgress(void* context, const PaketoProgress* progress) {
  auto* self = static_cast<BatchTransferCommands*>(context);
  self->links_.notices.Send(XferText{self->text_.Take(*progress, self->links_.clock.Ticks())});
  return !self->links_.state.CancelRequested;
}

bool BatchTransferCommands::OnStop(void* context) {
  return static_cast<BatchTransferCommands*>(context)->links_.state.CancelRequested;
}

}  // namespace korvane
