// The one way to write to the serial port. The serial link implements it; everyone who sends
// (the received-character pipeline, the script runner, the modem commands) goes through it.
// While the session's PortFailed is set, an implementation writes nothing.
#pragma once

#include <cstdint>

namespace korvane {

class PortWriter {
 public:
  virtual ~PortWriter() = default;
  // Writes up to `count` bytes; returns the count the port took. Callers need not look at it.
  virtual int16_t PortWrite(const char* bytes, int16_t count) = 0;
  // True while the far end echoes what it is sent (a telnet host that offered ECHO): a typed
  // character then shows when its echo comes back, and the program's own echo keeps quiet.
  virtual bool RemoteEchoes() const { return false; }
};

}  // namespace korvane
