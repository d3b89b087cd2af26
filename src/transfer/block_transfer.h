// One file transfer in progress: the file being sent or received, the block body buffer, the
// block number and the check mode. SendFile and ReceiveFile drive it; TRANSFER creates one per
// call and finishes it at the end, which cuts the padding off the end of received data and
// closes the file.
//
// A file received over an existing one goes to a temporary file beside it, which takes the old
// file's place only when the transfer succeeded: a failed receive leaves the existing file as
// it was. Where there was no file, the received data is written under the name itself, so what
// a failed receive got stays on disk. Only regular files are sent or received into.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "transfer/read_ahead.h"
#include "transfer/transfer_line.h"

namespace korvane {

class BlockTransfer {
 public:
  // The largest body: number, complement, 128 data bytes and the CRC.
  static constexpr int16_t kBufferCapacity = 132;

  // Opens the file to send (send) or creates the file to receive. Returns no object when that
  // fails; ioResult is then the I/O result: 103 for a file to send (also one that is not a
  // regular file), the mapped host error for a file to receive (5, access denied, for a name
  // that is not a regular file). ioResult is 0 on success.
  static std::unique_ptr<BlockTransfer> Create(bool send, uint8_t port, const char* fileName,
                                               int16_t& ioResult);

  // Finishes an unfinished transfer as a failed one.
  virtual ~BlockTransfer();

  // Body bytes after SOH: DataSize + 4 with CRC, DataSize + 3 with the checksum.
  virtual int16_t BufferSize() const;
  virtual int16_t DataSize() const;
  // Receiver: true when the body in Buffer carries the expected block number, its complement
  // and a matching CRC or checksum; then the next block is expected.
  virtual bool CheckBlock();
  // Receiver: appends the 128 data bytes of Buffer to the file; true when all were written.
  virtual bool WriteBlock();
  // Sender: reads the next data from the file, pads it with 0x1A and frames it in Buffer; the
  // block number goes up. True when at least one data byte was read; on a read error it is
  // false and IoError() says so.
  virtual bool BuildBlock();
  // The number of blocks transferred so far.
  virtual uint32_t BlocksDone() const;

  // Reads BufferSize bytes from the line into Buffer; returns the count (negative after a port
  // error, short after a time-out or a stop).
  int16_t ReceiveBuffer(TransferLine& line);
  // The bytes of a whole block on the line: SOH and the body.
  int16_t FrameSize() const { return static_cast<int16_t>(BufferSize() + 1); }
  // Writes SOH and the BufferSize bytes of Buffer with one port write, so the block leaves in
  // one piece; returns the count accepted (FrameSize when all went).
  int16_t SendFrame();

  // Cuts the padding (after a receive) and closes the file, once; a received file takes the
  // place of an existing one only when `succeeded`. Returns 0, or the I/O result of a failed
  // cut, close or replacement.
  int16_t Finish(bool succeeded);

  // The I/O result of the last failed file operation of the transfer, 0 when none failed.
  int16_t IoError() const { return ioError_; }

  bool Sending() const { return sending_; }
  // The next block to build or to expect, from 1; its low byte goes on the wire.
  uint32_t BlockNumber() const { return blockNumber_; }
  void SetBlockNumber(uint32_t n) { blockNumber_ = n; }
  bool CrcMode() const { return crcMode_; }
  void SetCrcMode(bool crc) { crcMode_ = crc; }
  uint8_t Port() const { return port_; }
  uint8_t* Buffer() { return frame_.get() + 1; }
  const uint8_t* Buffer() const { return frame_.get() + 1; }

 private:
  struct Key {
    explicit Key() = default;
  };

 public:
  // Only Create makes objects (it holds the key). Either fd is the data file, or replacement
  // holds the received file that is to replace an existing one.
  BlockTransfer(Key, bool send, uint8_t port, int fd, std::unique_ptr<AtomicFile> replacement);

 private:
  bool Receiving() const { return !sending_; }
  bool Open() const { return fd_ >= 0 || replacement_ != nullptr; }

  bool sending_;
  uint32_t blockNumber_ = 1;
  std::unique_ptr<uint8_t[]> frame_;  // SOH, then the body that Buffer() points at
  int fd_;                            // the data file, -1 once closed or when it is a replacement
  std::unique_ptr<AtomicFile> replacement_;  // a received file that replaces an existing one
  std::unique_ptr<ReadAhead> source_;        // sender: the file's bytes, read in large pieces
  bool crcMode_ = true;                      // the handshake sets the real mode
  uint8_t port_;
  int16_t ioError_ = 0;
  int64_t bytesWritten_ = 0;  // receiver: the file's length so far
  int16_t trailingPad_ = -1;  // receiver: 0x1A bytes at the end of the last block, -1: none yet
};

}  // namespace korvane
