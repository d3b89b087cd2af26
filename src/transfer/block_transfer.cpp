#include "transfer/block_transfer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/comm.h"
#include "platform/posix_io.h"
#include "transfer/control_bytes.h"
#include "transfer/crc.h"
#include "transfer/io_result.h"
#include "transfer/port_io.h"

namespace korvane {
namespace {

// A block's body after SOH or STX: its number, the number's complement, the data bytes
// (128 or 1024), then the CRC (high byte first) or the one-byte checksum.
constexpr int kNumberOffset = 0;
constexpr int kComplementOffset = 1;
constexpr int kDataStart = 2;
constexpr int16_t kCrcBytes = 2;
constexpr int16_t kChecksumBytes = 1;

uint8_t Checksum(const uint8_t* data, int16_t size) {
  unsigned sum = 0;
  for (int i = 0; i < size; ++i) sum += data[i];
  return static_cast<uint8_t>(sum);
}

}  // namespace

std::unique_ptr<BlockTransfer> BlockTransfer::Create(bool send, uint8_t port, const char* fileName,
                                                     int16_t& ioResult) {
  ioResult = 0;
  const char* name = fileName ? fileName : "";
  if (send) {
    // Not blocking in the open: a FIFO would wait there for a writer forever.
    const int fd =
        RetryOnInterrupt([&] { return ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC); });
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      if (fd >= 0) ::close(fd);
      ioResult = Code(IoResult::FileNotOpen);
      return nullptr;
    }
    return std::make_unique<BlockTransfer>(Key(), send, port, fd, nullptr);
  }
  struct stat st;
  if (::stat(name, &st) == 0) {
    // A FIFO, a device or a folder is no file to receive into.
    if (!S_ISREG(st.st_mode)) {
      ioResult = Code(IoResult::AccessDenied);
      return nullptr;
    }
    auto replacement = std::make_unique<AtomicFile>(name);
    if (!replacement->Ok()) {
      ioResult = Code(CreateErrorResult(replacement->Error()));
      return nullptr;
    }
    return std::make_unique<BlockTransfer>(Key(), send, port, -1, std::move(replacement));
  }
  const int fd =
      RetryOnInterrupt([&] { return ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
  if (fd < 0) {
    ioResult = Code(CreateErrorResult(errno));
    return nullptr;
  }
  return std::make_unique<BlockTransfer>(Key(), send, port, fd, nullptr);
}

std::unique_ptr<BlockTransfer> BlockTransfer::CreateReceiver(uint8_t port,
                                                             std::unique_ptr<IncomingFile> file,
                                                             int64_t knownSize) {
  auto transfer = std::make_unique<BlockTransfer>(Key(), false, port, -1, nullptr);
  transfer->incoming_ = std::move(file);
  transfer->knownSize_ = knownSize;
  transfer->bytesWritten_ = transfer->incoming_->Length();
  return transfer;
}

BlockTransfer::BlockTransfer(Key, bool send, uint8_t port, int fd,
                             std::unique_ptr<AtomicFile> replacement)
    : sending_(send),
      frame_(std::make_unique<uint8_t[]>(kBufferCapacity + 1)),
      fd_(fd),
      replacement_(std::move(replacement)),
      source_(send ? std::make_unique<ReadAhead>(fd) : nullptr),
      port_(port) {
  frame_[0] = SOH;
}

BlockTransfer::~BlockTransfer() {
  Finish(false);
}

int16_t BlockTransfer::DataSize() const {
  return blockSize_;
}

void BlockTransfer::SetBlockSize(int16_t size) {
  blockSize_ = size;
  frame_[0] = size == kLargeBlock ? STX : SOH;
}

void BlockTransfer::ExpectBlock(uint8_t start) {
  SetBlockSize(start == STX ? kLargeBlock : kSmallBlock);
}

int16_t BlockTransfer::BufferSize() const {
  return static_cast<int16_t>(kDataStart + DataSize() + (crcMode_ ? kCrcBytes : kChecksumBytes));
}

uint32_t BlockTransfer::BlocksDone() const {
  return blockNumber_ - 1;
}

int BlockTransfer::ReadData(uint8_t* out, int16_t size) {
  if (stagedNext_ < stagedBytes_ || stagedError_ != 0) {
    const int n = std::min<int>(size, stagedBytes_ - stagedNext_);
    std::memcpy(out, staged_.get() + stagedNext_, static_cast<size_t>(n));
    stagedNext_ = static_cast<int16_t>(stagedNext_ + n);
    if (n == 0 && stagedError_ != 0) return -1;
    return n;
  }
  const IoTransfer read = source_->Read(out, static_cast<size_t>(size));
  if (read.error != 0) return -1;
  return static_cast<int>(read.bytes);
}

bool BlockTransfer::BuildBlock() {
  uint8_t* b = Buffer();
  b[kNumberOffset] = static_cast<uint8_t>(blockNumber_ & 0xFF);
  b[kComplementOffset] = static_cast<uint8_t>(255 - b[kNumberOffset]);
  int n = 0;
  if (largeBlocks_ && crcMode_ && stagedNext_ >= stagedBytes_ && stagedError_ == 0) {
    // A large block when the file fills one; else what it gave goes out in small blocks.
    const IoTransfer read = source_->Read(b + kDataStart, kLargeBlock);
    if (read.bytes == static_cast<size_t>(kLargeBlock) && read.error == 0) {
      SetBlockSize(kLargeBlock);
      n = kLargeBlock;
    } else {
      if (!staged_) staged_ = std::make_unique<uint8_t[]>(kLargeBlock);
      std::memcpy(staged_.get(), b + kDataStart, read.bytes);
      stagedBytes_ = static_cast<int16_t>(read.bytes);
      stagedNext_ = 0;
      stagedError_ = read.error;
      SetBlockSize(kSmallBlock);
      n = ReadData(b + kDataStart, kSmallBlock);
    }
  } else {
    SetBlockSize(kSmallBlock);
    n = ReadData(b + kDataStart, kSmallBlock);
  }
  if (n < 0) {
    ioError_ = Code(IoResult::DiskReadError);
    return false;
  }
  const int16_t size = DataSize();
  std::memset(b + kDataStart + n, PAD, static_cast<size_t>(size - n));
  const int check = kDataStart + size;
  if (crcMode_) {
    // The CRC of the data followed by two zero bytes, in the place of those bytes.
    b[check] = 0;
    b[check + 1] = 0;
    uint16_t c = UpdateCrc(0, b + kDataStart, static_cast<size_t>(size + kCrcBytes));
    b[check] = static_cast<uint8_t>(c >> 8);
    b[check + 1] = static_cast<uint8_t>(c & 0xFF);
  } else {
    b[check] = Checksum(b + kDataStart, size);
  }
  ++blockNumber_;
  bytesRead_ += n;
  return n > 0;
}

bool BlockTransfer::CheckBlock() {
  const uint8_t* b = Buffer();
  uint8_t expected = static_cast<uint8_t>(blockNumber_ & 0xFF);
  if (b[kNumberOffset] != expected || b[kComplementOffset] != static_cast<uint8_t>(255 - expected))
    return false;
  const int16_t size = DataSize();
  if (crcMode_) {
    // Over the data and its CRC the register comes out 0.
    if (UpdateCrc(0, b + kDataStart, static_cast<size_t>(size + kCrcBytes)) != 0) return false;
  } else {
    if (Checksum(b + kDataStart, size) != b[kDataStart + size]) return false;
  }
  ++blockNumber_;
  verifiedPending_ = true;
  return true;
}

bool BlockTransfer::WriteBlock() {
  verifiedPending_ = false;
  const uint8_t* data = Buffer() + kDataStart;
  const int16_t size = DataSize();
  IoTransfer written;
  if (incoming_) {
    if (incoming_->Write(data, static_cast<size_t>(size))) {
      written.bytes = static_cast<size_t>(size);
    } else {
      written.error = incoming_->Error();
    }
  } else if (replacement_) {
    if (replacement_->Write(data, static_cast<size_t>(size))) {
      written.bytes = static_cast<size_t>(size);
    } else {
      written.error = replacement_->Error();
    }
  } else {
    written = WriteFully(fd_, data, static_cast<size_t>(size));
  }
  bytesWritten_ += static_cast<int64_t>(written.bytes);
  if (written.error != 0) {
    ioError_ = Code(IoResult::DiskWriteError);
    // What did reach the file is kept; no cut applies to a block that was not written whole.
    trailingPad_ = 0;
    return false;
  }
  int16_t run = 0;
  while (run < size && data[size - 1 - run] == PAD) ++run;
  trailingPad_ = run;
  lastBlockSize_ = size;
  return true;
}

int16_t BlockTransfer::ReceiveBuffer(TransferLine& line) {
  return ReadBytes(line, Buffer(), BufferSize());
}

int16_t BlockTransfer::SendFrame() {
  return WriteComm(port_, frame_.get(), FrameSize());
}

int16_t BlockTransfer::Finish(bool succeeded) {
  if (!Open()) return 0;
  bool ok = true;
  if (incoming_) {
    // The size the sender told is exact; without it the padding goes as below.
    if (knownSize_ >= 0) {
      if (incoming_->Length() > knownSize_) ok = incoming_->Truncate(knownSize_);
    } else if (trailingPad_ > 0 && trailingPad_ < lastBlockSize_) {
      ok = incoming_->Truncate(bytesWritten_ - trailingPad_);
    }
    finalLength_ = incoming_->Length();
    ok = incoming_->Finish(succeeded && ok) == 0 && ok;
    incoming_.reset();
    if (ok) return 0;
    ioError_ = Code(IoResult::DiskWriteError);
    return ioError_;
  }
  // The padding of the last block goes, unless the block is padding throughout: then the
  // file may well end in those bytes and is kept whole.
  if (Receiving() && trailingPad_ > 0 && trailingPad_ < lastBlockSize_) {
    const int64_t length = bytesWritten_ - trailingPad_;
    ok = replacement_ ? replacement_->Truncate(static_cast<size_t>(length))
                      : ::ftruncate(fd_, length) == 0;
  }
  if (replacement_) {
    // The existing file is replaced only by a whole, good transfer.
    if (succeeded) {
      ok = replacement_->Commit() && ok;
    } else {
      replacement_->Discard();
    }
    replacement_.reset();
  } else {
    ok = ::close(fd_) == 0 && ok;
    fd_ = -1;
  }
  if (ok || sending_) return 0;
  ioError_ = Code(IoResult::DiskWriteError);
  return ioError_;
}

}  // namespace korvane
