// The receiving side of a ZMODEM session (the part of "rz"): ZRINIT to the sender's ZRQINIT,
// each ZFILE offer answered with ZRPOS (where the data is to start: 0, or the length of a file
// to resume) or ZSKIP, the ZDATA subpackets written as they come and acknowledged where the
// sender asks (ZCRCQ, ZCRCW), ZEOF at the right position ending the file, ZFIN answered with
// ZFIN. A damaged subpacket or header is answered with one ZRPOS at the last good position;
// until the sender starts again there, the data that still comes is dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/zmodem_link.h"
#include "transfer/zmodem_received_file.h"
#include "transfer/zmodem_session.h"

namespace korvane::zmodem {

// The name a file offered as `offered` gets in the receiver's folder: its last path component
// (after '/' or '\'); empty when that is unsafe (empty, "." or "..", a control byte, or a
// leading '-' or '.'), and the offer is then skipped.
std::string ReceivedName(const std::string& offered);

class ZmodemReceiver {
 public:
  ZmodemReceiver(ZmodemLink& link, std::string folder, ZmodemOptions options,
                 ZmodemProgressFn progress);

  ZmodemOutcome Run();

  // The names the complete files got in the folder, in order.
  const std::vector<std::string>& Received() const { return received_; }
  // The errno of the file operation that failed (FileError), else 0.
  int FileErrno() const { return fileErrno_; }

 private:
  enum class Step : uint8_t { Continue, End };

  void SendInit();
  bool SendPosition(FrameType type, uint64_t position);
  ZmodemOutcome Fail(ZmodemOutcome outcome);
  // After a ZFILE header: reads its subpacket and receives the file. Step::End with the
  // outcome in `outcome` when the session ends.
  Step ReceiveOffer(ZmodemOutcome& outcome);
  Step ReceiveData(ReceivedFile& file, const FileInfo& info, ZmodemOutcome& outcome);
  void EndSession();

  ZmodemLink& link_;
  std::string folder_;
  ZmodemOptions options_;
  ZmodemProgressFn progress_;
  int folderFd_ = -1;
  std::vector<std::string> received_;
  int fileErrno_ = 0;
};

}  // namespace korvane::zmodem
