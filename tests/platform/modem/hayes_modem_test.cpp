// The built-in modem's command side with a recording link and a clock moved by hand: what a
// command line answers, the modes, the dial's outcomes and the escape's guard times.

#include "platform/modem/hayes_modem.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace korvane {
namespace {

// Notes what the modem asks of its link and does nothing else. No dial ends by itself: the tests
// report the outcome through DialEnded, at the moment they choose.
class RecordingLink final : public ModemLink {
 public:
  void StartDial(const DialTarget& target) override { dials.push_back(target); }
  void StopDial() override { ++stops; }
  void HangUp() override { ++hangUps; }
  void SendRemote(const uint8_t* bytes, size_t n) override {
    sent.append(reinterpret_cast<const char*>(bytes), n);
  }

  std::vector<DialTarget> dials;
  int stops = 0;
  int hangUps = 0;
  // Collects over the whole test and is not emptied when a connection ends.
  std::string sent;
};

// Holds one modem with its link, number book and clock. The link and the book are declared before
// the modem, which gets a reference to the one and a lookup into the other, so they are built
// first and destroyed last.
class HayesModemTest : public ::testing::Test {
 protected:
  HayesModemTest()
      : modem_(
            link_,
            [this](const std::string& key) -> std::optional<std::string> {
              // The key arrives as bare digits: 555-1234 is looked up as 5551234.
              auto it = book_.find(key);
              if (it == book_.end()) return std::nullopt;
              return it->second;
            },
            "Test modem") {}

  // Types `text` at the current time and returns what the modem answered.
  std::string Type(const std::string& text) {
    modem_.FromTerminal(reinterpret_cast<const uint8_t*>(text.data()), text.size(), now_);
    // Taking the output also empties it, so each call returns just what its own text brought
    // about.
    return modem_.TakeOutput();
  }
  // Moves the clock in one jump and ticks once at its end, so a deadline is met exactly when now_
  // reaches it.
  std::string Pass(HayesModem::Millis ms) {
    now_ += ms;
    modem_.Tick(now_);
    return modem_.TakeOutput();
  }
  // Dials and connects, echo off.
  void Connect() {
    Type("ATE0\r");
    Type("ATDT host.example\r");
    modem_.DialEnded(DialOutcome::Connected, now_);
    // No rate has been set, so 2400 is the one the modem starts with. A failed ASSERT leaves this
    // helper alone; the calling test goes on.
    ASSERT_EQ(modem_.TakeOutput(), "\r\nCONNECT 2400\r\n");
  }

  RecordingLink link_;
  std::map<std::string, std::string> book_;
  HayesModem modem_;
  HayesModem::Millis now_ = 100000;
};

TEST_F(HayesModemTest, CommandLinesAnswerAsAModemFramesThem) {
  struct Case {
    const char* setup;  // typed first, its answer not looked at
    const char* line;
    const char* answer;
  };
  // With echo on, the answer starts with the typed line and its carriage return, then comes the
  // framed result, hence the \r\r\n in the middle. Registers print as three digits: S2 holds 43,
  // the code of +, and S12 holds 50. With V0 the results are codes: 0 for OK, 4 for ERROR, 6 for
  // NO DIALTONE. S4=13 replaces the line feed in the frame, so OK stands between pairs of carriage
  // returns.
  const Case cases[] = {
      // Echo on (the factory setting): the typed bytes come back before the result.
      {"", "AT\r", "AT\r\r\nOK\r\n"},
      {"", "at\r", "at\r\r\nOK\r\n"},
      {"", "ATG\r", "ATG\r\r\nERROR\r\n"},
      {"", "ATQ\r", "ATQ\r\r\nOK\r\n"},
      // Echo off; several commands on one line.
      {"ATE0\r", "AT\r", "\r\nOK\r\n"},
      {"", "ATE0V1\r", "ATE0V1\r\r\nOK\r\n"},
      {"", "ATE\r", "ATE\r\r\nOK\r\n"},  // ATE alone is ATE0
      {"ATE\r", "AT&F\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATZ\r", "\r\nOK\r\n"},
      {"ATE0\r", "AT E1\r", "\r\nOK\r\n"},
      {"ATE0\rAT E1\r", "AT\r", "AT\r\r\nOK\r\n"},
      {"ATE0\r", "ATE2\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATH0\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATH\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATH1\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATM1L2X4&C1&D2\\N3\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATO\r", "\r\nNO CARRIER\r\n"},  // no connection to go back to
      {"ATE0\r", "ATA\r", "\r\nNO CARRIER\r\n"},
      {"ATE0\r", "ATI\r", "\r\nTest modem\r\n\r\nOK\r\n"},
      {"ATE0\r", "ATS0?\r", "\r\n000\r\n\r\nOK\r\n"},
      {"ATE0\r", "ATS2?S12?\r", "\r\n043\r\n\r\n050\r\n\r\nOK\r\n"},
      {"ATE0\r", "ATS7=30S7?\r", "\r\n030\r\n\r\nOK\r\n"},
      {"ATE0\r", "ATS7=256\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATS99?\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATS7\r", "\r\nERROR\r\n"},
      {"ATE0\r", "ATE0Q7\r", "\r\nERROR\r\n"},
      // Numeric results (V0): the code and a carriage return; information lines stay framed.
      {"ATE0V0\r", "AT\r", "0\r"},
      {"ATE0V0\r", "ATX9Y\r", "0\r"},
      {"ATE0V0\r", "AT&Z\r", "4\r"},
      {"ATE0V0\r", "ATS0?\r", "\r\n000\r\n0\r"},
      {"ATE0V0\r", "ATDT 999\r", "6\r"},
      // Quiet (Q1): no results, the information lines still come.
      {"ATE0Q1\r", "AT\r", ""},
      {"ATE0Q1\r", "ATG\r", ""},
      {"ATE0Q1\r", "ATS12?\r", "\r\n050\r\n"},
      {"ATQ1\r", "ATQ0\r", "ATQ0\r\r\nOK\r\n"},
      {"ATE0Q1\r", "ATZ\r", "\r\nOK\r\n"},  // the reset brings the results back
      // S3 and S4 frame the results.
      {"ATE0S4=13\r", "AT\r", "\r\rOK\r\r"},
      // Bytes before "AT" are ignored; backspace edits the line; a line's end without AT
      // answers nothing.
      {"ATE0\r", "xyzAT\r", "\r\nOK\r\n"},
      {"ATE0\r", "ATEX\bE\r", "\r\nOK\r\n"},
      {"ATE0\r", "hello\r", ""},
      {"ATE0\r", "AAT\r", "\r\nOK\r\n"},
      // A/ repeats the last command line at once.
      {"ATE0\rATS7=20\r", "A/", "\r\nOK\r\n"},
      {"ATE0\rATG\r", "a/", "\r\nERROR\r\n"},
      {"ATE0\r", "A/", "\r\nOK\r\n"},
      // Dial texts that find nothing: an unknown number, a malformed host.
      {"ATE0\r", "ATDT 555-1234\r", "\r\nNO DIALTONE\r\n"},
      {"ATE0\r", "ATDT host:99999\r", "\r\nNO DIALTONE\r\n"},
      {"ATE0\r", "ATD\r", "\r\nERROR\r\n"},
  };
  for (const Case& c : cases) {
    RecordingLink link;
    // A new modem for each row, so no setting carries over. It has an empty number lookup, so a
    // dialled number finds nothing.
    HayesModem modem(link, {}, "Test modem");
    HayesModem::Millis now = 0;
    auto type = [&](const std::string& text) {
      modem.FromTerminal(reinterpret_cast<const uint8_t*>(text.data()), text.size(), now);
      return modem.TakeOutput();
    };
    // Takes the setup's echo and results out of the way, so they don't mix with the answer
    // compared next.
    type(c.setup);
    EXPECT_EQ(type(c.line), c.answer) << "after \"" << c.setup << "\": " << c.line;
    // The dial lines in the table must fail before they reach the link.
    EXPECT_TRUE(link.dials.empty()) << c.line;
  }
}

TEST_F(HayesModemTest, ATooLongLineIsAnsweredError) {
  Type("ATE0\r");
  // The limit counts the characters after AT: kMaxLine of them still run, one more gives ERROR.
  // The refused line leaves nothing behind that would spoil the next one.
  EXPECT_EQ(Type("AT" + std::string(HayesModem::kMaxLine + 1, 'M') + "\r"), "\r\nERROR\r\n");
  EXPECT_EQ(Type("AT" + std::string(HayesModem::kMaxLine, 'M') + "\r"), "\r\nOK\r\n");
}

TEST_F(HayesModemTest, DialTextsReachTheLinkAsTargets) {
  book_["5551234"] = "bbs.example.org:2323";
  book_["42"] = "tcp:[::1]:8023";
  struct Case {
    const char* line;
    DialTarget target;
  };
  const Case cases[] = {
      {"ATDT bbs.example.org:23\r", {"bbs.example.org", 23, LinkProtocol::Telnet, ""}},
      {"ATDThost\r", {"host", 23, LinkProtocol::Telnet, ""}},
      {"ATDP 555-1234\r", {"bbs.example.org", 2323, LinkProtocol::Telnet, ""}},
      {"ATD(555) 12,34W\r", {"bbs.example.org", 2323, LinkProtocol::Telnet, ""}},
      {"ATDT42\r", {"::1", 8023, LinkProtocol::Tcp, ""}},
      {"ATDtcp:10.0.0.1:2000\r", {"10.0.0.1", 2000, LinkProtocol::Tcp, ""}},
      {"ATE0DT[::1]\r", {"::1", 23, LinkProtocol::Telnet, ""}},
      {"ATDT ssh:gast@host\r", {"host", 22, LinkProtocol::Ssh, "gast"}},
      {"ATDssh:[::1]:2222\r", {"::1", 2222, LinkProtocol::Ssh, ""}},
  };
  for (const Case& c : cases) {
    link_.dials.clear();
    // Back to the factory settings, because the row with E0 turns the echo off and each row
    // expects its line echoed. That row is itself echoed in full, as E0 takes effect when the line
    // runs, after its characters have come back.
    Type("ATZ\r");
    EXPECT_EQ(Type(c.line), c.line) << "a dial answers nothing at once but its echo";
    ASSERT_EQ(link_.dials.size(), 1u) << c.line;
    EXPECT_EQ(link_.dials[0], c.target) << c.line;
    EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::Dialling);
    // Any byte typed while dialling ends the dial, which brings the modem back to command mode for
    // the next row.
    Type("x");  // gives it up
  }
}

TEST_F(HayesModemTest, DialOutcomesAnswerTheirResults) {
  struct Case {
    DialOutcome outcome;
    const char* answer;
    HayesModem::Mode mode;
  };
  const Case cases[] = {
      {DialOutcome::Connected, "\r\nCONNECT 9600\r\n", HayesModem::Mode::Online},
      {DialOutcome::Refused, "\r\nBUSY\r\n", HayesModem::Mode::Command},
      {DialOutcome::NotFound, "\r\nNO DIALTONE\r\n", HayesModem::Mode::Command},
      {DialOutcome::TimedOut, "\r\nNO ANSWER\r\n", HayesModem::Mode::Command},
      {DialOutcome::Failed, "\r\nNO CARRIER\r\n", HayesModem::Mode::Command},
  };
  for (const Case& c : cases) {
    RecordingLink link;
    HayesModem modem(link, {}, "");
    modem.SetRate(9600);
    // Two command lines in one call: the modem runs the first at its carriage return and goes on
    // with the rest.
    const std::string dial = "ATE0\rATDT host\r";
    modem.FromTerminal(reinterpret_cast<const uint8_t*>(dial.data()), dial.size(), 0);
    modem.TakeOutput();
    modem.DialEnded(c.outcome, 0);
    EXPECT_EQ(modem.TakeOutput(), c.answer);
    EXPECT_EQ(modem.CurrentMode(), c.mode);
    EXPECT_EQ(modem.Carrier(), c.mode == HayesModem::Mode::Online);
    modem.DialEnded(DialOutcome::Connected, 0);  // a second report is not taken
    EXPECT_EQ(modem.TakeOutput(), "");
  }
}

TEST_F(HayesModemTest, NumericConnectCodesFollowTheRate) {
  struct Case {
    uint32_t rate;
    const char* answer;
  };
  // The code belongs to the rate, not to CONNECT as such. 600 has no code of its own here and is
  // answered with 1, like 300.
  for (const Case& c : {Case{300, "1\r"}, Case{1200, "5\r"}, Case{2400, "10\r"}, Case{9600, "12\r"},
                        Case{115200, "19\r"}, Case{600, "1\r"}}) {
    RecordingLink link;
    HayesModem modem(link, {}, "");
    modem.SetRate(c.rate);
    const std::string dial = "ATE0V0\rATDT host\r";
    modem.FromTerminal(reinterpret_cast<const uint8_t*>(dial.data()), dial.size(), 0);
    modem.TakeOutput();
    modem.DialEnded(DialOutcome::Connected, 0);
    EXPECT_EQ(modem.TakeOutput(), c.answer) << c.rate;
  }
}

TEST_F(HayesModemTest, AnyKeyOrDtrDropGivesUpADial) {
  Type("ATE0\r");
  Type("ATDT host\r");
  EXPECT_EQ(Type("q"), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(link_.stops, 1);
  EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::Command);
  // The link may have connected just before StopDial reached it. The modem has left its dialling
  // mode by then, so the late report must give neither an answer nor a carrier.
  modem_.DialEnded(DialOutcome::Connected, now_);  // a connect the link had already made
  EXPECT_EQ(modem_.TakeOutput(), "");
  EXPECT_FALSE(modem_.Carrier());

  Type("ATDT host\r");
  // Losing DTR ends the dial as a key does, with the same answer and another StopDial.
  modem_.SetDtr(false);
  EXPECT_EQ(modem_.TakeOutput(), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(link_.stops, 2);
  EXPECT_EQ(Type("AT\r"), "") << "no commands while the terminal is not ready";
  modem_.SetDtr(true);
  EXPECT_EQ(Type("AT\r"), "\r\nOK\r\n");
}

TEST_F(HayesModemTest, S7EndsADialWithNoAnswer) {
  Type("ATE0S7=5\r");
  Type("ATDT host\r");
  // S7 counts seconds from the start of the dial: 5 gives a deadline 5000 ms ahead. The two steps
  // below stop 1 ms before it and then exactly on it.
  ASSERT_EQ(modem_.NextDeadline(), now_ + 5000);
  EXPECT_EQ(Pass(4999), "");
  EXPECT_EQ(Pass(1), "\r\nNO ANSWER\r\n");
  EXPECT_EQ(link_.stops, 1);
  // With the dial over, no timer may remain that would wake the caller for nothing.
  EXPECT_EQ(modem_.NextDeadline(), std::nullopt);
}

// Once the host answered (an SSH login asks the user), S7 no longer ends the dial; the next
// dial has its S7 again.
TEST_F(HayesModemTest, AnAnsweredDialOutlivesS7) {
  Type("ATE0S7=5\r");
  Type("ATDT host\r");
  // Takes the deadline away but leaves the modem dialling; the result still has to come through
  // DialEnded.
  modem_.DialAnswered();
  EXPECT_EQ(modem_.NextDeadline(), std::nullopt);
  EXPECT_EQ(Pass(60000), "");
  modem_.DialEnded(DialOutcome::Failed, now_);
  EXPECT_EQ(modem_.TakeOutput(), "\r\nNO CARRIER\r\n");
  Type("ATDT host\r");
  EXPECT_EQ(modem_.NextDeadline(), now_ + 5000);
}

TEST_F(HayesModemTest, OnlineBytesPassAndCommandsDoNot) {
  Connect();
  EXPECT_EQ(Type("ATH\rhello\xFF"), "") << "online, nothing is echoed or answered";
  // The bytes go to the link unchanged, the command text and 0xFF included.
  EXPECT_EQ(link_.sent, "ATH\rhello\xFF");
  EXPECT_EQ(link_.hangUps, 0);
}

TEST_F(HayesModemTest, EscapeNeedsTheGuardTimeBeforeAndAfter) {
  Connect();
  EXPECT_EQ(Pass(1000), "");
  Type("+");
  Pass(100);
  Type("+");
  Pass(100);
  Type("+");
  EXPECT_EQ(link_.sent, "+++") << "the escape characters go to the remote side too";
  // The guard time after the escape starts at the third +, so the modem needs a Tick 1000 ms later
  // even if no more bytes come.
  EXPECT_EQ(modem_.NextDeadline(), now_ + 1000);
  EXPECT_EQ(Pass(999), "");
  EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::Online);
  EXPECT_EQ(Pass(1), "\r\nOK\r\n");
  EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::OnlineCommand);
  EXPECT_TRUE(modem_.Carrier()) << "the escape does not hang up";
  EXPECT_EQ(link_.hangUps, 0);

  // Goes back to the same connection and repeats the CONNECT line. The command itself stays local:
  // the link receives just the x typed afterwards.
  EXPECT_EQ(Type("ATO\r"), "\r\nCONNECT 2400\r\n");
  EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::Online);
  Type("x");
  EXPECT_EQ(link_.sent, "+++x");
}

TEST_F(HayesModemTest, EscapeOnlyWithItsGuardTimes) {
  struct Case {
    const char* what;
    const char* setup;                                              // typed before the dial
    std::vector<std::pair<HayesModem::Millis, std::string>> steps;  // wait, then type
    bool escapes;
  };
  // An escape needs the guard time of 1000 ms before the first character, less than that between
  // the three, and the guard time again after the last. Silence counts from the connect at 0, so a
  // + at 999 is too early. In "too slow between" the second + comes after 1000 ms and starts a new
  // count, which ends at two. In "a slow one starts afresh" the same happens, but two more follow
  // and complete the three.
  const Case cases[] = {
      {"the rule kept", "", {{1000, "+"}, {999, "+"}, {999, "+"}}, true},
      {"no silence before", "", {{999, "+"}, {100, "+"}, {100, "+"}}, false},
      {"typed with the data", "", {{2000, "a+++"}}, false},
      {"a byte after", "", {{2000, "+++"}, {500, "b"}}, false},
      {"a fourth one", "", {{2000, "+++"}, {500, "+"}}, false},
      {"too slow between", "", {{2000, "+"}, {1000, "+"}, {100, "+"}}, false},
      {"a slow one starts afresh", "", {{2000, "+"}, {1000, "+"}, {10, "+"}, {10, "+"}}, true},
      {"S2 changed: + is data", "ATS2=27\r", {{2000, "+++"}}, false},
      {"S2 changed: its character escapes", "ATS2=27\r", {{2000, "\x1b\x1b\x1b"}}, true},
  };
  for (const Case& c : cases) {
    RecordingLink link;
    HayesModem modem(link, {}, "");
    HayesModem::Millis now = 0;
    auto type = [&](const std::string& text) {
      modem.FromTerminal(reinterpret_cast<const uint8_t*>(text.data()), text.size(), now);
    };
    type(std::string("ATE0\r") + c.setup + "ATDT host\r");
    modem.DialEnded(DialOutcome::Connected, now);
    modem.TakeOutput();
    for (const auto& [wait, text] : c.steps) {
      now += wait;
      // The tick comes before the typing, so a guard time that has just run out is noticed before
      // the next byte can break the sequence.
      modem.Tick(now);
      type(text);
    }
    // Gives the last character its guard time, so a complete sequence has taken effect when the
    // mode is checked.
    now += 1000;
    modem.Tick(now);
    EXPECT_EQ(modem.CurrentMode(),
              c.escapes ? HayesModem::Mode::OnlineCommand : HayesModem::Mode::Online)
        << c.what;
    EXPECT_EQ(modem.TakeOutput(), c.escapes ? "\r\nOK\r\n" : "") << c.what;
  }
}

TEST_F(HayesModemTest, GuardTimeFollowsS12AndS2AboveAsciiTurnsEscapeOff) {
  // S12 counts fiftieths of a second: 5 times 20 ms gives 100 ms, and the default of 50 gives the
  // 1000 ms used in the other tests.
  Type("ATE0S12=5\r");  // a tenth of a second
  Type("ATDT host\r");
  modem_.DialEnded(DialOutcome::Connected, now_);
  modem_.TakeOutput();
  Pass(100);
  Type("+++");
  EXPECT_EQ(Pass(100), "\r\nOK\r\n");

  // The modem is still connected after the escape and would refuse a second dial, so it hangs up
  // first.
  Type("ATH\r");
  Type("ATS2=200\r");
  Type("ATDT host\r");
  modem_.DialEnded(DialOutcome::Connected, now_);
  modem_.TakeOutput();
  Pass(5000);
  // 0xC8 is 200, exactly the value in S2, and the silences are far longer than S12 asks for. The
  // modem must stay online all the same, because S2 is above 127.
  Type("\xC8\xC8\xC8");
  EXPECT_EQ(Pass(5000), "");
  EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::Online);
}

TEST_F(HayesModemTest, CommandModeWhileConnected) {
  Connect();
  Pass(1000);
  Type("+++");
  Pass(1000);
  EXPECT_EQ(Type("ATDT other\r"), "\r\nERROR\r\n") << "one connection at a time";
  EXPECT_EQ(Type("ATS0?\r"), "\r\n000\r\n\r\nOK\r\n");
  // Hanging up by command answers OK; NO CARRIER is kept for a connection lost in another way, and
  // for the ATO below, which has none to return to.
  EXPECT_EQ(Type("ATH\r"), "\r\nOK\r\n");
  EXPECT_EQ(link_.hangUps, 1);
  EXPECT_FALSE(modem_.Carrier());
  EXPECT_EQ(Type("ATO\r"), "\r\nNO CARRIER\r\n");
}

TEST_F(HayesModemTest, ResetHangsUp) {
  Connect();
  Pass(1000);
  Type("+++");
  Pass(1000);
  // Answered without echo, as E0 from Connect still holds while the line is typed; the next line
  // shows the reset.
  EXPECT_EQ(Type("ATZ\r"), "\r\nOK\r\n");
  EXPECT_EQ(link_.hangUps, 1);
  EXPECT_EQ(Type("AT\r"), "AT\r\r\nOK\r\n") << "echo is back on";
}

TEST_F(HayesModemTest, DtrDropHangsUpAndRemoteCloseSaysNoCarrier) {
  Connect();
  modem_.SetDtr(false);
  EXPECT_EQ(modem_.TakeOutput(), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(link_.hangUps, 1);
  EXPECT_FALSE(modem_.Carrier());
  // Needed before the second Connect, as commands are not taken while DTR is off.
  modem_.SetDtr(true);

  Connect();
  modem_.RemoteClosed();
  EXPECT_EQ(modem_.TakeOutput(), "\r\nNO CARRIER\r\n");
  EXPECT_EQ(modem_.CurrentMode(), HayesModem::Mode::Command);
  modem_.RemoteClosed();
  EXPECT_EQ(modem_.TakeOutput(), "") << "said once";
  // The missing echo shows that the loss of the connection keeps the settings, unlike ATZ.
  EXPECT_EQ(Type("AT\r"), "\r\nOK\r\n");
}

}  // namespace
}  // namespace korvane
