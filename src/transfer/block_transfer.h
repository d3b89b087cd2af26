// One file transfer in progress: the file being sent or received, the block body buffer, the
// block number, the block size and the check mode. SendFile and ReceiveFile drive it; TRANSFER
// creates one per call and finishes it at the end, which cuts the padding off the end of received
// data and closes the file.
//
// A file received over an existing one goes to a temporary file beside it, which takes the old
// file's place only when the transfer succeeded: a failed receive leaves the existing file as
// it was. Where there was no file, the received data is written under the name itself, so what
// a failed receive got stays on disk. Only regular files are sent or received into.
//
// Blocks carry 128 data bytes after SOH or 1024 after STX. The receiver takes either, block by
// block, as the sender chose. A sender with large blocks (XMODEM-1K, only in CRC mode) sends
// 1024-byte blocks while at least 1024 bytes of the file are left, and the tail in 128-byte
// blocks, so the last block carries at most 127 bytes of padding.
//
// A transfer of PAKETO_RECEIVE writes into an IncomingFile of the download folder instead
// (download_folder.h), which Finish puts in place; when the sender told the file's size
// (YMODEM), the file is cut to exactly that size instead of cutting the padding.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/atomic_file.h"
#include "transfer/download_folder.h"
#include "transfer/read_ahead.h"
#include "transfer/transfer_line.h"

namespace korvane {

class BlockTransfer {
 public:
  // The data bytes of a block after SOH and after STX.
  static constexpr int16_t kSmallBlock = 128;
  static constexpr int16_t kLargeBlock = 1024;
  // The largest body: number, complement, 1024 data bytes and the CRC.
  static constexpr int16_t kBufferCapacity = kLargeBlock + 4;

  // Opens the file to send (send) or creates the file to receive. Returns no object when that
  // fails; ioResult is then the I/O result: 103 for a file to send (also one that is not a
  // regular file), the mapped host error for a file to receive (5, access denied, for a name
  // that is not a regular file). ioResult is 0 on success.
  static std::unique_ptr<BlockTransfer> Create(bool send, uint8_t port, const char* fileName,
                                               int16_t& ioResult);
  // A receiver that writes into `file`; `knownSize` (when not negative) is the size the sender
  // told, to which the file is cut at the end.
  static std::unique_ptr<BlockTransfer> CreateReceiver(uint8_t port,
                                                       std::unique_ptr<IncomingFile> file,
                                                       int64_t knownSize = -1);

  // Finishes an unfinished transfer as a failed one.
  virtual ~BlockTransfer();

  // Body bytes after SOH or STX: DataSize + 4 with CRC, DataSize + 3 with the checksum.
  virtual int16_t BufferSize() const;
  // The data bytes of the current block: 128 or 1024.
  virtual int16_t DataSize() const;
  // Receiver: the block that follows starts with `start` (SOH or STX), which sets its size.
  void ExpectBlock(uint8_t start);
  // Sender: 1024-byte blocks where the file has room for them (in CRC mode only).
  void SetLargeBlocks(bool large) { largeBlocks_ = large; }
  // Receiver: true when the body in Buffer carries the expected block number, its complement
  // and a matching CRC or checksum; then the next block is expected.
  virtual bool CheckBlock();
  // Receiver: appends the DataSize data bytes of Buffer to the file; true when all were written.
  virtual bool WriteBlock();
  // Sender: reads the next data from the file, pads it with 0x1A and frames it in Buffer; the
  // block number goes up. True when at least one data byte was read; on a read error it is
  // false and IoError() says so.
  virtual bool BuildBlock();
  // The number of blocks transferred so far.
  virtual uint32_t BlocksDone() const;
  // The file's bytes transferred so far: for the sender those of the blocks built so far, for
  // the receiver those of the blocks verified, padding included.
  int64_t BytesDone() const {
    return sending_ ? bytesRead_ : bytesWritten_ + (verifiedPending_ ? DataSize() : 0);
  }
  // Receiver: the file's length once Finish has cut it.
  int64_t FinalLength() const { return finalLength_; }
  // Receiver: the stored name of a file of the download folder ("" for TRANSFER's own).
  std::string StoredName() const { return incoming_ ? incoming_->Name() : std::string(); }

  // Reads BufferSize bytes from the line into Buffer; returns the count (negative after a port
  // error, short after a time-out or a stop).
  int16_t ReceiveBuffer(TransferLine& line);
  // The bytes of a whole block on the line: SOH or STX and the body.
  int16_t FrameSize() const { return static_cast<int16_t>(BufferSize() + 1); }
  // Writes SOH or STX and the BufferSize bytes of Buffer with one port write, so the block leaves
  // in one piece; returns the count accepted (FrameSize when all went).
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
  bool Open() const { return fd_ >= 0 || replacement_ != nullptr || incoming_ != nullptr; }
  // Sender: the next data of the file for a block of `size` bytes; the count, or -1 after a
  // read error.
  int ReadData(uint8_t* out, int16_t size);
  void SetBlockSize(int16_t size);

  bool sending_;
  uint32_t blockNumber_ = 1;
  std::unique_ptr<uint8_t[]> frame_;  // SOH, then the body that Buffer() points at
  int fd_;                            // the data file, -1 once closed or when it is a replacement
  std::unique_ptr<AtomicFile> replacement_;  // a received file that replaces an existing one
  std::unique_ptr<IncomingFile> incoming_;   // a file of the download folder
  int64_t knownSize_ = -1;                   // receiver: the size the sender told, -1: none
  std::unique_ptr<ReadAhead> source_;        // sender: the file's bytes, read in large pieces
  bool crcMode_ = true;                      // the handshake sets the real mode
  uint8_t port_;
  int16_t ioError_ = 0;
  int16_t blockSize_ = kSmallBlock;    // the data bytes of the current block
  bool largeBlocks_ = false;           // sender: XMODEM-1K
  std::unique_ptr<uint8_t[]> staged_;  // sender with large blocks: what the file gave for one
  int16_t stagedBytes_ = 0;            // large block but could not fill it, handed out in
  int16_t stagedNext_ = 0;             // small blocks
  int stagedError_ = 0;                // the read that staged them failed after them
  int64_t bytesRead_ = 0;              // sender: the file's bytes in the blocks built so far
  int64_t bytesWritten_ = 0;           // receiver: the file's length so far
  int16_t trailingPad_ = -1;  // receiver: 0x1A bytes at the end of the last block, -1: none yet
  int16_t lastBlockSize_ = kSmallBlock;  // receiver: the size of the last block written
  bool verifiedPending_ = false;         // receiver: a verified block waits for its write
  int64_t finalLength_ = 0;              // receiver: the length Finish left
};

}  // namespace korvane
