// OpenComm: a port name is looked up in the driver's configuration, and the device it stands
// for (a serial device, or the built-in modem) is opened and entered into the table of ports.

#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>

#include "platform/comm.h"
#include "platform/comm_configuration.h"
#include "platform/comm_table.h"
#include "platform/modem/modem_device.h"
#include "platform/open_failure.h"
#include "platform/serial_device.h"

namespace korvane {
namespace {

// OpenComm's checks and its open run one at a time, so two opens of one device cannot both
// find it free.
std::mutex open_mutex;

// The path the table knows a device by: symbolic links resolved, so two names of one device
// count as one.
std::string TablePath(const std::string& path) {
  std::error_code ec;
  auto canonical = std::filesystem::canonical(path, ec);
  return ec ? path : canonical.string();
}

}  // namespace
}  // namespace korvane

extern "C" int16_t OpenComm(const char* name, uint16_t inQueue, uint16_t outQueue) {
  if (!name) name = "";
  const int index = korvane::CommPortIndex(name);
  if (index == 0) {
    korvane::RecordOpenFailure(std::string("\"") + name + "\"",
                               korvane::OpenFailureKind::UnknownName,
                               "unknown port name (COM1 or COM2)");
    return IE_BADID;
  }
  const korvane::CommConfiguration configuration = korvane::GetCommConfiguration();
  const std::string& path = configuration.devices[static_cast<size_t>(index - 1)];
  std::string label = std::string(name) + " (" + path + ")";
  std::lock_guard lock(korvane::open_mutex);
  // A tty is known by its real path; each COM name mapped to the built-in modem has a modem of
  // its own.
  const bool modem = korvane::IsModemDevicePath(path);
  std::string key = modem ? std::string(korvane::kModemDevicePath) + ":COM" + std::to_string(index)
                          : korvane::TablePath(path);
  if (korvane::IsCommPathOpen(key)) {
    korvane::RecordOpenFailure(label, korvane::OpenFailureKind::AlreadyOpen,
                               "already open in this program");
    return IE_OPEN;
  }
  if (inQueue == 0 || outQueue == 0) {
    korvane::RecordOpenFailure(label, korvane::OpenFailureKind::Other,
                               "a queue size of 0 was asked for");
    return IE_MEMORY;
  }
  int16_t error = 0;
  auto device = modem
                    ? korvane::OpenModemDevice(label, inQueue, outQueue, configuration.modem, error)
                    : korvane::OpenSerialDevice(label, path, inQueue, outQueue, error);
  if (!device) return error;
  int16_t id = korvane::AttachCommDevice(std::move(device), key);
  if (id < 0)
    korvane::RecordOpenFailure(label, korvane::OpenFailureKind::Other, "too many ports open");
  return id;
}
