// A byte queue of fixed capacity: the receive and transmit queues of a serial port. Not
// synchronised; its owner guards it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace korvane {

class ByteQueue {
 public:
  explicit ByteQueue(size_t capacity) : buffer_(capacity) {}

  size_t Capacity() const { return buffer_.size(); }
  size_t Size() const { return size_; }
  size_t Room() const { return buffer_.size() - size_; }
  bool Empty() const { return size_ == 0; }

  // Appends as many of the n bytes as there is room for; returns that count.
  size_t Push(const uint8_t* data, size_t n) {
    n = std::min(n, Room());
    for (size_t done = 0; done < n;) {
      size_t tail = (head_ + size_) % buffer_.size();
      size_t chunk = std::min(n - done, buffer_.size() - tail);
      std::copy_n(data + done, chunk, buffer_.begin() + static_cast<std::ptrdiff_t>(tail));
      done += chunk;
      size_ += chunk;
    }
    return n;
  }

  // Takes up to n bytes from the front; returns the count.
  size_t Pop(uint8_t* out, size_t n) {
    n = std::min(n, size_);
    for (size_t done = 0; done < n;) {
      std::span<const uint8_t> front = Front();
      size_t chunk = std::min(n - done, front.size());
      std::copy_n(front.begin(), chunk, out + done);
      Drop(chunk);
      done += chunk;
    }
    return n;
  }

  // The bytes at the front that lie together in memory (all of them or the part before the
  // wrap), for handing to write().
  std::span<const uint8_t> Front() const {
    if (size_ == 0) return {};
    return {buffer_.data() + head_, std::min(size_, buffer_.size() - head_)};
  }

  // Removes n bytes (at most Size()) from the front.
  void Drop(size_t n) {
    n = std::min(n, size_);
    head_ = size_ == n ? 0 : (head_ + n) % buffer_.size();
    size_ -= n;
  }

 private:
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;
  size_t size_ = 0;
};

}  // namespace korvane
