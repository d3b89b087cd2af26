// Telnet escaping, unescaping, option negotiation, the terminal's two options and the Synch.

#include "platform/modem/telnet_codec.h"

#include <algorithm>
#include <cctype>

namespace korvane {
namespace {
constexpr uint8_t kCr = '\r';
constexpr uint8_t kNul = 0;
constexpr unsigned kByteBits = 8;
constexpr uint16_t kLowByte = 0xFF;

void Put(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
  out.push_back(TelnetCodec::kIac);
  out.push_back(verb);
  out.push_back(option);
}

// A byte inside a sub-negotiation: 0xFF is doubled there as in data.
void PutSubByte(std::vector<uint8_t>& out, uint8_t b) {
  out.push_back(b);
  if (b == TelnetCodec::kIac) out.push_back(b);
}

void PutSize(std::vector<uint8_t>& out, uint16_t value) {
  PutSubByte(out, static_cast<uint8_t>(value >> kByteBits));
  PutSubByte(out, static_cast<uint8_t>(value & kLowByte));
}
}  // namespace

bool TelnetCodec::IsTerminalTypeName(std::string_view type) {
  if (type.empty() || type.size() > kMaxTypeLength) return false;
  return std::all_of(type.begin(), type.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '/' || c == '.' ||
           c == '+' || c == '_';
  });
}

bool TelnetCodec::WeAccept(uint8_t option) const {
  if (option == kWindowSize || option == kTerminalType) return !type_.empty();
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
  if (!type_.empty()) Offer(kWindowSize, out);
  started_ = true;
  return out;
}

void TelnetCodec::Offer(uint8_t option, std::vector<uint8_t>& reply) {
  if (us_[option] != State::No) return;
  us_[option] = State::WantYes;
  Put(reply, kWill, option);
}

void TelnetCodec::SetTerminal(std::string_view type, uint16_t columns, uint16_t rows,
                              std::vector<uint8_t>& reply) {
  if (!IsTerminalTypeName(type)) type = {};
  const bool wasKnown = !type_.empty();
  const bool sizeChanged = columns != columns_ || rows != rows_;
  type_.assign(type);
  columns_ = columns;
  rows_ = rows;
  if (type_.empty()) {
    // A terminal no longer known takes back what it had agreed to.
    for (uint8_t option : {kWindowSize, kTerminalType}) {
      if (us_[option] == State::Yes || us_[option] == State::WantYes) {
        us_[option] = State::WantNo;
        Put(reply, kWont, option);
      }
    }
    return;
  }
  if (SendsWindowSize() && (sizeChanged || !wasKnown)) SendWindowSize(reply);
  if (!wasKnown && started_) {
    Offer(kWindowSize, reply);
    Offer(kTerminalType, reply);
  }
}

void TelnetCodec::SendWindowSize(std::vector<uint8_t>& reply) const {
  reply.insert(reply.end(), {kIac, kSb, kWindowSize});
  PutSize(reply, columns_);
  PutSize(reply, rows_);
  reply.insert(reply.end(), {kIac, kSe});
}

void TelnetCodec::SendTerminalType(std::vector<uint8_t>& reply) {
  if (type_.empty() || typeAnswers_ >= kTypeAnswerLimit) return;
  ++typeAnswers_;
  reply.insert(reply.end(), {kIac, kSb, kTerminalType, kTypeIs});
  reply.insert(reply.end(), type_.begin(), type_.end());  // a checked name holds no 0xFF
  reply.insert(reply.end(), {kIac, kSe});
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
    case State::WantYes:
      state = State::Yes;
      break;
    case State::WantNo:
      state = State::No;
      break;
    case State::Yes:
      break;
  }
}

// A request to turn an option off (DONT or WONT): confirmed with `no` when it was on.
void TelnetCodec::Disable(State& state, uint8_t no, uint8_t option, std::vector<uint8_t>& reply) {
  if (state == State::Yes) Put(reply, no, option);
  state = State::No;
}

void TelnetCodec::Request(uint8_t verb, uint8_t option, std::vector<uint8_t>& reply) {
  switch (verb) {
    case kDo: {
      const bool wasOn = us_[option] == State::Yes;
      Enable(us_[option], WeAccept(option), kWill, kWont, option, reply);
      // The size follows the agreement at once (RFC 1073).
      if (option == kWindowSize && !wasOn && SendsWindowSize()) SendWindowSize(reply);
      break;
    }
    case kDont:
      Disable(us_[option], kWont, option, reply);
      break;
    case kWill:
      Enable(him_[option], WeAcceptFromServer(option), kDo, kDont, option, reply);
      break;
    case kWont:
      Disable(him_[option], kDont, option, reply);
      break;
    default:
      break;
  }
}

void TelnetCodec::TakeSubByte(uint8_t b) {
  if (subLength_ < subHead_.size()) subHead_[subLength_] = b;
  if (subLength_ < subHead_.size()) ++subLength_;
}

void TelnetCodec::EndSub(std::vector<uint8_t>& reply) {
  if (subLength_ == subHead_.size() && subHead_[0] == kTerminalType && subHead_[1] == kTypeSend &&
      us_[kTerminalType] == State::Yes)
    SendTerminalType(reply);
  subLength_ = 0;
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
        if (synch_) {  // flushed by the server: not data
          afterCr_ = false;
          break;
        }
        // NVT text: a carriage return the server follows with NUL is a bare carriage return.
        if (!(afterCr_ && b == kNul && !ReceivingBinary())) data.push_back(b);
        afterCr_ = b == kCr;
        break;
      case Parse::Iac:
        parse_ = Parse::Data;
        if (b == kIac) {
          if (!synch_) data.push_back(kIac);
          afterCr_ = false;
        } else if (b == kDo || b == kDont || b == kWill || b == kWont) {
          verb_ = b;
          parse_ = Parse::Verb;
        } else if (b == kSb) {
          subLength_ = 0;
          parse_ = Parse::Sub;
        } else if (b == kDataMark) {
          synch_ = false;
        }
        // Any other command (NOP, GA, AYT, ...) carries nothing for us.
        break;
      case Parse::Verb:
        Request(verb_, b, reply);
        parse_ = Parse::Data;
        break;
      case Parse::Sub:  // only its head is kept: the option and its first byte
        if (b == kIac)
          parse_ = Parse::SubIac;
        else
          TakeSubByte(b);
        break;
      case Parse::SubIac:
        if (b == kSe) {
          EndSub(reply);
          parse_ = Parse::Data;
        } else {
          if (b == kIac) TakeSubByte(b);
          parse_ = Parse::Sub;
        }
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
