#include "transfer/read_ahead.h"

#include <algorithm>

namespace korvane {

IoTransfer ReadAhead::Read(uint8_t* out, size_t count) {
  IoTransfer done;
  while (done.bytes < count) {
    if (next_ == end_) {
      // What the last read brought is used up: report where it stopped, or read on.
      if (error_ != 0) {
        done.error = error_;
        error_ = 0;
        return done;
      }
      if (atEnd_) {
        atEnd_ = false;
        return done;
      }
      const IoTransfer read = ReadFully(fd_, buffer_.data(), buffer_.size());
      next_ = 0;
      end_ = read.bytes;
      error_ = read.error;
      atEnd_ = read.error == 0 && read.bytes < buffer_.size();
      continue;
    }
    const size_t n = std::min(count - done.bytes, end_ - next_);
    std::copy_n(buffer_.data() + next_, n, out + done.bytes);
    next_ += n;
    done.bytes += n;
  }
  return done;
}

}  // namespace korvane
