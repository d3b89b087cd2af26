// The telnet side of a connection (RFC 854): what goes to the server is escaped (0xFF doubled,
// a carriage return followed by NUL while our side is not binary), what comes from it is
// unescaped, its option requests are answered and its sub-negotiations skipped. We ask for
// BINARY both ways and SUPPRESS-GO-AHEAD, accept the server's ECHO and refuse every other
// option, so eight-bit data (an XMODEM transfer) passes unchanged once BINARY is agreed.
//
// Once the terminal is known (SetTerminal), the codec also takes the two options a host asks
// of a terminal: NAWS (RFC 1073), answered with the grid's size and sent again whenever it
// changes, and TERMINAL-TYPE (RFC 1091), answered with the terminal's one type name, repeated
// for each SEND (a repeated name tells the server the list has ended). Until then both are
// refused, as a line that knows nothing of its terminal must.
//
// The Synch (RFC 854): the server marks an IAC DM as TCP urgent data after it flushed its
// output. The owner of the socket reads urgent data inline and calls BeginSynch when the
// system reports urgent data it has not read yet; from then on data is discarded (commands are
// still acted on) until the DM, and EndSynch ends the discarding when the reader has gone past
// the urgent mark without one. Only data still unread when the notice came is discarded: what
// was read before it is kept, so a host that flushes costs nothing but what it flushed itself.
// The DM itself is a command and never data; outside a Synch it does nothing.
//
// The server is not trusted: a sub-negotiation is skipped without being kept (only its first
// two bytes are looked at), an answer is sent only when an option's state changes (RFC 1143),
// the refusals of one option and the answers to TERMINAL-TYPE are limited, so an option storm
// cannot make us send without end. The codec keeps no buffer that grows with what it is sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane {

class TelnetCodec {
 public:
  // The option codes the codec knows by name.
  static constexpr uint8_t kBinary = 0;
  static constexpr uint8_t kEcho = 1;
  static constexpr uint8_t kSuppressGoAhead = 3;
  static constexpr uint8_t kTerminalType = 24;
  static constexpr uint8_t kWindowSize = 31;

  // The commands.
  static constexpr uint8_t kIac = 255;
  static constexpr uint8_t kDont = 254;
  static constexpr uint8_t kDo = 253;
  static constexpr uint8_t kWont = 252;
  static constexpr uint8_t kWill = 251;
  static constexpr uint8_t kSb = 250;
  static constexpr uint8_t kDataMark = 242;
  static constexpr uint8_t kSe = 240;

  // TERMINAL-TYPE's sub-negotiation commands.
  static constexpr uint8_t kTypeIs = 0;
  static constexpr uint8_t kTypeSend = 1;

  // How often one option is refused before its further requests go unanswered.
  static constexpr int kRefusalLimit = 4;
  // How many SEND requests of TERMINAL-TYPE are answered on one connection.
  static constexpr int kTypeAnswerLimit = 8;
  // The longest terminal type name (RFC 1091).
  static constexpr size_t kMaxTypeLength = 40;

  // True for a name SetTerminal takes: 1 to 40 of the characters RFC 1091 names are made of
  // (letters, digits, "-", "/", ".", "+", "_").
  static bool IsTerminalTypeName(std::string_view type);

  // Our requests at the start of the connection, for the server: BINARY and SGA both ways,
  // and WILL NAWS once the terminal is known.
  std::vector<uint8_t> Start();

  // The terminal the connection serves: its type name (empty: unknown, both options are
  // refused) and its grid. Whatever this changes that the server has agreed to is appended to
  // `reply`: the new size while NAWS is on, and WILL NAWS / WILL TERMINAL-TYPE when the
  // terminal becomes known on a connection that is running. A name SetTerminal does not take
  // counts as unknown.
  void SetTerminal(std::string_view type, uint16_t columns, uint16_t rows,
                   std::vector<uint8_t>& reply);

  // Takes n bytes from the server: the data among them is appended to `data`, our answers to
  // its requests to `reply` (for the server).
  void Receive(const uint8_t* in, size_t n, std::vector<uint8_t>& data,
               std::vector<uint8_t>& reply);

  // Appends the escaped form of n data bytes to `out`.
  void Send(const uint8_t* in, size_t n, std::vector<uint8_t>& out) const;

  // At most this many bytes come out of Send for one byte in.
  static constexpr size_t kMaxSendGrowth = 2;

  // The Synch, as described above.
  void BeginSynch() { synch_ = true; }
  void EndSynch() { synch_ = false; }
  bool InSynch() const { return synch_; }

  bool SendingBinary() const { return us_[kBinary] == State::Yes; }
  bool ReceivingBinary() const { return him_[kBinary] == State::Yes; }
  bool ServerEchoes() const { return him_[kEcho] == State::Yes; }
  bool SendsWindowSize() const { return us_[kWindowSize] == State::Yes; }

 private:
  enum class State : uint8_t { No, Yes, WantYes, WantNo };
  enum class Parse : uint8_t { Data, Iac, Verb, Sub, SubIac };

  void Request(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  void Enable(State& state, bool accept, uint8_t yes, uint8_t no, uint8_t option,
              std::vector<uint8_t>& reply);
  void Disable(State& state, uint8_t no, uint8_t option, std::vector<uint8_t>& reply);
  void Refuse(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  void Offer(uint8_t option, std::vector<uint8_t>& reply);
  void TakeSubByte(uint8_t b);
  void EndSub(std::vector<uint8_t>& reply);
  void SendWindowSize(std::vector<uint8_t>& reply) const;
  void SendTerminalType(std::vector<uint8_t>& reply);
  bool WeAccept(uint8_t option) const;
  static bool WeAcceptFromServer(uint8_t option);

  std::array<State, 256> us_{};   // options on our side (WILL/WONT)
  std::array<State, 256> him_{};  // options on the server's side (DO/DONT)
  std::array<uint8_t, 256> refusals_{};
  Parse parse_ = Parse::Data;
  uint8_t verb_ = 0;
  bool afterCr_ = false;  // the last data byte was a carriage return
  bool synch_ = false;    // data is discarded until the next DM
  bool started_ = false;  // Start has run: the connection is up
  // The sub-negotiation under way: how many of its bytes came, and the first two.
  size_t subLength_ = 0;
  std::array<uint8_t, 2> subHead_{};
  std::string type_;  // empty while the terminal is unknown
  uint16_t columns_ = 0;
  uint16_t rows_ = 0;
  int typeAnswers_ = 0;
};

}  // namespace korvane
