// The Hayes command interpreter and the modem's modes.

#include "platform/modem/hayes_modem.h"

#include <cctype>
#include <utility>

namespace korvane {
namespace {

constexpr uint8_t kFirstPrintable = 0x20;
constexpr HayesModem::Millis kMillisPerSecond = 1000;
constexpr int kMaxRegisterValue = 255;
constexpr int kRegisterDigits = 3;

char Upper(char c) {
  return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Reads the decimal number at line[i], moving i past it; 0 when there is none. Values are
// capped far above anything a command takes, so a long run of digits cannot overflow.
int Number(const std::string& line, size_t& i) {
  constexpr int kCap = 100000;
  int value = 0;
  while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i]))) {
    // The test comes before the multiplication, so the value ends at 999999 at most; further
    // digits are still consumed.
    if (value < kCap) value = value * 10 + (line[i] - '0');
    ++i;
  }
  return value;
}

std::string ThreeDigits(int value) {
  std::string text = std::to_string(value);
  while (text.size() < kRegisterDigits) text.insert(text.begin(), '0');
  return text;
}

// Commands a real modem takes that mean nothing here (speaker, result set, flow control, ...).
bool IsIgnoredCommand(char c) {
  switch (c) {
    case 'B':
    case 'C':
    case 'L':
    case 'M':
    case 'N':
    case 'W':
    case 'X':
    case 'Y':
      return true;
    default:
      return false;
  }
}

bool IsIgnoredAmpersandCommand(char c) {
  switch (c) {
    case 'C':
    case 'D':
    case 'K':
    case 'Q':
    case 'S':
    case 'V':
    case 'W':
    case 'Y':
      return true;
    default:
      return false;
  }
}

}  // namespace

HayesModem::HayesModem(ModemLink& link, NumberBook book, std::string identification)
    : link_(link), book_(std::move(book)), identification_(std::move(identification)) {}

// Built anew for each answer, so settings changed on a line already shape that line's own result:
// after "ATQ1" quiet_ is set by the time the result is framed.
ResultStyle HayesModem::Style() const {
  return ResultStyle{words_, quiet_, registers_[SRegisters::kLineEndChar],
                     registers_[SRegisters::kLineFeedChar]};
}

void HayesModem::Answer(ModemResult result) {
  output_ += FrameResult(result, rate_, Style());
}

void HayesModem::Information(const std::string& text) {
  output_ += FrameInformation(text, Style());
}

std::string HayesModem::TakeOutput() {
  return std::exchange(output_, std::string());
}

void HayesModem::ResetSettings() {
  registers_.Reset();
  echo_ = true;
  words_ = true;
  quiet_ = false;
}

// Tells the link only what fits the mode: StopDial for a dial, HangUp for a connection, nothing in
// command mode. The caller decides on any answer.
void HayesModem::EndConnection() {
  if (mode_ == Mode::Dialling) link_.StopDial();
  if (mode_ == Mode::Online || mode_ == Mode::OnlineCommand) link_.HangUp();
  mode_ = Mode::Command;
}

void HayesModem::FromTerminal(const uint8_t* bytes, size_t n, Millis now) {
  if (!dtr_) return;  // a modem whose terminal is not ready takes nothing
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    // The mode is read again for each byte, since a byte can change it: after the line end of
    // "ATO" the rest of the same buffer goes to the remote side.
    switch (mode_) {
      case Mode::Online: {
        link_.SendRemote(&b, 1);
        guard_.Sent(b, registers_[SRegisters::kEscapeChar], registers_.GuardMilliseconds(), now);
        break;
      }
      case Mode::Dialling:
        // As on a real modem, a key pressed during the dial gives it up.
        link_.StopDial();
        mode_ = Mode::Command;
        Answer(ModemResult::NoCarrier);
        break;
      case Mode::Command:
      case Mode::OnlineCommand:
        // The echo goes out before the byte is interpreted, so a line appears ahead of its result
        // and "ATE0" is itself still echoed.
        if (echo_) output_ += static_cast<char>(b);
        TakeCommandByte(b, now);
        break;
    }
  }
}

void HayesModem::TakeCommandByte(uint8_t b, Millis now) {
  const char c = static_cast<char>(b);
  switch (lineState_) {
    case LineState::Idle:
      if (Upper(c) == 'A') lineState_ = LineState::GotA;
      break;
    // Another A keeps waiting for the T, so "AAT" still opens a line. "A/" runs at once, without a
    // line end.
    case LineState::GotA:
      if (Upper(c) == 'T') {
        lineState_ = LineState::Line;
        line_.clear();
        overflow_ = false;
      } else if (c == '/') {
        lineState_ = LineState::Idle;
        Execute(lastLine_, now);
      } else if (Upper(c) != 'A') {
        lineState_ = LineState::Idle;
      }
      break;
    case LineState::Line:
      if (b == registers_[SRegisters::kLineEndChar]) {
        lineState_ = LineState::Idle;
        // An overlong line is neither run in part nor kept for "A/". Backspaces do not clear
        // overflow_, because the characters dropped are already lost.
        if (overflow_) {
          Answer(ModemResult::Error);
        } else {
          lastLine_ = line_;
          Execute(line_, now);
        }
      } else if (b == registers_[SRegisters::kBackspaceChar]) {
        if (!line_.empty()) line_.pop_back();
      } else if (b >= kFirstPrintable) {
        if (line_.size() < kMaxLine)
          line_ += c;
        else
          overflow_ = true;
      }
      break;
  }
}

void HayesModem::Execute(const std::string& line, Millis now) {
  // No result means a dial has started; its answer comes from DialEnded, Tick or whatever else
  // ends the dial.
  if (auto result = Run(line, now)) Answer(*result);
}

// Commands run from left to right, and an error stops the line without undoing the earlier ones:
// "E0Q7" turns the echo off, then returns Error. An empty line, from a plain "AT", is Ok.
std::optional<ModemResult> HayesModem::Run(const std::string& line, Millis now) {
  size_t i = 0;
  while (i < line.size()) {
    const char command = Upper(line[i++]);
    if (command == ' ') continue;
    // D takes the rest of the line as its dial text, so no command can follow it on the same line.
    if (command == 'D') {
      std::optional<ModemResult> result;
      Dial(line.substr(i), now, result);
      return result;
    }
    if (command == 'S') {
      const int n = Number(line, i);
      if (i >= line.size()) return ModemResult::Error;
      const char op = line[i++];
      if (op == '?') {
        auto value = registers_.Get(n);
        if (!value) return ModemResult::Error;
        Information(ThreeDigits(*value));
      } else if (op == '=') {
        const int value = Number(line, i);
        // The range is checked before the cast, which would turn 256 into 0.
        if (value > kMaxRegisterValue || !registers_.Set(n, static_cast<uint8_t>(value)))
          return ModemResult::Error;
      } else {
        return ModemResult::Error;
      }
      continue;
    }
    if (command == '&') {
      if (i >= line.size()) return ModemResult::Error;
      const char sub = Upper(line[i++]);
      // The number is read only to move past it, so that "&C1" does not leave "1" to be taken as a
      // command.
      Number(line, i);
      if (sub == 'F')
        ResetSettings();
      else if (!IsIgnoredAmpersandCommand(sub))
        return ModemResult::Error;
      continue;
    }
    if (command == '\\' || command == '%') {  // vendor extensions of init strings
      if (i >= line.size() || !std::isalpha(static_cast<unsigned char>(line[i])))
        return ModemResult::Error;
      ++i;
      Number(line, i);
      continue;
    }
    // A missing number counts as 0, so "E" means "E0".
    const int value = Number(line, i);
    switch (command) {
      case 'E':
        if (value > 1) return ModemResult::Error;
        echo_ = value == 1;
        break;
      case 'V':
        if (value > 1) return ModemResult::Error;
        words_ = value == 1;
        break;
      case 'Q':
        if (value > 1) return ModemResult::Error;
        quiet_ = value == 1;
        break;
      case 'H':
        if (value > 1) return ModemResult::Error;
        if (value == 0 && Carrier()) EndConnection();
        break;  // H1 takes the line off hook: nothing to do here
      case 'Z':
        // Z ends the connection first, then the loop goes on with the commands after it under
        // default settings.
        EndConnection();
        ResetSettings();
        break;
      case 'I':
        Information(identification_);
        break;
      case 'O':
        if (mode_ != Mode::OnlineCommand) return ModemResult::NoCarrier;
        mode_ = Mode::Online;
        // The guard starts from now, so silence spent in command mode does not count towards the
        // one needed before the first escape character.
        guard_.Restart(now);
        return ModemResult::Connect;
      case 'A':  // nobody calls this modem
        return ModemResult::NoCarrier;
      default:
        if (!IsIgnoredCommand(command)) return ModemResult::Error;
        break;
    }
  }
  return ModemResult::Ok;
}

void HayesModem::Dial(const std::string& afterD, Millis now, std::optional<ModemResult>& result) {
  const std::string text = DialText(afterD);
  // A held connection has to be ended first: dialling from OnlineCommand is an Error.
  if (mode_ != Mode::Command || text.empty()) {
    result = ModemResult::Error;
    return;
  }
  auto target = ResolveDialText(text, book_);
  if (!target) {
    result = ModemResult::NoDialtone;
    return;
  }
  // The dial state is set before StartDial, because DialEnded and DialAnswered ignore reports in
  // any other mode; a link that reports from inside StartDial is still heard.
  mode_ = Mode::Dialling;
  dialAnswered_ = false;
  // The register holds seconds: 50 puts the deadline 50000 ms after now.
  dialDeadline_ = now + registers_[SRegisters::kCarrierWait] * kMillisPerSecond;
  link_.StartDial(*target);
}

void HayesModem::Tick(Millis now) {
  if (mode_ == Mode::Dialling && !dialAnswered_ && now >= dialDeadline_) {
    link_.StopDial();
    mode_ = Mode::Command;
    Answer(ModemResult::NoAnswer);
  } else if (mode_ == Mode::Online && guard_.Complete(now)) {
    mode_ = Mode::OnlineCommand;
    lineState_ = LineState::Idle;
    Answer(ModemResult::Ok);
  }
}

std::optional<HayesModem::Millis> HayesModem::NextDeadline() const {
  if (mode_ == Mode::Dialling) {
    // Tick no longer times out an answered dial, so there is no deadline to wake up for.
    if (dialAnswered_) return std::nullopt;
    return dialDeadline_;
  }
  if (mode_ == Mode::Online) return guard_.Deadline();
  return std::nullopt;
}

void HayesModem::DialAnswered() {
  if (mode_ == Mode::Dialling) dialAnswered_ = true;
}

void HayesModem::DialEnded(DialOutcome outcome, Millis now) {
  // An outcome that comes in after the dial was given up, by a key, the deadline or DTR, is
  // dropped.
  if (mode_ != Mode::Dialling) return;
  mode_ = Mode::Command;
  switch (outcome) {
    case DialOutcome::Connected:
      mode_ = Mode::Online;
      guard_.Restart(now);
      Answer(ModemResult::Connect);
      break;
    case DialOutcome::Refused:
      Answer(ModemResult::Busy);
      break;
    case DialOutcome::NotFound:
      Answer(ModemResult::NoDialtone);
      break;
    case DialOutcome::TimedOut:
      Answer(ModemResult::NoAnswer);
      break;
    case DialOutcome::Failed:
      Answer(ModemResult::NoCarrier);
      break;
  }
}

void HayesModem::RemoteClosed() {
  // After EndConnection the mode is Command, so a close reported then adds no NoCarrier answer.
  if (!Carrier()) return;
  mode_ = Mode::Command;
  lineState_ = LineState::Idle;
  Answer(ModemResult::NoCarrier);
}

void HayesModem::SetDtr(bool on) {
  // Only the change from on to off acts, and in command mode it just blocks input without an
  // answer.
  if (!on && dtr_ && mode_ != Mode::Command) {
    EndConnection();
    lineState_ = LineState::Idle;
    Answer(ModemResult::NoCarrier);
  }
  dtr_ = on;
}

}  // namespace korvane
