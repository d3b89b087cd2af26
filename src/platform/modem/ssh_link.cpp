// The logged-in SSH connection's bytes.

#include "platform/modem/ssh_link.h"

#include <libssh/libssh.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

namespace korvane {

void EndSshSession(ssh_session_struct* session, int kept) {
  const int fd = ssh_get_fd(session);
  ssh_disconnect(session);
  ssh_free(session);
  // libssh closes a socket it was given when the connection fails, but not when it ends in
  // order. The descriptor is closed here when it still is the kept one's socket; had libssh
  // closed it, its number may be another file's by now, which is never the same socket while
  // the kept copy holds that open.
  struct stat ours {};
  struct stat theirs {};
  if (fd >= 0 && ::fstat(kept, &ours) == 0 && ::fstat(fd, &theirs) == 0 &&
      ours.st_dev == theirs.st_dev && ours.st_ino == theirs.st_ino)
    ::close(fd);
  ::shutdown(kept, SHUT_RDWR);
  ::close(kept);
}

SshLink::SshLink(ssh_session_struct* session, ssh_channel_struct* channel, int kept,
                 uint16_t columns, uint16_t rows)
    : session_(session), channel_(channel), kept_(kept), columns_(columns), rows_(rows) {}

SshLink::~SshLink() {
  if (ssh_channel_is_open(channel_) != 0) ssh_channel_close(channel_);
  ssh_channel_free(channel_);
  EndSshSession(session_, kept_);
}

int SshLink::Fd() const {
  return ssh_get_fd(session_);
}

ssize_t SshLink::Receive(uint8_t* buf, size_t n) {
  const auto count =
      static_cast<uint32_t>(std::min<size_t>(n, std::numeric_limits<int32_t>::max()));
  int got = ssh_channel_read_nonblocking(channel_, buf, count, 0);
  // What a program writes to its standard error outside the terminal joins the stream.
  if (got == 0) got = ssh_channel_read_nonblocking(channel_, buf, count, 1);
  if (got > 0) return got;
  if (got == SSH_ERROR || got == SSH_EOF || ssh_channel_is_eof(channel_) != 0 ||
      ssh_channel_is_closed(channel_) != 0 || ssh_is_connected(session_) == 0)
    return -1;
  return 0;
}

bool SshLink::HasReceived() {
  // Bytes waiting, or the end (SSH_EOF) or a failure that Receive reports: libssh may have
  // taken them off the socket already. (SSH_READ_PENDING says only that the socket is read.)
  return ssh_channel_poll(channel_, 0) != 0 || ssh_channel_poll(channel_, 1) != 0;
}

ssize_t SshLink::Send(const uint8_t* bytes, size_t n) {
  if (WantsWrite() && !Flush()) return -1;
  if (WantsWrite()) return 0;
  const size_t window = ssh_channel_window_size(channel_);
  const auto count = static_cast<uint32_t>(std::min({n, window, size_t{32768}}));
  if (count == 0) return 0;
  const int sent = ssh_channel_write(channel_, bytes, count);
  if (sent < 0) return -1;
  return sent;
}

bool SshLink::WantsWrite() {
  return (ssh_get_poll_flags(session_) & SSH_WRITE_PENDING) != 0;
}

bool SshLink::Flush() {
  return ssh_blocking_flush(session_, 0) != SSH_ERROR;
}

void SshLink::Resize(uint16_t columns, uint16_t rows) {
  if (columns == 0 || rows == 0 || (columns == columns_ && rows == rows_)) return;
  if (ssh_channel_change_pty_size(channel_, columns, rows) == SSH_OK) {
    columns_ = columns;
    rows_ = rows;
  }
}

}  // namespace korvane
