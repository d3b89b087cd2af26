// The terminal session's serial link: it owns the serial port. Open reads KORVANE.PRM from the
// program directory (or takes the defaults: COM1 at 2400 bit/s, 8 data bits, no parity, one stop
// bit) and opens and configures the port; when the port cannot be opened the user is told and the
// dial and directory commands are greyed, and the terminal works as a local screen. Poll, called at
// each tick of the session's poll, takes what the port has received in rounds of up to 101 bytes
// and hands each byte to the character pipeline (a bell beeps, a NUL is dropped, everything else
// goes in converted from the line's character set to ANSI: byte by byte from OEM, or character
// by character from UTF-8, '?' for what ANSI cannot hold or is not well-formed); with nothing
// received while connected and a script in progress it offers the script an empty line; each tick
// first lets a script's wait for time end (ScriptStepRunner::ResumeOnTick). A line error other than
// framing (with or without a break) makes the port unusable; one that says the device went away
// makes it lost, to be opened again (Reopen). PortWrite is the one way to send. Store writes the
// parameters back to KORVANE.PRM and closes the port; destruction stores when that has not been
// done.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/comm.h"
#include "platform/open_failure.h"
#include "platform/utf8.h"
#include "session/clock.h"
#include "session/menu_state.h"
#include "session/port_writer.h"
#include "session/script_step.h"
#include "session/session_state.h"
#include "session/user_questions.h"
#include "terminal/ansi_feed.h"
#include "terminal/line_charset.h"
#include "terminal/port_opener.h"
#include "terminal/port_parameters.h"
#include "terminal/received_char_pipeline.h"
#include "terminal/run_port_choice.h"
#include "terminal/terminal_identity.h"
#include "terminal/terminal_view.h"
#include "terminal/zmodem_auto_start.h"

namespace korvane {

// The warning for a KORVANE.PRM that is there but holds no port parameters (caption "Achtung",
// exclamation): the defaults are used, and where the copy of the damaged file was kept (or that
// none could be made).
std::string DamagedParametersText(const std::optional<std::string>& copy);
// The warning for a KORVANE.PRM at `path` that is there but cannot be opened for the reason
// `error` (caption "Achtung", exclamation): the defaults are used, and the file stays.
std::string UnreadableParametersText(const std::string& path, int error);

class SerialLink final : public PortWriter {
 public:
  // Queue sizes every port is opened with.
  static constexpr uint16_t kReceiveQueue = 20000;
  static constexpr uint16_t kTransmitQueue = 5000;
  // Bytes taken per round of a poll while a dial or a script watches the received text, which
  // may act on any of them; otherwise a round takes what one read of the device gives at most,
  // so that a flood costs a round for every few thousand bytes, not for every hundred.
  static constexpr int16_t kPollBytes = 101;
  static constexpr int16_t kUnwatchedPollBytes = 4096;
  // A poll goes on with further rounds while bytes are waiting, until it has used this much
  // time; kept short, so that during a flood the event loop turns often for keys and paints
  // (the event handle brings the next poll at once).
  static constexpr uint32_t kPollBudgetMilliseconds = 4;
  // The parameter file in the program directory.
  static constexpr const char* kParameterFile = "KORVANE.PRM";

  // How a port is opened by name; OpenComm unless a test puts in another.
  using PortOpener = korvane::PortOpener;

  // What the link works with; every reference must outlive the link.
  struct Links {
    SessionState& session;         // the port fields the link keeps
    TerminalView& view;            // the bell's beep
    UserQuestions& questions;      // the error messages
    MenuState& menu;               // the dial and directory commands, greyed without a port
    Clock& clock;                  // the poll's time budget
    std::string programDirectory;  // KORVANE.PRM's folder, ending with a slash; empty: the
                                   // parameters are neither read nor written
    PortOpener opener = &OpenComm;
    std::string profilePath;  // KORVANE.INI, where a rate the block cannot hold is kept;
                              // empty: such a rate is not kept
    RunPortChoice run;        // the port, device and rate of this run
    MainWindowNotices* notices = nullptr;  // the strip, told when the device goes and comes
  };

  // The section and key of KORVANE.INI that hold a rate the block's field cannot hold.
  static constexpr const char* kProfileSection = "Schnittstellen";
  static constexpr const char* kRateKey = "Baudrate";
  // A lost device is looked for again this often (in ticks of the clock).
  static constexpr uint32_t kReconnectMilliseconds = 500;
  // The strip's words while the device is gone, and once it is back (UTF-8), before the port
  // and its device: "Gerät getrennt: COM1 (/dev/ttyUSB0)".
  static constexpr const char* kDeviceGoneText = "Gerät getrennt: ";
  static constexpr const char* kDeviceBackText = "Verbunden: ";

  explicit SerialLink(Links links);
  // Stores and closes, unless Store has been called already.
  ~SerialLink() override;
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Where received characters go, and who is offered the empty line; either may be null.
  void SetPipeline(ReceivedCharPipeline* pipeline) { pipeline_ = pipeline; }
  void SetScriptStepRunner(ScriptStepRunner* runner) { runner_ = runner; }
  // What watches the received bytes for a ZMODEM start; null for nothing.
  void SetZmodemAutoStart(ZmodemAutoStart* autoStart) { auto_start_ = autoStart; }
  // The ANSI display's feed, or null for the line display: with a feed, every received byte
  // goes through it first, and only its text goes on (a bell still beeps).
  void SetAnsiFeed(AnsiFeed* feed) { ansi_ = feed; }
  // The line's character set, in which received text arrives (OEM at first).
  void SetLineCharset(LineCharset charset);

  // Reads KORVANE.PRM, opens COM1 or COM2 and applies the parameters. Sets the session's
  // CommId and PortOpened or PortFailed. A KORVANE.PRM that holds no parameters is copied aside
  // and the user is told, before the defaults are used.
  void Open();

  // The driver's name of port number 0 or 1: "COM1" or "COM2".
  static const char* PortName(uint8_t portNumber);

  // Opens port number 0 or 1 through the link's opener, with the queue sizes of every port; the
  // id or a negative IE_ code, when the driver's reason (naming the device) goes to stderr and
  // is kept as OpenFailed. (The port settings open a port this way when none was open.)
  int16_t OpenPort(uint8_t portNumber);
  // Why the last OpenPort failed (an empty device when it did not, or the opener said nothing).
  const OpenFailure& OpenFailed() const { return open_failure_; }

  // Whether the port's device went away or failed (a line error with CE_IOE): the port takes
  // nothing more until it is closed and opened again.
  bool PortLost() const { return port_lost_; }
  // Closes the lost port and opens port number 0 or 1 in its place. True when it opened (the
  // session's CommId and PortOpened say so; its parameters are still to be applied); otherwise
  // the user is told and the dial and directory commands are greyed, as after a failed first
  // open, and the port stays lost, so that the next try opens again.
  bool Reopen(uint8_t portNumber);

  // A lost port's device is opened again quietly, as often as kReconnectMilliseconds allows:
  // once it is back (the same port, so the same path or by-id name), the link's block and rate
  // are applied, the port counts as working again, and the strip says so. True when it opened.
  // Poll calls it while the port is lost.
  bool TryReconnect();

  // Makes port number 0 or 1 stand for `path` (a device path or "modem") from now on, in the
  // driver's table and, with a profile, in [Schnittstellen] of KORVANE.INI. An open port keeps
  // its device until it is opened again.
  void SetDevice(uint8_t portNumber, const std::string& path);

  // The port's rate in bits per second (the block's field holds it where it fits).
  uint32_t Rate() const { return rate_; }
  // Takes a rate for the block: its field where it fits, DCB_RATE_OTHER and the rate otherwise.
  void SetRate(uint32_t bitsPerSecond);
  // Applies the block and the rate to the open port; 0 or the driver's IE_ code.
  int16_t ApplyBlock();

  // One timer tick: rounds of the poll (of kPollBytes while the received text is watched, as
  // one tick of a 101-byte poller, else of kUnwatchedPollBytes), for as long as a round took
  // all it could and the budget lasts. Returns the bytes taken.
  int Poll();

  // Writes the bytes unless the session's PortFailed is set (then 0); clears the port's error
  // state afterwards. Returns the count the transmit queue took.
  int16_t PortWrite(const char* bytes, int16_t count) override;
  // The port's line reports that the far end echoes (GetCommLinkState).
  bool RemoteEchoes() const override;
  // The terminal the window shows, told to the port now and to every port the link opens or
  // is given later (SetCommTerminal), so a telnet host learns the type and the grid.
  void SetTerminal(const TerminalIdentity& terminal);

  // How many bytes the port's transmit queue takes now without dropping any (a lower bound,
  // read from the port); kUnlimitedRoom while nothing is written anyway (PortFailed, no port).
  // The port's error bits read with it are kept for the next poll's check.
  static constexpr int kUnlimitedRoom = 0x7FFFFFFF;
  int TransmitRoom();
  // Whether TransmitRoom took error bits that wait for the next poll's check.
  bool HoldsErrors() const { return held_errors_ != 0; }

  // Writes KORVANE.PRM (SaveParameters), closes the port and clears the session's PortOpened.
  void Store();
  // Writes KORVANE.PRM with the link's block and port number, and leaves the port open; the
  // program's end on a signal saves this early, before anything that might hold it up. Skipped
  // when no program directory is set; a file that cannot be written is told on stderr, since
  // the user has no message for it.
  void SaveParameters();

  // The link's port fields, read and changed by the port settings dialog.
  int16_t PortId() const { return port_id_; }
  void SetPortId(int16_t id) {
    port_id_ = id;
    TellTerminal();
  }
  uint8_t PortNumber() const { return port_number_; }
  void SetPortNumber(uint8_t number) { port_number_ = number; }
  DeviceBlock& Block() { return block_; }
  const DeviceBlock& Block() const { return block_; }
  // The status record the last poll filled.
  const ComStat& PortStatus() const { return port_status_; }

  // The path KORVANE.PRM is read from and written to.
  std::string ParameterPath() const;

 private:
  // Takes the port's error bits; on an error other than none or framing (with or without a
  // break) tells the user, sets PortFailed and returns false.
  bool CheckLineError();
  // One round of the poll, taking up to `wanted` bytes; the bytes read, or -1 when the poll
  // must stop.
  int16_t PollRound(int16_t wanted);
  // Tells the port the terminal, when there is a port and a terminal it has not been told.
  void TellTerminal();
  // A received text byte for the pipeline, in ANSI: kept with the text before it, which goes
  // to the pipeline in one piece at a line's end, before a bell beeps, at the end of the round,
  // and after every byte while a dial or a script watches the received text (the pipeline may
  // change what the next byte is, a shown one or not). The bytes of escape sequences between
  // do not part the text: the pipeline takes it as one stream.
  void HandText(uint8_t b);
  // A run of printable text bytes, as HandText takes each of them.
  void HandTextRun(std::string_view run);
  // A UTF-8 character cut short goes to the pipeline as '?', after the text kept before it.
  void EndCutCharacter();
  // The text kept for the pipeline goes to it.
  void PassText();
  // The ANSI display's screen takes what the feed holds.
  void FlushAnsi();
  // Whether a dial or a script watches the received text now.
  bool ReceivedTextWatched() const;

  // The parameters stored in KORVANE.PRM, or nothing when the file is missing, cut short or
  // holds no port parameters (the damaged file is then copied aside and the user told), or
  // cannot be opened (the user is told why). A file that is there and could neither be read
  // nor copied aside is kept: SaveParameters leaves it alone.
  std::optional<PortParameters> LoadParameters();

  SessionState& session_;
  TerminalView& view_;
  UserQuestions& questions_;
  MenuState& menu_;
  Clock& clock_;
  const std::string program_directory_;
  PortOpener opener_;
  ReceivedCharPipeline* pipeline_ = nullptr;
  ZmodemAutoStart* auto_start_ = nullptr;
  ScriptStepRunner* runner_ = nullptr;
  AnsiFeed* ansi_ = nullptr;
  LineCharset charset_ = LineCharset::Oem;
  Utf8StreamDecoder decoder_;  // received UTF-8, which may come split
  std::string text_;           // received text in ANSI, not yet passed to the pipeline

  int16_t port_id_ = -1;
  uint8_t port_number_ = 0;
  OpenFailure open_failure_;
  bool port_lost_ = false;
  ComStat port_status_{};
  DeviceBlock block_{};
  bool opened_ = false;          // Open ran and Store has not
  int16_t held_errors_ = 0;      // error bits TransmitRoom took from the port, for the poll
  bool idle_feed_held_ = false;  // this tick offered a script the lines of its wait
  TerminalIdentity terminal_;    // empty type: none said yet
  int16_t told_port_ = -1;       // the port that was told terminal_
  bool keep_file_ = false;       // KORVANE.PRM is not to be written over (see LoadParameters)
  const std::string profile_path_;
  const RunPortChoice run_;
  MainWindowNotices* notices_ = nullptr;
  uint32_t rate_ = 0;        // bits per second
  uint8_t stored_port_ = 0;  // as KORVANE.PRM had them, for a run that chose others
  uint32_t stored_rate_ = 0;
  uint32_t last_reconnect_ = 0;  // the clock's ticks at the last look for a lost device
  bool reconnect_tried_ = false;

  // Tells the strip `text` (UTF-8) and the device the port stands for.
  void ShowPortText(const char* text);
};

}  // namespace korvane
