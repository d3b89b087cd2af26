// The telnet codec: escaping both ways, the answers to the server's option requests, CR NUL,
// and what a hostile server can and cannot make it do.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/telnet_codec.h"

namespace korvane {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint8_t IAC = TelnetCodec::kIac, WILL = TelnetCodec::kWill,
                  WONT = TelnetCodec::kWont, DO = TelnetCodec::kDo, DONT = TelnetCodec::kDont,
                  SB = TelnetCodec::kSb, SE = TelnetCodec::kSe;
constexpr uint8_t BINARY = 0, ECHO = 1, SGA = 3, TTYPE = 24, NAWS = 31;

struct Received {
  Bytes data;
  Bytes reply;
};

Received Receive(TelnetCodec& codec, const Bytes& in) {
  Received r;
  codec.Receive(in.data(), in.size(), r.data, r.reply);
  return r;
}

Bytes Send(const TelnetCodec& codec, const Bytes& in) {
  Bytes out;
  codec.Send(in.data(), in.size(), out);
  return out;
}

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
  const Case cases[] = {
      // Acknowledgements of what we asked for are not answered again (no loop).
      {"our requests agreed", {IAC, DO, BINARY, IAC, WILL, BINARY, IAC, DO, SGA, IAC, WILL, SGA},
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
    codec.Start();
    Received r = Receive(codec, c.in);
    EXPECT_EQ(r.reply, c.reply) << c.what;
    EXPECT_TRUE(r.data.empty()) << c.what;
  }
}

TEST(TelnetCodecTest, BinaryBothWaysOnceAgreed) {
  TelnetCodec codec;
  codec.Start();
  EXPECT_FALSE(codec.SendingBinary());
  Receive(codec, {IAC, DO, BINARY, IAC, WILL, BINARY});
  EXPECT_TRUE(codec.SendingBinary());
  EXPECT_TRUE(codec.ReceivingBinary());
  // A server that takes an option back is answered once.
  EXPECT_EQ(Receive(codec, {IAC, DONT, BINARY}).reply, (Bytes{IAC, WONT, BINARY}));
  EXPECT_FALSE(codec.SendingBinary());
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
  EXPECT_EQ(Send(codec, {1, IAC, 2, IAC, IAC, '\r', 0}), (Bytes{1, IAC, IAC, 2, IAC, IAC, IAC, IAC, '\r', 0}));
  EXPECT_EQ(Receive(codec, {1, IAC, IAC, 2, '\r', 0, 3}).data, (Bytes{1, IAC, 2, '\r', 0, 3}))
      << "in binary mode CR NUL is data";
  // An escape cut between two reads is still one byte.
  EXPECT_EQ(Receive(codec, {7, IAC}).data, Bytes{7});
  EXPECT_EQ(Receive(codec, {IAC, 8}).data, (Bytes{IAC, 8}));
}

TEST(TelnetCodecTest, TextModeCarriageReturns) {
  TelnetCodec codec;  // nothing agreed: NVT text both ways
  EXPECT_EQ(Receive(codec, {'a', '\r', 0, 'b', '\r', '\n', 0}).data,
            (Bytes{'a', '\r', 'b', '\r', '\n', 0}));
  EXPECT_EQ(Receive(codec, {'\r'}).data, Bytes{'\r'});
  EXPECT_EQ(Receive(codec, {0, 'c'}).data, Bytes{'c'}) << "the NUL of a CR cut between reads";
  EXPECT_EQ(Send(codec, {'x', '\r', IAC}), (Bytes{'x', '\r', 0, IAC, IAC}));
}

TEST(TelnetCodecTest, SubNegotiationsAreSkippedWhateverTheirLength) {
  TelnetCodec codec;
  codec.Start();
  Bytes in{'a', IAC, SB, TTYPE, 1};
  in.insert(in.end(), 100000, 'x');
  in.insert(in.end(), {IAC, IAC, 'y', IAC, SE, 'b'});
  Received r = Receive(codec, in);
  EXPECT_EQ(r.data, (Bytes{'a', 'b'}));
  EXPECT_TRUE(r.reply.empty());
}

TEST(TelnetCodecTest, AnOptionStormGetsABoundedAnswer) {
  TelnetCodec codec;
  codec.Start();
  Bytes storm;
  for (int i = 0; i < 10000; ++i) {
    const uint8_t option = static_cast<uint8_t>(i % 256);
    storm.insert(storm.end(), {IAC, DO, option, IAC, WILL, option, IAC, DONT, option,
                               IAC, WONT, option});
  }
  Received r = Receive(codec, storm);
  // A refused option is refused at most kRefusalLimit times each way; the accepted ones are
  // answered once per change of state, which the storm itself has to pay for.
  EXPECT_LT(r.reply.size(), storm.size() / 10);
  EXPECT_TRUE(r.data.empty());
}

}  // namespace
}  // namespace korvane
