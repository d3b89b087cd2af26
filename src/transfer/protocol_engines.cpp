// The one place that knows which engine runs which protocol (protocol_engine.h).

#include "transfer/protocol_engine.h"
#include "transfer/xmodem_engine.h"
#include "transfer/ymodem_engine.h"
#include "transfer/zmodem_engine.h"

namespace korvane {

std::unique_ptr<ProtocolEngine> MakeProtocolEngine(Protocol protocol) {
  switch (protocol) {
    case Protocol::Xmodem:
      return MakeXmodemEngine(false);
    case Protocol::Xmodem1k:
      return MakeXmodemEngine(true);
    case Protocol::Ymodem:
      return MakeYmodemEngine();
    case Protocol::Zmodem:
      return MakeZmodemEngine();
  }
  return nullptr;
}

}  // namespace korvane
