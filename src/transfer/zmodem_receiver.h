// The receiving side of a ZMODEM session (the part of "rz"): ZRINIT to the sender's ZRQINIT,
// each ZFILE offer answered with ZRPOS (where the data is to start: 0, or the length of a file
// to resume) or ZSKIP, the ZDATA subpackets written as they come and acknowledged where the
// sender asks (ZCRCQ, ZCRCW), ZEOF at the right position ending the file, ZFIN answered with
// ZFIN. A damaged subpacket or header is answered with one ZRPOS at the last good position;
// until the sender starts again there, the data that still comes is dropped.
//
// Files go only through the download folder (download_folder.h), which makes the sent names
// safe. With the setting "resume", a file there under the offered name is resumed when it is
// the start of the offer: shorter, and of the same date (a receive that was cut short leaves
// the sender's date on what it kept) or with the same CRC-32 as the sender's first bytes of
// the same length (ZCRC), or the sender asks for resume; a file as long as the offer and of
// its date is complete already and is skipped; any other is kept and the new one stored
// beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "transfer/download_folder.h"
#include "transfer/zmodem_file_info.h"
#include "transfer/zmodem_link.h"
#include "transfer/zmodem_session.h"

namespace korvane::zmodem {

class ZmodemReceiver {
 public:
  ZmodemReceiver(ZmodemLink& link, DownloadFolder& folder, ZmodemOptions options,
                 ZmodemProgressFn progress);

  ZmodemOutcome Run();

  // The names the complete files got in the folder, in order.
  const std::vector<std::string>& Received() const { return received_; }
  // The errno of the file operation that failed (FileError), else 0.
  int FileErrno() const { return fileErrno_; }

 private:
  enum class Step : uint8_t { Continue, End };

  void SendInit();
  void SendPosition(FrameType type, uint64_t position);
  ZmodemOutcome Fail(ZmodemOutcome outcome);
  // After a ZFILE header: reads its subpacket and receives the file. Step::End with the
  // outcome in `outcome` when the session ends.
  Step ReceiveOffer(uint8_t conversion, ZmodemOutcome& outcome);
  // How an offered file that exists in the folder is handled; nothing: skip it.
  std::optional<ExistingFile> Handling(const FileInfo& info, bool senderAsksResume);
  // True when the sender's first `length` bytes have the CRC-32 of the file there.
  bool SameStart(const std::string& name, int64_t length);
  Step ReceiveData(IncomingFile& file, FileProgress& progress, ZmodemOutcome& outcome);
  void EndSession();

  ZmodemLink& link_;
  DownloadFolder& folder_;
  ZmodemOptions options_;
  ZmodemProgressFn progress_;
  std::vector<std::string> received_;
  int fileErrno_ = 0;
};

}  // namespace korvane::zmodem
