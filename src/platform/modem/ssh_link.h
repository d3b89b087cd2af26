// An SSH connection of the built-in modem once logged in: the session and its one channel, a
// shell on a pseudo-terminal. Everything here is non-blocking and is called from the modem's
// thread only (libssh is not for two threads at once); the modem's thread polls Fd() and calls
// Receive and Send as the socket and the queues allow. Bytes pass unchanged both ways.
//
// Destroying the link closes the channel, says goodbye to the host and closes the socket.
//
// libssh closes the socket it was given on some ways out and not on others, so the one who
// hands it over keeps a duplicate (`kept`) and ends the session with EndSshSession, which
// leaves neither descriptor open.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

struct ssh_session_struct;
struct ssh_channel_struct;

namespace korvane {

// Disconnects and frees the session, and closes its socket and the kept duplicate of it.
void EndSshSession(ssh_session_struct* session, int kept);

class SshLink {
 public:
  // Takes over a logged-in session, its open channel (whose pseudo-terminal was asked for with
  // the grid `columns` x `rows`) and the kept duplicate of its socket.
  SshLink(ssh_session_struct* session, ssh_channel_struct* channel, int kept, uint16_t columns,
          uint16_t rows);
  ~SshLink();
  SshLink(const SshLink&) = delete;
  SshLink& operator=(const SshLink&) = delete;

  // The socket, to poll on.
  int Fd() const;
  // Reads up to `n` bytes of what the host sent (from the socket and what libssh holds
  // already): the count, 0 when nothing waits, -1 once the host closed the channel or the
  // connection failed.
  ssize_t Receive(uint8_t* buf, size_t n);
  // True when libssh holds received bytes not yet taken, or has seen the channel end: the
  // socket will not say so.
  bool HasReceived();
  // Sends what the host's window takes now and libssh has no backlog for; the count taken, -1
  // when the connection failed.
  ssize_t Send(const uint8_t* bytes, size_t n);
  // True while libssh holds bytes the socket has not taken yet (poll for writing).
  bool WantsWrite();
  // Hands the socket what libssh holds, as far as it takes it now; false when it failed.
  bool Flush();
  // Tells the host the terminal's new grid, when it differs from the last one told.
  void Resize(uint16_t columns, uint16_t rows);

 private:
  ssh_session_struct* session_;
  ssh_channel_struct* channel_;
  int kept_;
  uint16_t columns_;
  uint16_t rows_;
};

}  // namespace korvane
