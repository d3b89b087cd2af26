// What stands behind one entry of the table of open ports. The serial device (termios, with a
// driver thread and the two queues) is one kind; tests attach scripted devices of their own,
// so everything above the comm functions runs unchanged against them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm.h"

namespace korvane {

class CommDevice {
 public:
  virtual ~CommDevice() = default;

  // Takes up to n queued bytes without waiting; returns the count, or a negative count for an
  // error during the read.
  virtual int16_t Read(uint8_t* buf, int16_t n) = 0;
  // Queues as many of the n bytes as there is room for; returns that count.
  virtual int16_t Write(const uint8_t* buf, int16_t n) = 0;
  // Returns and clears the error bits (CE_*); fills stat when it is not null.
  virtual int16_t TakeError(ComStat* stat) = 0;
  virtual int16_t GetState(DeviceBlock* dcb) = 0;
  // Applies the block; 0 or a negative IE_ code.
  virtual int16_t SetState(const DeviceBlock& dcb) = 0;
  virtual int32_t Escape(int16_t fn) = 0;
  // Fills status with the MS_* bits of the modem status lines; 0 or a negative IE_ code.
  virtual int16_t ModemStatus(uint16_t* status) {
    *status = 0;
    return 0;
  }
  // Whether the device has modem status lines that ModemStatus reads.
  virtual bool HasModemLines() { return false; }
  // Sets the rate in bits per second (checked to be 1 to COMM_RATE_MAX); 0 or a negative IE_
  // code. A device that takes only the rates its block's field holds refuses the others.
  virtual int16_t SetRate(uint32_t bitsPerSecond);
  // The rate in bits per second.
  virtual uint32_t Rate();
  // Holds the line in the break state (on) or lets it go; 0, or -1 when the device refuses.
  virtual int16_t SetBreak(bool /*on*/) { return 0; }
  // Fills state with the LS_* bits of the line (see GetCommLinkState); 0 or a negative IE_ code.
  virtual int16_t LinkState(uint16_t* state) {
    *state = 0;
    return 0;
  }
  // Takes the terminal the program shows (see SetCommTerminal; the name has been checked, ""
  // for none); 0 or a negative IE_ code. A device without a far end to tell ignores it.
  virtual int16_t SetTerminal(const std::string& /*type*/, uint16_t /*columns*/,
                              uint16_t /*rows*/) {
    return 0;
  }
  // Waits up to `microseconds` for input; true when bytes are queued.
  virtual bool WaitForInput(int32_t microseconds) = 0;
  // The file descriptor of the device, or -1 when it has none (a test device).
  virtual int NativeHandle() const { return -1; }
  // A descriptor that is readable while received bytes wait (see GetCommEventHandle), or -1.
  virtual int EventHandle() { return -1; }
  // Shuts the device down for CloseComm: threads waiting in it return at once, and the device
  // lets go of everything it holds outside the process before the call returns. Calls still
  // made on it afterwards find nothing to do. Runs once.
  virtual void Close() {}
};

// Enters a device into the table of open ports and returns its id (the smallest free one),
// or IE_OPEN when the table is full. CloseComm closes it, removes it and lets go of it.
int16_t AttachCommDevice(std::unique_ptr<CommDevice> device);

}  // namespace korvane
