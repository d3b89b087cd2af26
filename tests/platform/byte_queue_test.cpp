#include "platform/byte_queue.h"

#include <gtest/gtest.h>

#include <vector>

namespace korvane {
namespace {

// Bytes pushed and popped in uneven steps, so the ring wraps many times, come out in order and
// never beyond the capacity.
TEST(ByteQueue, KeepsOrderAcrossTheWrapAndRefusesWhatDoesNotFit) {
  ByteQueue queue(7);
  uint8_t next_in = 0, next_out = 0;
  for (int round = 0; round < 50; ++round) {
    std::vector<uint8_t> in;
    for (int i = 0; i <= round % 5; ++i) in.push_back(next_in++);
    size_t room = queue.Room();
    size_t taken = queue.Push(in.data(), in.size());
    EXPECT_EQ(taken, std::min(room, in.size()));
    next_in = static_cast<uint8_t>(next_in - (in.size() - taken));  // refused bytes come again
    EXPECT_LE(queue.Size(), queue.Capacity());

    uint8_t out[7];
    size_t n = queue.Pop(out, static_cast<size_t>(round % 3 + 1));
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(out[i], next_out++);
  }
  // Front and Drop hand out the same bytes, the part before the wrap first.
  while (!queue.Empty()) {
    auto front = queue.Front();
    ASSERT_FALSE(front.empty());
    for (uint8_t b : front) EXPECT_EQ(b, next_out++);
    queue.Drop(front.size());
  }
  EXPECT_EQ(next_out, next_in);
}

}  // namespace
}  // namespace korvane
