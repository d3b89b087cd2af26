/*
 * Turns integer codes from the C interface into enums, giving nullopt for any code not listed.
 */
#include "transfer/protocol.h"

namespace korvane {

std::optional<Protocol> ProtocolFromCode(int32_t code) {
  switch (code) {
    case PAKETO_XMODEM:
    case PAKETO_XMODEM_1K:
    case PAKETO_YMODEM:
    case PAKETO_ZMODEM:
      // The enumerators are defined from these same constants, so the cast keeps the value.
      return static_cast<Protocol>(code);
    default:
      return std::nullopt;
  }
}

std::optional<ExistingFile> ExistingFileFromCode(int32_t code) {
  switch (code) {
    // Code 0 is valid here, while as a protocol it gives nullopt.
    case PAKETO_EXISTING_KEEP_BOTH:
    case PAKETO_EXISTING_OVERWRITE:
    case PAKETO_EXISTING_RESUME:
      return static_cast<ExistingFile>(code);
    default:
      return std::nullopt;
  }
}

}  // namespace korvane
