// The telnet side of a connection (RFC 854): what goes to the server is escaped (0xFF doubled,
// a carriage return followed by NUL while our side is not binary), what comes from it is
// unescaped, its option requests are answered and its sub-negotiations skipped. We ask for
// BINARY both ways and SUPPRESS-GO-AHEAD, accept the server's ECHO and refuse every other
// option, so eight-bit data (an XMODEM transfer) passes unchanged once BINARY is agreed.
//
// The server is not trusted: a sub-negotiation is skipped without being kept, an answer is
// sent only when an option's state changes (RFC 1143), and the refusals of one option are
// limited, so an option storm cannot make us send without end. The codec keeps no buffer that
// grows with what it is sent.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace korvane {

class TelnetCodec {
 public:
  // The option codes the codec knows by name.
  static constexpr uint8_t kBinary = 0;
  static constexpr uint8_t kEcho = 1;
  static constexpr uint8_t kSuppressGoAhead = 3;

  // The commands.
  static constexpr uint8_t kIac = 255;
  static constexpr uint8_t kDont = 254;
  static constexpr uint8_t kDo = 253;
  static constexpr uint8_t kWont = 252;
  static constexpr uint8_t kWill = 251;
  static constexpr uint8_t kSb = 250;
  static constexpr uint8_t kSe = 240;

  // How often one option is refused before its further requests go unanswered.
  static constexpr int kRefusalLimit = 4;

  // Our requests at the start of the connection, for the server.
  std::vector<uint8_t> Start();

  // Takes n bytes from the server: the data among them is appended to `data`, our answers to
  // its requests to `reply` (for the server).
  void Receive(const uint8_t* in, size_t n, std::vector<uint8_t>& data,
               std::vector<uint8_t>& reply);

  // Appends the escaped form of n data bytes to `out`.
  void Send(const uint8_t* in, size_t n, std::vector<uint8_t>& out) const;

  // At most this many bytes come out of Send for one byte in.
  static constexpr size_t kMaxSendGrowth = 2;

  bool SendingBinary() const { return us_[kBinary] == State::Yes; }
  bool ReceivingBinary() const { return him_[kBinary] == State::Yes; }
  bool ServerEchoes() const { return him_[kEcho] == State::Yes; }

 private:
  enum class State : uint8_t { No, Yes, WantYes, WantNo };
  enum class Parse : uint8_t { Data, Iac, Verb, Sub, SubIac };

  void Request(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  void Enable(State& state, bool accept, uint8_t yes, uint8_t no, uint8_t option,
              std::vector<uint8_t>& reply);
  void Disable(State& state, uint8_t no, uint8_t option, std::vector<uint8_t>& reply);
  void Refuse(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply);
  static bool WeAccept(uint8_t option);
  static bool WeAcceptFromServer(uint8_t option);

  std::array<State, 256> us_{};   // options on our side (WILL/WONT)
  std::array<State, 256> him_{};  // options on the server's side (DO/DONT)
  std::array<uint8_t, 256> refusals_{};
  Parse parse_ = Parse::Data;
  uint8_t verb_ = 0;
  bool afterCr_ = false;  // the last data byte was a carriage return
};

}  // namespace korvane
