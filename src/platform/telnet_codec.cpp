// Telnet escaping, unescaping and option negotiation.

#include "platform/telnet_codec.h"

namespace korvane {
namespace {
constexpr uint8_t kCr = '\r';
constexpr uint8_t kNul = 0;

void Put(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
  out.push_back(TelnetCodec::kIac);
  out.push_back(verb);
  out.push_back(option);
}
}  // namespace

bool TelnetCodec::WeAccept(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead;
}

bool TelnetCodec::WeAcceptFromServer(uint8_t option) {
  return option == kBinary || option == kSuppressGoAhead || option == kEcho;
}

std::vector<uint8_t> TelnetCodec::Start() {
  std::vector<uint8_t> out;
  for (uint8_t option : {kBinary, kSuppressGoAhead}) {
    us_[option] = State::WantYes;
    Put(out, kWill, option);
    him_[option] = State::WantYes;
    Put(out, kDo, option);
  }
  return out;
}

void TelnetCodec::Refuse(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply) {
  if (refusals_[option] >= kRefusalLimit) return;
  ++refusals_[option];
  Put(reply, verb, option);
}

// A request to turn an option on (DO for one of ours, WILL for one of the server's): answered
// only when it changes the option's state, with `yes` when we accept it and `no` (within the
// refusal limit) when we do not.
void TelnetCodec::Enable(State& state, bool accept, uint8_t yes, uint8_t no, uint8_t option,
                         std::vector<uint8_t>& reply) {
  switch (state) {
    case State::No:
      if (accept) {
        state = State::Yes;
        Put(reply, yes, option);
      } else {
        Refuse(no, option, reply);
      }
      break;
    case State::WantYes: state = State::Yes; break;
    case State::WantNo: state = State::No; break;
    case State::Yes: break;
  }
}

// A request to turn an option off (DONT or WONT): confirmed with `no` when it was on.
void TelnetCodec::Disable(State& state, uint8_t no, uint8_t option, std::vector<uint8_t>& reply) {
  if (state == State::Yes) Put(reply, no, option);
  state = State::No;
}

void TelnetCodec::Request(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply) {
  switch (verb) {
    case kDo: Enable(us_[option], WeAccept(option), kWill, kWont, option, reply); break;
    case kDont: Disable(us_[option], kWont, option, reply); break;
    case kWill: Enable(him_[option], WeAcceptFromServer(option), kDo, kDont, option, reply); break;
    case kWont: Disable(him_[option], kDont, option, reply); break;
    default: break;
  }
}

void TelnetCodec::Receive(const uint8_t* in, size_t n, std::vector<uint8_t>& data,
                          std::vector<uint8_t>& reply) {
  for (size_t i = 0; i < n; ++i) {
    const uint8_t b = in[i];
    switch (parse_) {
      case Parse::Data:
        if (b == kIac) {
          parse_ = Parse::Iac;
          break;
        }
        // NVT text: a carriage return the server follows with NUL is a bare carriage return.
        if (!(afterCr_ && b == kNul && !ReceivingBinary())) data.push_back(b);
        afterCr_ = b == kCr;
        break;
      case Parse::Iac:
        parse_ = Parse::Data;
        if (b == kIac) {
          data.push_back(kIac);
          afterCr_ = false;
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          parse_ = Parse::Verb;
        } else if (b == kSb) {
          parse_ = Parse::Sub;
        }
        // Any other command (NOP, GA, AYT, DM, ...) carries nothing for us.
        break;
      case Parse::Verb:
        Request(verb_, b, reply);
        parse_ = Parse::Data;
        break;
      case Parse::Sub:  // skipped: we agreed to no option that has sub-negotiations
        if (b == kIac) parse_ = Parse::SubIac;
        break;
      case Parse::SubIac:
        parse_ = b == kSe ? Parse::Data : Parse::Sub;
        break;
    }
  }
}

void TelnetCodec::Send(const uint8_t* in, size_t n, std::vector<uint8_t>& out) const {
  const bool binary = SendingBinary();
  for (size_t i = 0; i < n; ++i) {
    out.push_back(in[i]);
    if (in[i] == kIac)
      out.push_back(kIac);
    else if (in[i] == kCr && !binary)
      out.push_back(kNul);
  }
}

}  // namespace korvane
