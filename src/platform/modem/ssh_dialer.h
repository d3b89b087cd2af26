// Logging in to a host over SSH on a connected socket, on the modem's own thread: the key
// exchange, the host key checked against the program's known-hosts file (host_key_check.h),
// the login (the SSH agent, then the key file of the settings with its passphrase asked, then
// the host's own questions or a password, asked with the input hidden, at most three tries),
// and a shell on a pseudo-terminal of the terminal's type and grid.
//
// Every wait on the host watches the wake-up descriptor and asks `stillWanted` again (at least
// every 100 ms), so a hang-up ends the dial at once; a question to the user is given it too.
// Until the host has answered (the key exchange done) the modem's own S7 wait runs; then
// `answered` is called, and from then on the user's think time does not count, but a host that
// stays silent for the whole `limit` on any one step ends the dial.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/modem/dial_string.h"
#include "platform/modem/hayes_modem.h"
#include "platform/modem/modem_options.h"
#include "platform/modem/ssh_link.h"

namespace korvane {

// The terminal the pseudo-terminal is asked for with (type "" for "dumb", a grid of 0 for
// 80 x 24).
struct SshTerminal {
  std::string type;
  uint16_t columns = 0;
  uint16_t rows = 0;
};

struct SshDialResult {
  // Connected (with the link), Failed (refused, no login, no shell: NO CARRIER) or TimedOut.
  DialOutcome outcome = DialOutcome::Failed;
  std::unique_ptr<SshLink> link;
};

// Logs in on `socket` (connected, non-blocking; taken over and closed unless it goes into the
// link). `limit` is the longest wait on any one step after the host answered.
SshDialResult DialSsh(int socket, const DialTarget& target, const SshSettings& settings,
                      const SshTerminal& terminal, std::chrono::milliseconds limit, int wake,
                      const std::function<bool()>& stillWanted,
                      const std::function<void()>& answered);

}  // namespace korvane
