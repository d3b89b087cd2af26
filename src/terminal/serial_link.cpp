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
#include "platform/comm_configuration.h"
#include "platform/line_rate.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "session/menu_state.h"
#include "terminal/port_open_failed_text.h"

namespace korvane {
namespace {

constexpr uint8_t kBell = 7;
constexpr uint8_t kNul = 0;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;
// The received bytes the ANSI screen takes in one piece during a poll.
constexpr size_t kAnsiRun = 16384;

// Line errors the poll lets pass: a framing error, and a framing error with a break.
constexpr int16_t kFramingError = CE_FRAME;
constexpr int16_t kFramingWithBreak = CE_FRAME | CE_BREAK;

const char kErrorCaption[] = "Fehler";
// Room for the driver's reason of a failed open.
constexpr int16_t kOpenReasonLength = 512;
const char kWarningCaption[] = "Achtung";
// The rate of a port without stored parameters.
constexpr uint32_t kDefaultRate = 2400;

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
      opener_(std::move(links.opener)),
      profile_path_(std::move(links.profilePath)),
      run_(std::move(links.run)),
      notices_(links.notices) {}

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
  stored_port_ = (!stored || stored->PortNumber == 0) ? 0 : 1;
  port_number_ = run_.portNumber.value_or(stored_port_);
  // The device named for this run stands for the run's port in the driver's table.
  if (!run_.device.empty()) SetCommDevicePath(port_number_ + 1, run_.device);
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
    block_.BaudRate = kDefaultRate;
    block_.ByteSize = 8;
    block_.Parity = 0;
    block_.StopBits = 0;
  }
  rate_ = BitsPerSecond(block_.BaudRate);
  if (block_.BaudRate == DCB_RATE_OTHER) {
    // The rate the field cannot hold is kept in the profile; without it, the default.
    const int kept =
        profile_path_.empty() ? 0 : ReadProfileInt(kProfileSection, kRateKey, 0, profile_path_);
    SetRate(kept > 0 && static_cast<uint32_t>(kept) <= kMaxLineRate ? static_cast<uint32_t>(kept)
                                                                    : kDefaultRate);
  } else if (rate_ == 0) {
    SetRate(kDefaultRate);  // another code holds no rate
  }
  stored_rate_ = rate_;
  if (run_.rate) SetRate(*run_.rate);
  // Without a port the block's Id could name someone else's port: nothing is applied then.
  if (port_id_ >= 0 && ApplyBlock() != 0)
    std::fprintf(stderr, "korvane: serial port %s does not take %u bit/s\n", PortName(port_number_),
                 static_cast<unsigned>(rate_));
  TellTerminal();
}

void SerialLink::SetDevice(uint8_t portNumber, const std::string& path) {
  SetCommDevicePath(portNumber + 1, path);
  if (!profile_path_.empty())
    WriteProfileString(kProfileSection, PortName(portNumber), Utf8ToAnsi(path), profile_path_);
}

void SerialLink::SetRate(uint32_t bitsPerSecond) {
  rate_ = bitsPerSecond;
  block_.BaudRate = RateField(bitsPerSecond);
}

int16_t SerialLink::ApplyBlock() {
  if (port_id_ < 0) return IE_BADID;
  block_.Id = static_cast<uint8_t>(port_id_);
  // A rate in the field is the rate (the port settings may have put it there).
  if (const uint32_t inField = BitsPerSecond(block_.BaudRate); inField != 0) rate_ = inField;
  if (block_.BaudRate == DCB_RATE_OTHER && SetCommRate(port_id_, rate_) != 0) {
    // A device that does not take the rate keeps its own, and the link follows it; the rest
    // of the block applies all the same.
    DeviceBlock now{};
    if (GetCommState(port_id_, &now) == 0) block_.BaudRate = now.BaudRate;
    uint32_t kept = 0;
    if (GetCommRate(port_id_, &kept) == 0 && kept != 0) rate_ = kept;
    SetCommState(&block_);
    return IE_BAUDRATE;
  }
  // With the rate set apart, the field's code keeps it.
  return SetCommState(&block_);
}

void SerialLink::ShowPortText(const char* text) {
  const std::string device = CommDevicePath(PortName(port_number_));
  session_.SetResultText(
      Utf8ToAnsi(std::string(text) + PortName(port_number_) + " (" + device + ")"));
  if (notices_ != nullptr) {
    notices_->Send(ShowHint{});
    notices_->Send(ShowStatus{});
  }
}

bool SerialLink::TryReconnect() {
  if (!port_lost_) return false;
  const uint32_t now = clock_.Ticks();
  if (reconnect_tried_ && TickDistance(now, last_reconnect_) < kReconnectMilliseconds) return false;
  reconnect_tried_ = true;
  last_reconnect_ = now;
  // The lost port holds its device's path in the driver's table until it is closed.
  if (port_id_ >= 0) {
    CloseComm(port_id_);
    port_id_ = -1;
    session_.CommId = -1;
    told_port_ = -1;
  }
  const int16_t id =
      opener_ ? opener_(PortName(port_number_), kReceiveQueue, kTransmitQueue) : int16_t{IE_OPEN};
  if (id < 0) return false;
  ++session_.PortOpenings;
  port_id_ = id;
  session_.CommId = id;
  if (ApplyBlock() != 0) {
    // A device that does not take the settings is no way back; it is looked for again.
    CloseComm(id);
    port_id_ = -1;
    session_.CommId = -1;
    return false;
  }
  port_lost_ = false;
  reconnect_tried_ = false;
  session_.PortOpened = true;
  session_.PortFailed = false;
  menu_.SetPortUsable(true);
  TellTerminal();
  ShowPortText(kDeviceBackText);
  return true;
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
  if (id >= 0) ++session_.PortOpenings;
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
  // The port is out of use before the message: while it is shown, no poll reads it again
  // (the message comes once), and a lost device may come back meanwhile.
  session_.PortFailed = true;
  if ((error & CE_IOE) != 0) {
    port_lost_ = true;
    reconnect_tried_ = false;
    ShowPortText(kDeviceGoneText);
  }
  const std::string text = "Schnittstellen-Fehler: " + std::to_string(static_cast<int32_t>(error));
  FlushAnsi();  // the screen shows what came before the error while the message is up
  questions_.MessageBox(text, kErrorCaption, MB_OK | MB_ICONHAND, false);
  return false;
}

int SerialLink::Poll() {
  const uint32_t start = clock_.Ticks();
  if (port_lost_ && session_.PortFailed && !session_.TransferActive) TryReconnect();
  int taken = 0;
  // A script's wait for time ends on the tick; the lines it held count as received text, so
  // this tick offers no empty line after them. (Not while a transfer has the port.)
  const SessionState& s = session_;
  idle_feed_held_ =
      runner_ != nullptr && s.ScriptInProgress() && !s.TransferActive && runner_->ResumeOnTick();
  for (;;) {
    const int16_t wanted = ReceivedTextWatched() ? kPollBytes : kUnwatchedPollBytes;
    const int16_t n = PollRound(wanted);
    if (n > 0) taken += n;
    // The ANSI screen takes the text of many rounds at once, so the emulation parses it in
    // runs; within the poll's time, which counts its parsing too.
    if (ansi_ != nullptr && ansi_->Pending() >= kAnsiRun) ansi_->Flush();
    // A round that took less than it could has emptied the queue.
    if (n < wanted || TickDistance(clock_.Ticks(), start) >= kPollBudgetMilliseconds) break;
  }
  FlushAnsi();
  return taken;
}

void SerialLink::FlushAnsi() {
  if (ansi_ != nullptr) ansi_->Flush();
}

bool SerialLink::ReceivedTextWatched() const {
  const SessionState& s = session_;
  return s.Dialling || (runner_ != nullptr && s.ScriptInProgress());
}

int16_t SerialLink::PollRound(int16_t wanted) {
  SessionState& s = session_;
  if (s.PortFailed || s.TransferActive) return -1;
  // A ZMODEM start waits for its receive, which takes the port's bytes from here on.
  if (auto_start_ != nullptr && auto_start_->Pending()) return -1;
  if (!CheckLineError()) return -1;

  uint8_t buffer[kUnwatchedPollBytes];
  const int16_t n = ReadComm(port_id_, buffer, std::min(wanted, kUnwatchedPollBytes));
  if (!CheckLineError()) return -1;

  if (n == 0 && s.Connected && s.ScriptInProgress() && !idle_feed_held_) {
    if (runner_ != nullptr) runner_->RunScriptStep(std::string());
    return 0;
  }
  if (n <= 0) return n;  // a negative count reports a failed read: its bytes are dropped

  const size_t shown = auto_start_ != nullptr ? auto_start_->Take(buffer, static_cast<size_t>(n))
                                              : static_cast<size_t>(n);
  const std::string_view received(reinterpret_cast<const char*>(buffer), shown);
  for (size_t i = 0; i < shown; ++i) {
    // The ANSI display keeps the escape sequences (and the controls that are not text) for
    // its screen; nothing received is shown while a dial waits for the modem. Printable text
    // between sequences is taken a run at a time, a plain CSI sequence whole.
    if (ansi_ != nullptr) {
      const size_t run = ansi_->TakeTextRun(received.substr(i), !s.Dialling);
      if (run > 0) {
        HandTextRun(received.substr(i, run));
        i += run - 1;
        continue;
      }
      const size_t sequence = ansi_->TakePlainCsi(received.substr(i), !s.Dialling);
      if (sequence > 0) {
        EndCutCharacter();
        i += sequence - 1;
        continue;
      }
    }
    const uint8_t b = buffer[i];
    const ByteRole role = ansi_ != nullptr ? ansi_->Take(b, !s.Dialling) : LineDisplayRole(b);
    if (role == ByteRole::Text) {
      HandText(b);
    } else {
      EndCutCharacter();
      if (role == ByteRole::Bell) {
        PassText();
        view_.Beep();
      }
    }
  }
  PassText();
  // While a dial or a script watches the received text, the screen is fed round by round, as
  // they may act on the window or the line.
  if (ReceivedTextWatched()) FlushAnsi();
  return n;
}

void SerialLink::SetLineCharset(LineCharset charset) {
  if (charset == charset_) return;
  EndCutCharacter();
  PassText();
  charset_ = charset;
}

void SerialLink::EndCutCharacter() {
  uint32_t cut = 0;
  if (decoder_.Pending() && decoder_.Finish(cut) && pipeline_ != nullptr) {
    text_.push_back(static_cast<char>(UnicodeToAnsi(cut)));
  }
  if (ReceivedTextWatched()) PassText();
}

void SerialLink::HandTextRun(std::string_view run) {
  if (pipeline_ == nullptr) return;
  if (charset_ != LineCharset::Oem || ReceivedTextWatched()) {
    for (char c : run) HandText(static_cast<uint8_t>(c));
    return;
  }
  // Printable characters only: none of them ends a line.
  for (char c : run) text_.push_back(OemToAnsi(c));
}

void SerialLink::HandText(uint8_t b) {
  if (pipeline_ == nullptr) return;
  if (charset_ == LineCharset::Oem) {
    text_.push_back(OemToAnsi(static_cast<char>(b)));
  } else {
    uint32_t characters[2];
    const int count = decoder_.Take(b, characters);
    for (int k = 0; k < count; ++k)
      text_.push_back(static_cast<char>(UnicodeToAnsi(characters[k])));
  }
  if (ReceivedTextWatched() ||
      (!text_.empty() && (text_.back() == kCarriageReturn || text_.back() == kLineFeed))) {
    PassText();
  }
}

void SerialLink::PassText() {
  if (text_.empty() || pipeline_ == nullptr) return;
  // Taken out first: what the pipeline sets off (a message box that turns the event loop)
  // finds nothing kept twice.
  std::string text;
  text.swap(text_);
  pipeline_->HandleReceivedText(text);
  if (text_.empty()) {
    text.clear();
    text_.swap(text);  // the room is kept for the next round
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
  reconnect_tried_ = false;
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
    // What this run chose instead of the stored port and rate is not stored, unless the user
    // has changed them since.
    const bool runPort = run_.portNumber && port_number_ == *run_.portNumber;
    const bool runRate = run_.rate && rate_ == *run_.rate;
    const uint32_t rate = runRate ? stored_rate_ : rate_;
    DeviceBlock block = block_;
    block.BaudRate = RateField(rate);
    const PortParameters parameters(block,
                                    static_cast<int16_t>(runPort ? stored_port_ : port_number_));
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
    // A rate the block cannot hold goes to the profile beside it; one it holds leaves none
    // there.
    if (!profile_path_.empty() && block.BaudRate == DCB_RATE_OTHER) {
      WriteProfileString(kProfileSection, kRateKey, std::to_string(rate), profile_path_);
    } else if (!profile_path_.empty() &&
               !ReadProfileString(kProfileSection, kRateKey, "", profile_path_).empty()) {
      DeleteProfileKey(kProfileSection, kRateKey, profile_path_);
    }
  }
}

}  // namespace korvane
