// The sending side of a ZMODEM session (the part of "sz"): "rz" CR and ZRQINIT until the
// receiver's ZRINIT, then for each file a ZFILE offer with its name, length, date and mode, the
// data from the position the receiver's ZRPOS asks for as a stream of ZDATA subpackets, and
// ZEOF; at the end ZFIN and "OO". The stream asks for an acknowledgement (ZCRCQ) every
// ackInterval bytes and never runs more than `window` bytes ahead of the last one, so that a
// ZRPOS after damage costs at most a window's worth of data; a receiver with a buffer of its
// own size is waited for (ZCRCW) whenever it is full.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/zmodem_link.h"
#include "transfer/zmodem_session.h"

namespace korvane::zmodem {

class ZmodemSender {
 public:
  ZmodemSender(ZmodemLink& link, ZmodemOptions options, ZmodemProgressFn progress);

  // Sends the files (paths); each is offered under its last path component.
  ZmodemOutcome Run(const std::vector<std::string>& paths);

  // The files the receiver took whole, and those it skipped.
  int FilesSent() const { return sent_; }
  int FilesSkipped() const { return skipped_; }
  // The errno of the file operation that failed (FileError), else 0.
  int FileErrno() const { return fileErrno_; }

 private:
  enum class FileEnd : uint8_t { Sent, Skipped, Unreadable, Failed };

  bool AwaitReceiver(ZmodemOutcome& outcome);
  FileEnd SendOne(const std::string& path, uint32_t number, uint32_t filesLeft, uint64_t bytesLeft,
                  ZmodemOutcome& outcome);
  // Streams from `position` until ZEOF is answered; ZRPOS starts it again.
  FileEnd Stream(int fd, FileProgress& progress, uint64_t size, uint64_t position,
                 ZmodemOutcome& outcome);
  bool WriteBinaryHeader(const Header& header);
  bool ReplyCrc(int fd, uint64_t size, uint32_t length);
  ZmodemOutcome Fail(ZmodemOutcome outcome);

  ZmodemLink& link_;
  ZmodemOptions options_;
  ZmodemProgressFn progress_;
  Escaper escaper_;
  bool crc32_ = false;
  uint32_t receiverBuffer_ = 0;  // 0: the receiver takes a whole stream
  int sent_ = 0;
  int skipped_ = 0;
  int fileErrno_ = 0;
  std::vector<uint8_t> out_;
  std::vector<uint8_t> data_;
};

}  // namespace korvane::zmodem
