// ZMODEM behind PAKETO_SEND and PAKETO_RECEIVE (protocol_engine.h): the sender and the receiver
// of zmodem_sender.h and zmodem_receiver.h on the session's line, their outcomes as the
// library's result codes. A file longer than 4 GiB - 1 cannot be sent: the protocol's
// positions have 32 bits (PAKETO_INVALID_REQUEST before any byte moves).
#pragma once

#include <cstdint>
#include <memory>

#include "transfer/protocol_engine.h"
#include "transfer/zmodem_session.h"

namespace korvane {

std::unique_ptr<ProtocolEngine> MakeZmodemEngine();

namespace zmodem {

// The result code of an outcome; `fileErrno` is the errno of a FileError, `sending` says
// which side it was.
int16_t ResultCode(ZmodemOutcome outcome, int fileErrno, bool sending);

}  // namespace zmodem
}  // namespace korvane
