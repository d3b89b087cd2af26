// The AT interpreter fed what a script, a typed line or an upload in command mode gives it:
// any bytes, with the link's events between them. The link is a stand-in that only notes what
// it is asked: nothing is resolved or dialled. Checked beside the sanitizers: a dial is started
// only when none is under way, bytes go to the remote side only while connected, and the
// carrier follows the modes.
//
// Bytes go to the modem as the terminal wrote them, except 0xFF, which takes the next byte as
// an event (its low three bits; 0xFF 0xFF is the byte 0xFF itself):
//   0  time passes: (byte >> 3) * 50 ms           1  the dial ends: outcome (byte >> 3) % 5
//   2  the remote side closes                     3  DTR drops, 4  DTR rises
//   5  a new port rate                            6  the modem's output is taken
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/modem/hayes_modem.h"

namespace {

using korvane::DialOutcome;
using korvane::DialTarget;
using korvane::HayesModem;

constexpr uint8_t kEventMark = 0xFF;
constexpr HayesModem::Millis kTimeStep = 50;
constexpr uint32_t kRates[] = {300, 2400, 9600, 115200};

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

class StubLink final : public korvane::ModemLink {
 public:
  void StartDial(const DialTarget& target) override {
    Check(!dialling);
    Check(!connected);
    Check(!target.host.empty() && target.port != 0);
    dialling = true;
  }
  void StopDial() override { dialling = false; }
  void HangUp() override { connected = false; }
  void SendRemote(const uint8_t*, size_t n) override {
    Check(connected);
    Check(n > 0);
  }

  bool dialling = false;
  bool connected = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  StubLink link;
  // Every number of an even count of digits is in the book.
  HayesModem modem(
      link,
      [](const std::string& key) -> std::optional<std::string> {
        if (key.size() % 2 != 0) return std::nullopt;
        return "bbs.example.org:" + std::to_string(1 + key.size());
      },
      "Fuzz modem");
  HayesModem::Millis now = 1000;
  for (size_t i = 0; i < size; ++i) {
    uint8_t b = data[i];
    if (b == kEventMark && i + 1 < size && data[i + 1] != kEventMark) {
      const uint8_t event = data[++i];
      const uint8_t value = event >> 3;
      switch (event & 7) {
        case 0:
          now += value * kTimeStep;
          modem.Tick(now);
          break;
        case 1: {
          const auto outcome = static_cast<DialOutcome>(value % 5);
          const bool wasDialling = modem.CurrentMode() == HayesModem::Mode::Dialling;
          if (wasDialling) link.dialling = false;  // the link reports the end of its dial
          modem.DialEnded(outcome, now);
          if (wasDialling && outcome == DialOutcome::Connected) link.connected = true;
          break;
        }
        case 2:
          modem.RemoteClosed();
          link.connected = false;
          break;
        case 3:
          modem.SetDtr(false);
          break;
        case 4:
          modem.SetDtr(true);
          break;
        case 5:
          modem.SetRate(kRates[value % 4]);
          break;
        default:
          (void)modem.TakeOutput();
          break;
      }
    } else {
      if (b == kEventMark) ++i;  // the doubled mark is the byte itself
      modem.FromTerminal(&b, 1, now);
    }
    Check(modem.Carrier() == link.connected);
    Check((modem.CurrentMode() == HayesModem::Mode::Dialling) == link.dialling);
    if (const auto deadline = modem.NextDeadline()) Check(*deadline >= 0);
  }
  (void)modem.TakeOutput();
  return 0;
}
