#include "terminal/serial_link.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "persist/damaged_file.h"
#include "persist/file_error_text.h"
#include "persist/file_stream.h"
#include "platform/charset.h"
#include "platform/program_paths.h"
#include "session/menu_state.h"
#include "terminal/port_open_failed_text.h"

namespace korvane {
namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kNul = 0;

// Line errors the poll lets pass: a framing error, and a framing error with a break.
constexpr int16_t kFramingError = CE_FRAME;
constexpr int16_t kFramingWithBreak = CE_FRAME | CE_BREAK;

const char kErrorCaption[] = "Fehler";
// Room for the driver's reason of a failed open.
constexpr int16_t kOpenReasonLength = 512;
const char kWarningCaption[] = "Achtung";

// A received byte's role in the line display, which has no escape sequences: a bell beeps, a
// NUL is dropped, everything else is text.
ByteRole LineDisplayRole(uint8_t b) {
  if (b == kBell) return ByteRole::Bell;
  if (b == kNul) return ByteRole::Dropped;
  return ByteRole::Text;
}

}  // namespace

SerialLink::SerialLink(Links links)
    : session_(links.session),
      view_(links.view),
      questions_(links.questions),
      menu_(links.menu),
      clock_(links.clock),
      program_directory_(std::move(links.programDirectory)),
      opener_(std::move(links.opener)) {}

SerialLink::~SerialLink() {
  if (opened_) Store();
}

std::string SerialLink::ParameterPath() const {
  if (auto existing = FindFileIgnoringCase(program_directory_, kParameterFile)) return *existing;
  return program_directory_ + kParameterFile;
}

std::optional<PortParameters> SerialLink::LoadParameters() {
  if (program_directory_.empty()) return std::nullopt;
  const std::string path = ParameterPath();
  LoadedParameters loaded = LoadParameterFile(path);
  keep_file_ = false;
  if (loaded.openError != 0) {
    keep_file_ = true;
    questions_.MessageBox(UnreadableParametersText(path, loaded.openError), kWarningCaption,
                          MB_OK | MB_ICONEXCLAMATION, /*owned=*/false);
    return std::nullopt;
  }
  // None yet: the defaults, without a word.
  if (!loaded.damaged) return loaded.parameters;
  // A file that is there and holds no parameters goes aside before the end writes over it;
  // without a copy it stays.
  const std::optional<std::string> copy = KeepDamagedCopy(path);
  keep_file_ = !copy;
  questions_.MessageBox(DamagedParametersText(copy), kWarningCaption, MB_OK | MB_ICONEXCLAMATION,
                        /*owned=*/false);
  return std::nullopt;
}

std::string UnreadableParametersText(const std::string& path, int error) {
  return "Die Schnittstellen-Parameter können nicht gelesen werden (" + FileErrorText(error) +
         "):\r" + path + "\rEs gelten die Voreinstellungen; die Datei bleibt, wie sie ist.";
}

std::string DamagedParametersText(const std::optional<std::string>& copy) {
  std::string text =
      "Die Schnittstellen-Parameter sind beschädigt; es gelten die Voreinstellungen.";
  if (copy) {
    text += "\rDie beschädigte Datei wurde aufbewahrt als:\r" + *copy;
  } else {
    text +=
        "\rDie beschädigte Datei konnte nicht aufbewahrt werden. Sie bleibt, wie sie ist; "
        "Änderungen der Parameter werden in dieser Sitzung nicht gespeichert.";
  }
  return text;
}

void SerialLink::Open() {
  SessionState& s = session_;
  const std::optional<PortParameters> stored = LoadParameters();
  port_number_ = (!stored || stored->PortNumber == 0) ? 0 : 1;
  port_id_ = OpenPort(port_number_);
  opened_ = true;

  if (port_id_ >= 0) {
    s.PortOpened = true;
  } else {
    s.PortFailed = true;
  }
  if (s.PortFailed) {
    questions_.MessageBox(PortOpenFailedText(open_failure_), kErrorCaption, MB_OK | MB_ICONHAND,
                          true);
    menu_.SetPortUsable(false);
  }
  s.CommId = port_id_;

  if (port_id_ >= 0) GetCommState(port_id_, &block_);
  if (stored) {
    block_ = stored->Block;
    if (port_id_ >= 0) block_.Id = static_cast<uint8_t>(port_id_);
  } else {
    if (port_id_ >= 0) block_.Id = static_cast<uint8_t>(port_id_);
    block_.BaudRate = 2400;
    block_.ByteSize = 8;
    block_.Parity = 0;
    block_.StopBits = 0;
  }
  // Without a port the block's Id could name someone else's port: nothing is applied then.
  if (port_id_ >= 0) SetCommState(&block_);
  TellTerminal();
}

void SerialLink::SetTerminal(const TerminalIdentity& terminal) {
  if (terminal == terminal_) return;
  terminal_ = terminal;
  told_port_ = -1;
  TellTerminal();
}

void SerialLink::TellTerminal() {
  if (port_id_ < 0 || terminal_.type.empty() || told_port_ == port_id_) return;
  if (SetCommTerminal(port_id_, terminal_.type.c_str(), terminal_.columns, terminal_.rows) == 0)
    told_port_ = port_id_;
}

const char* SerialLink::PortName(uint8_t portNumber) {
  return portNumber == 0 ? "COM1" : "COM2";
}

int16_t SerialLink::OpenPort(uint8_t portNumber) {
  const char* name = PortName(portNumber);
  ForgetOpenFailure();
  const int16_t id = opener_ ? opener_(name, kReceiveQueue, kTransmitQueue) : int16_t{IE_OPEN};
  open_failure_ = id < 0 ? LastOpenFailure() : OpenFailure{};
  // Which device and why also goes to stderr, with the hint in full.
  if (id < 0) {
    char reason[kOpenReasonLength];
    if (GetCommErrorText(reason, sizeof reason) > 0) {
      std::fprintf(stderr, "korvane: serial port %s\n", reason);
    }
  }
  return id;
}

bool SerialLink::CheckLineError() {
  int16_t error = GetCommError(port_id_, &port_status_);
  if (error >= 0) error = static_cast<int16_t>(error | held_errors_);
  held_errors_ = 0;
  if (error == 0 || error == kFramingError || error == kFramingWithBreak) return true;
  if ((error & CE_IOE) != 0) port_lost_ = true;
  const std::string text = "Schnittstellen-Fehler: " + std::to_string(static_cast<int32_t>(error));
  questions_.MessageBox(text, kErrorCaption, MB_OK | MB_ICONHAND, false);
  session_.PortFailed = true;
  return false;
}

int SerialLink::Poll() {
  const uint32_t start = clock_.Ticks();
  int taken = 0;
  // A script's wait for time ends on the tick; the lines it held count as received text, so
  // this tick offers no empty line after them. (Not while a transfer has the port.)
  const SessionState& s = session_;
  idle_feed_held_ =
      runner_ != nullptr && s.ScriptInProgress() && !s.TransferActive && runner_->ResumeOnTick();
  for (;;) {
    const int16_t n = PollRound();
    if (n > 0) taken += n;
    // A round that took less than it could has emptied the queue.
    if (n < kPollBytes) return taken;
    if (TickDistance(clock_.Ticks(), start) >= kPollBudgetMilliseconds) return taken;
  }
}

int16_t SerialLink::PollRound() {
  SessionState& s = session_;
  if (s.PortFailed || s.TransferActive) return -1;
  if (!CheckLineError()) return -1;

  uint8_t buffer[kPollBytes];
  const int16_t n = ReadComm(port_id_, buffer, kPollBytes);
  if (!CheckLineError()) return -1;

  if (n == 0 && s.Connected && s.ScriptInProgress() && !idle_feed_held_) {
    if (runner_ != nullptr) runner_->RunScriptStep(std::string());
    return 0;
  }
  if (n <= 0) return n;  // a negative count reports a failed read: its bytes are dropped

  for (int16_t i = 0; i < n; ++i) {
    const uint8_t b = buffer[i];
    // The ANSI display keeps the escape sequences (and the controls that are not text) for
    // its screen; nothing received is shown while a dial waits for the modem.
    const ByteRole role = ansi_ != nullptr ? ansi_->Take(b, !s.Dialling) : LineDisplayRole(b);
    if (role == ByteRole::Text) {
      HandText(b);
    } else {
      EndCutCharacter();
      if (role == ByteRole::Bell) view_.Beep();
    }
  }
  if (ansi_ != nullptr) ansi_->Flush();
  return n;
}

void SerialLink::SetLineCharset(LineCharset charset) {
  if (charset == charset_) return;
  EndCutCharacter();
  charset_ = charset;
}

void SerialLink::EndCutCharacter() {
  uint32_t cut = 0;
  if (decoder_.Finish(cut) && pipeline_ != nullptr) {
    pipeline_->HandleChar(static_cast<uint8_t>(UnicodeToAnsi(cut)), true);
  }
}

void SerialLink::HandText(uint8_t b) {
  if (pipeline_ == nullptr) return;
  if (charset_ == LineCharset::Oem) {
    pipeline_->HandleChar(static_cast<uint8_t>(OemToAnsi(static_cast<char>(b))), true);
    return;
  }
  uint32_t characters[2];
  const int count = decoder_.Take(b, characters);
  for (int k = 0; k < count; ++k) {
    pipeline_->HandleChar(static_cast<uint8_t>(UnicodeToAnsi(characters[k])), true);
  }
}

bool SerialLink::Reopen(uint8_t portNumber) {
  SessionState& s = session_;
  if (port_id_ >= 0) CloseComm(port_id_);
  port_number_ = portNumber;
  port_id_ = OpenPort(portNumber);
  s.CommId = port_id_;
  if (port_id_ < 0) {
    // As after a failed first open: the user is told, dial and directory stay greyed.
    s.PortOpened = false;
    s.PortFailed = true;
    questions_.MessageBox(PortOpenFailedText(open_failure_), kErrorCaption, MB_OK | MB_ICONHAND,
                          true);
    menu_.SetPortUsable(false);
    return false;
  }
  port_lost_ = false;
  s.PortOpened = true;
  return true;
}

int16_t SerialLink::PortWrite(const char* bytes, int16_t count) {
  if (session_.PortFailed) return 0;
  const int16_t written = WriteComm(port_id_, bytes, count);
  ComStat status{};
  GetCommError(port_id_, &status);  // clears the port's error state; the value is not used
  return written;
}

int SerialLink::TransmitRoom() {
  if (session_.PortFailed || port_id_ < 0) return kUnlimitedRoom;
  ComStat status{};
  const int16_t error = GetCommError(port_id_, &status);
  if (error < 0) return kUnlimitedRoom;  // no such port: a write takes nothing and drops nothing
  held_errors_ = static_cast<int16_t>(held_errors_ | error);
  return std::max(0, static_cast<int>(kTransmitQueue) - static_cast<int>(status.cbOutQue));
}

bool SerialLink::RemoteEchoes() const {
  uint16_t state = 0;
  if (session_.PortFailed || port_id_ < 0 || GetCommLinkState(port_id_, &state) != 0) return false;
  return (state & LS_REMOTE_ECHO) != 0;
}

void SerialLink::Store() {
  SaveParameters();
  opened_ = false;
  if (port_id_ >= 0) CloseComm(port_id_);
  told_port_ = -1;
  session_.PortOpened = false;
}

void SerialLink::SaveParameters() {
  if (!program_directory_.empty() && !keep_file_) {
    const PortParameters parameters(block_, static_cast<int16_t>(port_number_));
    const std::string path = ParameterPath();
    FileStream stream(path, StreamMode::Create, ParameterFileTypes());
    stream.WriteObject(parameters);
    stream.Close();
    if (!stream.Ok()) {
      // The system's reason where the stream has one (the file or its folder), else a write.
      const bool systemError =
          stream.Status() == StreamStatus::InitError || stream.Status() == StreamStatus::Error;
      std::fprintf(stderr, "korvane: the port parameters could not be written to %s: %s\n",
                   path.c_str(),
                   std::strerror(systemError ? static_cast<int>(stream.Info()) : EIO));
    }
  }
}

}  // namespace korvane
