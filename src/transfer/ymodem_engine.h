// YMODEM batch behind PAKETO_SEND and PAKETO_RECEIVE: for each file, block 0 with its name,
// size and date, answered with ACK, then the file as XMODEM-1K (send_file.h, receive_file.h:
// the receiver's "C" after the ACK starts it, EOT ends it); after the last file an empty
// block 0 ends the batch. The receiver cuts each file to the size block 0 told, gives it the
// time block 0 told, and stores it under the safe form of its name (download_folder.h); it
// cannot resume, so "resume" keeps both files.
//
// Two CAN in a row where a block's start or an answer is awaited are the other side's cancel
// (264); a stop of the caller's sends five CAN (261).
#pragma once

#include <memory>

#include "transfer/protocol_engine.h"

namespace korvane {

std::unique_ptr<ProtocolEngine> MakeYmodemEngine();

}  // namespace korvane
