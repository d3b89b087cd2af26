// A comm device that does nothing: reads find no bytes, writes take everything, the state calls
// succeed and no input ever comes. Test devices derive from it and override only the calls
// whose behaviour they are about.
#pragma once

#include "platform/comm_device.h"

namespace korvane::testing {

class IdleCommDevice : public CommDevice {
 public:
  int16_t Read(uint8_t*, int16_t) override { return 0; }
  int16_t Write(const uint8_t*, int16_t n) override { return n; }
  int16_t TakeError(ComStat*) override { return 0; }
  int16_t GetState(DeviceBlock*) override { return 0; }
  int16_t SetState(const DeviceBlock&) override { return 0; }
  int32_t Escape(int16_t) override { return 0; }
  bool WaitForInput(int32_t) override { return false; }
};

}  // namespace korvane::testing
