// XMODEM and XMODEM-1K behind PAKETO_SEND and PAKETO_RECEIVE: one file, with the engine of
// TRANSFER (send_file.h, receive_file.h). The sender of XMODEM-1K sends 1024-byte blocks in CRC
// mode (block_transfer.h); the receiver takes both block sizes either way. XMODEM carries no
// name, so the file received is stored under the caller's name in the download folder; it
// cannot resume, so "resume" keeps both files there.
#pragma once

#include <memory>

#include "transfer/protocol_engine.h"

namespace korvane {

std::unique_ptr<ProtocolEngine> MakeXmodemEngine(bool largeBlocks);

// The last path component of a path, as progress reports name the file being sent.
std::string FileNameOf(const std::string& path);

}  // namespace korvane
