// Placeholder until the termios device exists: every open fails.

#include "platform/serial_device.h"

#include "platform/comm_table.h"

namespace korvane {

std::string CommDevicePath(const std::string& name) { return name; }

std::unique_ptr<CommDevice> OpenSerialDevice(const std::string&, uint16_t, uint16_t,
                                             int16_t& error) {
  error = IE_OPEN;
  return nullptr;
}

}  // namespace korvane

extern "C" int16_t OpenComm(const char* name, uint16_t inQueue, uint16_t outQueue) {
  if (!name) return IE_BADID;
  std::string path = korvane::CommDevicePath(name);
  if (korvane::IsCommPathOpen(path)) return IE_OPEN;
  int16_t error = 0;
  auto device = korvane::OpenSerialDevice(path, inQueue, outQueue, error);
  if (!device) return error;
  return korvane::AttachCommDevice(std::move(device), path);
}
