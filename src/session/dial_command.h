// The modem's dial command: the dial prefix, the number and a carriage return, written
// unconverted through the port writer. The manual dial and the dial of a directory entry (with
// its script) both send it this way.
#pragma once

#include <cstdint>
#include <string_view>

#include "session/port_writer.h"
#include "session/session_state.h"

namespace korvane {

inline void WriteDialCommand(PortWriter& port, std::string_view dialPrefix,
                             std::string_view number) {
  port.PortWrite(dialPrefix.data(), static_cast<int16_t>(dialPrefix.size()));
  port.PortWrite(number.data(), static_cast<int16_t>(number.size()));
  port.PortWrite(&SessionState::DialCommandEnd, 1);
}

}  // namespace korvane
