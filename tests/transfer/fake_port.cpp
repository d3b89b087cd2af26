/*
 * Plays the far side of a serial line from memory: reads drain a queue, writes are kept call by
 * call, and a callback on each write can queue the reply that the next read delivers.
 */
#include "transfer/fake_port.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace korvane::testing {

Bytes FakePort::Written() const {
  Bytes all;
  for (const Bytes& c : chunks_) all.insert(all.end(), c.begin(), c.end());
  return all;
}

int FakePort::CountWritten(uint8_t b) const {
  Bytes all = Written();
  return static_cast<int>(std::count(all.begin(), all.end(), b));
}

int16_t FakePort::Read(uint8_t* buf, int16_t n) {
  if (failReads) return -1;
  int16_t k = 0;
  while (k < n && !incoming_.empty()) {
    buf[k++] = incoming_.front();
    incoming_.pop_front();
  }
  // Failed reads returned earlier, so they are not counted here.
  if (k == 0) ++emptyReads;
  return k;
}

int16_t FakePort::Write(const uint8_t* buf, int16_t n) {
  if (failWrites) return 0;
  chunks_.emplace_back(buf, buf + n);
  if (onWrite) onWrite(chunks_.back());
  return n;
}

AttachedFakePort::AttachedFakePort() {
  auto port = std::make_unique<FakePort>();
  // The comm table takes ownership, so this plain pointer is good only until CloseComm in the
  // destructor.
  port_ = port.get();
  int16_t id = AttachCommDevice(std::move(port));
  EXPECT_GE(id, 0);
  id_ = static_cast<uint8_t>(id);
}

AttachedFakePort::~AttachedFakePort() {
  CloseComm(id_);
}

}  // namespace korvane::testing
