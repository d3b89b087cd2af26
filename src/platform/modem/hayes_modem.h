// The command side of the built-in modem: what a Hayes-compatible modem does with the bytes the
// program sends it. In command mode it echoes them (E1), collects "AT" command lines ending in
// the S3 character (case-insensitive, several commands per line, "A/" repeats the last line)
// and answers each line with a framed result (modem_result.h). A dial (ATD) resolves its dial
// text (dial_string.h) and hands the target to the link, which reports back how it went;
// online, the bytes go to the remote side and the escape rule (escape_guard.h) watches for
// "+++". Times come from the caller's clock, so tests run it against a clock moved by hand.
//
// Not synchronised: the owner calls it under its own lock, and the link's operations are
// called under that lock too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/modem/dial_string.h"
#include "platform/modem/escape_guard.h"
#include "platform/modem/modem_result.h"
#include "platform/modem/s_registers.h"

namespace korvane {

// What the modem asks of its connection side.
class ModemLink {
 public:
  virtual ~ModemLink() = default;
  // Starts connecting to the target; the outcome comes back through HayesModem::DialEnded.
  virtual void StartDial(const DialTarget& target) = 0;
  // Gives up the dial under way; no outcome follows.
  virtual void StopDial() = 0;
  // Closes the connection.
  virtual void HangUp() = 0;
  // Sends the terminal's bytes to the remote side while online.
  virtual void SendRemote(const uint8_t* bytes, size_t n) = 0;
};

// How a dial ended, as the link saw it.
enum class DialOutcome { Connected, Refused, NotFound, TimedOut, Failed };

class HayesModem {
 public:
  using Millis = int64_t;

  enum class Mode {
    Command,        // no connection; command lines are taken
    Dialling,       // a dial is under way; any byte gives it up
    Online,         // connected; bytes pass to the remote side
    OnlineCommand,  // connected, back in command mode after "+++"; ATO returns online
  };

  // The longest command line taken; a longer one is answered ERROR.
  static constexpr size_t kMaxLine = 255;

  HayesModem(ModemLink& link, NumberBook book, std::string identification);

  // Takes the bytes the program wrote to the port at `now`.
  void FromTerminal(const uint8_t* bytes, size_t n, Millis now);
  // Lets the modem act on time passing: the escape's closing guard time, S7 during a dial.
  void Tick(Millis now);
  // The next time Tick has something to do, if any.
  std::optional<Millis> NextDeadline() const;

  // The link reports that the host answered and the dial goes on with a login (SSH): S7 no
  // longer runs, since the user may be asked; the link watches the host's silence itself.
  void DialAnswered();
  // The link reports the end of the dial it was given.
  void DialEnded(DialOutcome outcome, Millis now);
  // The remote side closed the connection.
  void RemoteClosed();
  // The data terminal ready line: dropped, it gives up a dial or hangs up, and the modem takes
  // no commands until it is raised again.
  void SetDtr(bool on);
  // The rate set on the port, which CONNECT reports.
  void SetRate(uint32_t rate) { rate_ = rate; }
  uint32_t Rate() const { return rate_; }

  Mode CurrentMode() const { return mode_; }
  // Data carrier detect: a connection exists (online or held in command mode).
  bool Carrier() const { return mode_ == Mode::Online || mode_ == Mode::OnlineCommand; }

  // The bytes the modem has for the terminal since the last call (echo, results, lines).
  std::string TakeOutput();
  bool HasOutput() const { return !output_.empty(); }

  const SRegisters& Registers() const { return registers_; }

 private:
  enum class LineState { Idle, GotA, Line };

  void TakeCommandByte(uint8_t b, Millis now);
  void Execute(const std::string& line, Millis now);
  // Runs the commands of a line; the result to answer, or nothing when a dial is under way.
  std::optional<ModemResult> Run(const std::string& line, Millis now);
  void Dial(const std::string& afterD, Millis now, std::optional<ModemResult>& result);
  void Answer(ModemResult result);
  void Information(const std::string& text);
  void ResetSettings();
  void EndConnection();
  ResultStyle Style() const;

  ModemLink& link_;
  NumberBook book_;
  std::string identification_;
  SRegisters registers_;
  EscapeGuard guard_;
  Mode mode_ = Mode::Command;
  LineState lineState_ = LineState::Idle;
  std::string line_;
  bool overflow_ = false;
  std::string lastLine_;
  std::string output_;
  bool echo_ = true;
  bool words_ = true;
  bool quiet_ = false;
  bool dtr_ = true;
  uint32_t rate_ = 2400;
  Millis dialDeadline_ = 0;
  bool dialAnswered_ = false;  // the host answered; S7 is over for this dial
};

}  // namespace korvane
