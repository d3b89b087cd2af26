// The telnet codec: escaping both ways, the answers to the server's option requests, CR NUL,
// the terminal's options, the Synch, and what a hostile server can and cannot make it do.

#include "platform/modem/telnet_codec.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;
// Short names let the byte lists below read like the traffic on the line. The tests feed such
// lists to a codec of their own and compare the data and the reply that come out; what has been
// negotiated lives in the codec, so the order of the calls within a test matters.
constexpr uint8_t IAC = TelnetCodec::kIac, WILL = TelnetCodec::kWill, WONT = TelnetCodec::kWont,
                  DO = TelnetCodec::kDo, DONT = TelnetCodec::kDont, SB = TelnetCodec::kSb,
                  SE = TelnetCodec::kSe, DM = TelnetCodec::kDataMark;
// Telnet option codes: SGA is suppress go-ahead, TTYPE the terminal type, NAWS the window size.
constexpr uint8_t BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

// What one read yields: data is meant for the terminal, reply has to go back to the server.
struct Received {
  Bytes data;
  Bytes reply;
};

// The buffers start empty on each call, so the result belongs to this read alone. A sequence cut
// at the end of a read is remembered by the codec, not here.
Received Receive(TelnetCodec& codec, const Bytes& in) {
  Received r;
  codec.Receive(in.data(), in.size(), r.data, r.reply);
  return r;
}

// The codec is const: sending changes no negotiated state, but that state decides how a CR goes
// out.
Bytes Send(const TelnetCodec& codec, const Bytes& in) {
  Bytes out;
  codec.Send(in.data(), in.size(), out);
  return out;
}

// With no terminal set, only these two options are negotiated, each in both directions.
TEST(TelnetCodecTest, StartAsksForBinaryAndSuppressGoAhead) {
  TelnetCodec codec;
  EXPECT_EQ(codec.Start(),
            (Bytes{IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO, SGA}));
}

TEST(TelnetCodecTest, AnswersToTheServer) {
  struct Case {
    const char* what;
    Bytes in;
    Bytes reply;
  };
  // No terminal is set in these cases, which is why TTYPE and NAWS are refused here.
  const Case cases[] = {
      // Acknowledgements of what we asked for are not answered again (no loop).
      {"our requests agreed",
       {IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, SGA, IAC, WILL, SGA},
       {}},
      {"ECHO accepted", {IAC, WILL, ECHO}, {IAC, DO, ECHO}},
      {"ECHO asked of us", {IAC, DO, ECHO}, {IAC, WONT, ECHO}},
      {"terminal type refused", {IAC, DO, TTYPE}, {IAC, WONT, TTYPE}},
      {"window size refused", {IAC, DO, NAWS, IAC, WILL, NAWS}, {IAC, WONT, NAWS, IAC, DONT, NAWS}},
      {"option 255 refused", {IAC, WILL, 255}, {IAC, DONT, 255}},
      {"refusals of what is off are not answered", {IAC, WONT, TTYPE, IAC, DONT, NAWS}, {}},
      {"commands without options", {IAC, 241, IAC, 249, IAC, 246}, {}},
  };
  for (const Case& c : cases) {
    TelnetCodec codec;
    // Start leaves BINARY and SGA requested, so the server's DO and WILL for them count as
    // agreement and draw no reply.
    codec.Start();
    Received r = Receive(codec, c.in);
    EXPECT_EQ(r.reply, c.reply) << c.what;
    EXPECT_TRUE(r.data.empty()) << c.what;
  }
}

TEST(TelnetCodecTest, BinaryBothWaysOnceAgreed) {
  TelnetCodec codec;
  codec.Start();
  // Asking is not enough: binary sending begins with the server's DO, and its WILL covers the
  // other direction.
  EXPECT_FALSE(codec.SendingBinary());
  Receive(codec, {IAC, DO, BINARY, IAC, WILL, BINARY});
  EXPECT_TRUE(codec.SendingBinary());
  EXPECT_TRUE(codec.ReceivingBinary());
  // A server that takes an option back is answered once.
  EXPECT_EQ(Receive(codec, {IAC, DONT, BINARY}).reply, (Bytes{IAC, WONT, BINARY}));
  EXPECT_FALSE(codec.SendingBinary());
  // The option is off already, so a second DONT changes nothing and gets no reply. The DO after it
  // is a new request and is accepted with WILL.
  EXPECT_EQ(Receive(codec, {IAC, DONT, BINARY}).reply, Bytes{});
  EXPECT_EQ(Receive(codec, {IAC, DO, BINARY}).reply, (Bytes{IAC, WILL, BINARY}));
}

TEST(TelnetCodecTest, ServerEchoFollowsItsOffer) {
  TelnetCodec codec;
  codec.Start();
  Receive(codec, {IAC, WILL, ECHO});
  EXPECT_TRUE(codec.ServerEchoes());
  EXPECT_EQ(Receive(codec, {IAC, WONT, ECHO}).reply, (Bytes{IAC, DONT, ECHO}));
  EXPECT_FALSE(codec.ServerEchoes());
}

TEST(TelnetCodecTest, EscapingBothWays) {
  TelnetCodec codec;
  codec.Start();
  Receive(codec, {IAC, DO, BINARY, IAC, WILL, BINARY});
  // Seven bytes become ten: each of the three 0xFF is doubled, and CR NUL passes unchanged because
  // sending is binary.
  EXPECT_EQ(Send(codec, {1, IAC, 2, IAC, IAC, '\r', 0}),
            (Bytes{1, IAC, IAC, 2, IAC, IAC, IAC, IAC, '\r', 0}));
  EXPECT_EQ(Receive(codec, {1, IAC, IAC, 2, '\r', 0, 3}).data, (Bytes{1, IAC, 2, '\r', 0, 3}))
      << "in binary mode CR NUL is data";
  // An escape cut between two reads is still one byte.
  EXPECT_EQ(Receive(codec, {7, IAC}).data, Bytes{7});
  // The first IAC completes the one left over from the read before; together they give a single
  // 0xFF.
  EXPECT_EQ(Receive(codec, {IAC, 8}).data, (Bytes{IAC, 8}));
}

TEST(TelnetCodecTest, TextModeCarriageReturns) {
  TelnetCodec codec;  // nothing agreed: NVT text both ways
  // Only a NUL directly after a CR is dropped. The last one follows LF and stays.
  EXPECT_EQ(Receive(codec, {'a', '\r', 0, 'b', '\r', '\n', 0}).data,
            (Bytes{'a', '\r', 'b', '\r', '\n', 0}));
  // The CR is delivered at once, not held back until the next byte is known.
  EXPECT_EQ(Receive(codec, {'\r'}).data, Bytes{'\r'});
  EXPECT_EQ(Receive(codec, {0, 'c'}).data, Bytes{'c'}) << "the NUL of a CR cut between reads";
  // A CR not followed by LF gets a NUL after it in text mode, here ahead of the doubled 0xFF.
  EXPECT_EQ(Send(codec, {'x', '\r', IAC}), (Bytes{'x', '\r', 0, IAC, IAC}));
}

TEST(TelnetCodecTest, SubNegotiationsAreSkippedWhateverTheirLength) {
  TelnetCodec codec;
  codec.Start();
  Bytes in{'a', IAC, SB, TTYPE, 1};
  in.insert(in.end(), 100000, 'x');
  // The doubled IAC belongs to the contents and does not end the sub-negotiation; only IAC SE
  // does, so y is skipped and b is data.
  in.insert(in.end(), {IAC, IAC, 'y', IAC, SE, 'b'});
  Received r = Receive(codec, in);
  EXPECT_EQ(r.data, (Bytes{'a', 'b'}));
  EXPECT_TRUE(r.reply.empty());
}

TEST(TelnetCodecTest, AnOptionStormGetsABoundedAnswer) {
  TelnetCodec codec;
  codec.Start();
  Bytes storm;
  // 10000 rounds of 12 bytes make 120000 bytes, and each option comes up at least 39 times.
  // Refusing every DO and WILL would cost 6 bytes a round, half the storm; the check below allows
  // less than a tenth, 12000 bytes.
  for (int i = 0; i < 10000; ++i) {
    const uint8_t option = static_cast<uint8_t>(i % 256);
    storm.insert(storm.end(),
                 {IAC, DO, option, IAC, WILL, option, IAC, DONT, option, IAC, WONT, option});
  }
  Received r = Receive(codec, storm);
  // A refused option is refused at most kRefusalLimit times each way; the accepted ones are
  // answered once per change of state, which the storm itself has to pay for.
  EXPECT_LT(r.reply.size(), storm.size() / 10);
  EXPECT_TRUE(r.data.empty());
}

// The answer to a type request: 0 after TTYPE means "is", where the server's request has 1 for
// "send". The name goes in undoubled, so it must not contain 0xFF.
Bytes TypeIs(const std::string& name) {
  Bytes out{IAC, SB, TTYPE, 0};
  out.insert(out.end(), name.begin(), name.end());
  out.insert(out.end(), {IAC, SE});
  return out;
}

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(TelnetCodecTest, AKnownTerminalAnswersTypeAndWindowSize) {
  const Bytes kSend{IAC, SB, TTYPE, 1, IAC, SE};
  // Width, then height, each as two bytes with the high one first.
  const Bytes kSize80x25{IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE};
  struct Case {
    const char* what;
    Bytes in;
    Bytes reply;
  };
  const Case cases[] = {
      {"type agreed", {IAC, DO, TTYPE}, {IAC, WILL, TTYPE}},
      {"type asked for, again and again: the same name ends the list",
       Joined({{IAC, DO, TTYPE}, kSend, kSend}),
       Joined({{IAC, WILL, TTYPE}, TypeIs("ANSI"), TypeIs("ANSI")})},
      {"type asked for before it was agreed", kSend, {}},
      {"a sub-negotiation cut short is no request",
       {IAC, DO, TTYPE, IAC, SB, TTYPE, IAC, SE},
       {IAC, WILL, TTYPE}},
      // We offered NAWS at the start: the server's DO agrees, and the size follows at once.
      {"window size agreed", {IAC, DO, NAWS}, kSize80x25},
      {"window size taken back and asked again",
       {IAC, DO, NAWS, IAC, DONT, NAWS, IAC, DO, NAWS},
       Joined({kSize80x25, {IAC, WONT, NAWS, IAC, WILL, NAWS}, kSize80x25})},
  };
  for (const Case& c : cases) {
    TelnetCodec codec;
    Bytes ignored;
    // Setting the terminal before Start sends nothing itself but makes Start offer NAWS as well.
    // The type is not offered there; it waits for the server's DO.
    codec.SetTerminal("ANSI", 80, 25, ignored);
    EXPECT_TRUE(ignored.empty()) << "nothing to tell before the connection starts";
    EXPECT_EQ(codec.Start(), (Bytes{IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA, IAC, DO,
                                    SGA, IAC, WILL, NAWS}));
    EXPECT_EQ(Receive(codec, c.in).reply, c.reply) << c.what;
  }
}

TEST(TelnetCodecTest, TheWindowSizeIsSentAgainWhenItChanges) {
  TelnetCodec codec;
  Bytes reply;
  codec.SetTerminal("ANSI", 80, 25, reply);
  codec.Start();
  Receive(codec, {IAC, DO, NAWS});
  codec.SetTerminal("ANSI", 80, 25, reply);
  EXPECT_EQ(reply, Bytes{}) << "the same size is not sent twice";
  // The width 255 is sent as 0, 255 with the 255 doubled as an IAC; the height 300 is 1 * 256 +
  // 44.
  codec.SetTerminal("ANSI", 255, 300, reply);
  EXPECT_EQ(reply, (Bytes{IAC, SB, NAWS, 0, IAC, IAC, 1, 44, IAC, SE})) << "0xFF doubled";
  reply.clear();
  // The name changes too, yet only the size goes out: a type is sent only when the server asks for
  // it.
  codec.SetTerminal("DUMB", 80, 25, reply);
  EXPECT_EQ(reply, (Bytes{IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}));
  reply.clear();
  // The answer to this DONT lands in the helper's own buffer, so reply stays empty for the check
  // below.
  Receive(codec, {IAC, DONT, NAWS});
  codec.SetTerminal("DUMB", 100, 40, reply);
  EXPECT_EQ(reply, Bytes{}) << "not sent once the server has turned it off";
}

TEST(TelnetCodecTest, ATerminalMadeKnownDuringTheConnectionOffersItsOptions) {
  TelnetCodec codec;
  codec.Start();
  EXPECT_EQ(Receive(codec, {IAC, DO, TTYPE, IAC, DO, NAWS}).reply,
            (Bytes{IAC, WONT, TTYPE, IAC, WONT, NAWS}));
  Bytes reply;
  codec.SetTerminal("bad name!", 80, 25, reply);
  EXPECT_EQ(reply, Bytes{}) << "a name no terminal has counts as unknown";
  // The earlier refusals do not stand in the way: once a valid name is known, both options are
  // offered.
  codec.SetTerminal("DUMB", 80, 25, reply);
  EXPECT_EQ(reply, (Bytes{IAC, WILL, NAWS, IAC, WILL, TTYPE}));
  // Each DO answers our own offer, so no second WILL follows. The size goes out at once, the name
  // only after the request for it.
  EXPECT_EQ(Receive(codec, {IAC, DO, NAWS, IAC, DO, TTYPE, IAC, SB, TTYPE, 1, IAC, SE}).reply,
            Joined({{IAC, SB, NAWS, 0, 80, 0, 25, IAC, SE}, TypeIs("DUMB")}));
  reply.clear();
  codec.SetTerminal("", 80, 25, reply);
  EXPECT_EQ(reply, (Bytes{IAC, WONT, NAWS, IAC, WONT, TTYPE})) << "unknown again: taken back";
  // The server's DONT merely confirms what was taken back and gets no reply.
  EXPECT_EQ(Receive(codec, {IAC, DONT, NAWS, IAC, DONT, TTYPE}).reply, Bytes{});
}

TEST(TelnetCodecTest, TerminalTypeNames) {
  EXPECT_TRUE(TelnetCodec::IsTerminalTypeName("ANSI"));
  EXPECT_TRUE(TelnetCodec::IsTerminalTypeName("DEC-VT100"));
  // 40 characters is the longest name accepted.
  EXPECT_TRUE(TelnetCodec::IsTerminalTypeName(std::string(40, 'X')));
  EXPECT_FALSE(TelnetCodec::IsTerminalTypeName(std::string(41, 'X')));
  EXPECT_FALSE(TelnetCodec::IsTerminalTypeName(""));
  EXPECT_FALSE(TelnetCodec::IsTerminalTypeName("AN SI"));
  EXPECT_FALSE(TelnetCodec::IsTerminalTypeName("ANSI\xFF"));
}

TEST(TelnetCodecTest, ManyRequestsForTheTypeGetABoundedAnswer) {
  TelnetCodec codec;
  Bytes reply;
  codec.SetTerminal("ANSI", 80, 25, reply);
  codec.Start();
  Bytes storm{IAC, DO, TTYPE};
  for (int i = 0; i < 1000; ++i) storm.insert(storm.end(), {IAC, SB, TTYPE, 1, IAC, SE});
  const Received r = Receive(codec, storm);
  // 3 bytes accept the option, then come kTypeAnswerLimit answers of 10 bytes each for "ANSI";
  // further requests are passed over in silence.
  EXPECT_EQ(r.reply.size(), 3 + TelnetCodec::kTypeAnswerLimit * TypeIs("ANSI").size());
}

TEST(TelnetCodecTest, TheSynchDiscardsDataUntilTheDataMark) {
  TelnetCodec codec;
  codec.Start();
  // Outside a Synch the DM is a command that does nothing, and never data.
  EXPECT_EQ(Receive(codec, {'a', IAC, DM, 'b'}).data, (Bytes{'a', 'b'}));

  codec.BeginSynch();
  // Data (also an escaped 0xFF) goes; commands are still answered; the DM ends it, cut
  // between two reads or not.
  const Received before = Receive(codec, {'x', IAC, IAC, 'y', IAC, WILL, ECHO, 'z', IAC});
  EXPECT_EQ(before.data, Bytes{});
  EXPECT_EQ(before.reply, (Bytes{IAC, DO, ECHO}));
  EXPECT_TRUE(codec.InSynch());
  EXPECT_EQ(Receive(codec, {DM, 'c', IAC, IAC}).data, (Bytes{'c', IAC}));
  EXPECT_FALSE(codec.InSynch());

  // The reader went past the urgent mark without a DM: the discarding ends there.
  codec.BeginSynch();
  EXPECT_EQ(Receive(codec, {'q'}).data, Bytes{});
  // Without a DM the codec would go on discarding, so the caller has to end the Synch itself.
  codec.EndSynch();
  EXPECT_EQ(Receive(codec, {'r'}).data, Bytes{'r'});
}

}  // namespace
}  // namespace korvane
