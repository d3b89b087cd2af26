// A serial line made of two pseudo-terminals and a relay thread between their master sides:
// end A is the slave of the first, end B the slave of the second. Each end can be opened as a
// comm port (through OpenComm, as the program does) or handed to an lrzsz process as its
// terminal. The relay can damage the line: flip a bit, drop or repeat a byte, each at a set
// rate per byte, the same in both directions, from a fixed seed.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "support/comm_configuration_scope.h"

namespace korvane::testing {

struct LineNoise {
  double flip = 0;    // chance per byte that one of its bits is flipped
  double drop = 0;    // chance per byte that it is lost
  double repeat = 0;  // chance per byte that it arrives twice
  uint32_t seed = 1;
};

class LineLink {
 public:
  enum End { A = 0, B = 1 };

  explicit LineLink(LineNoise noise = {});  // throws std::runtime_error when no pty is there
  ~LineLink();
  LineLink(const LineLink&) = delete;
  LineLink& operator=(const LineLink&) = delete;

  // The slave device path of an end, and a descriptor on it the link keeps open for as long
  // as it lives (so the end stays usable after another user closes it).
  const std::string& Path(End end) const { return path_[end]; }
  int Terminal(End end) const { return slave_[end]; }

  // Opens an end with OpenComm ("COM1" for A, "COM2" for B, pointed at the end's path) with
  // the program's queue sizes; returns the port id or the negative error.
  int16_t OpenPort(End end);

  // Bytes the relay took from an end so far.
  uint64_t Carried(End from) const { return carried_[from].load(); }
  // Steady-clock nanoseconds of the first and the last byte the relay carried (0: none yet).
  int64_t FirstByteNanos() const { return first_.load(); }
  int64_t LastByteNanos() const { return last_.load(); }
  // The longest time between two bytes the relay carried, in nanoseconds: a pause in which
  // one side waited for the other to time out.
  int64_t LongestPauseNanos() const { return longestPause_.load(); }
  // CPU time the relay thread has used, in nanoseconds (for measurements that leave it out).
  int64_t RelayCpuNanos() const { return relayCpu_.load(); }
  // Bytes the relay changed, dropped or repeated so far.
  uint64_t Damage() const { return damage_.load(); }

 private:
  void Relay();

  CommConfigurationScope ports_;  // the ports stand for the two ends while the link lives
  int master_[2] = {-1, -1};
  int slave_[2] = {-1, -1};
  std::string path_[2];
  int stop_[2] = {-1, -1};
  LineNoise noise_;
  std::atomic<uint64_t> damage_{0};
  std::atomic<uint64_t> carried_[2] = {0, 0};
  std::atomic<int64_t> first_{0};
  std::atomic<int64_t> last_{0};
  std::atomic<int64_t> longestPause_{0};
  std::atomic<int64_t> relayCpu_{0};
  std::thread thread_;
};

}  // namespace korvane::testing
