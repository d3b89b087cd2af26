// The comm functions: each looks its port up in the table and hands the call to the device.

#include "platform/comm.h"

#include <unistd.h>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/comm_table.h"
#include "platform/line_rate.h"
#include "platform/modem/telnet_codec.h"

namespace korvane {
namespace {

// Forwards each comm call to the device behind a small integer id. AttachCommDevice puts a device
// in the first free slot; calls that go through Find take a shared reference under the table's
// lock and release the lock before using the device, so a slow device holds up no other port.
// CloseComm marks the entry, shuts the device down unlocked, then frees the slot.
// CloseCommAtSignal bypasses the table and works from a parallel array of atomic descriptors.
struct Entry {
  std::shared_ptr<CommDevice> device;
  std::string path;
  // CloseComm is shutting the device down: the id is no longer found, but neither it nor the
  // path can be taken again until the device has let go of everything.
  bool closing = false;
};

// Guards the entries of table. signal_fds is atomic instead, because a signal handler must not
// wait for a mutex its own thread may hold.
std::mutex table_mutex;
std::array<Entry, kMaxCommPorts> table;
// The descriptors of the open devices, readable without the lock from a signal handler.
// Each holds the descriptor plus one, so that the zero-initialised array means "none".
std::array<std::atomic<int>, kMaxCommPorts> signal_fds{};

// The returned copy of the pointer keeps the device alive for the caller even if CloseComm empties
// the entry meanwhile. Null stands for an id outside 0 to 15, a free slot or a port being closed.
std::shared_ptr<CommDevice> Find(int16_t id) {
  if (id < 0 || id >= kMaxCommPorts) return nullptr;
  std::lock_guard lock(table_mutex);
  const Entry& entry = table[static_cast<size_t>(id)];
  return entry.closing ? nullptr : entry.device;
}

}  // namespace

// Default that goes through the device's block: it reads the state, replaces BaudRate alone and
// writes it back, so the other settings stay. A rate the field cannot hold is refused before the
// device is touched.
int16_t CommDevice::SetRate(uint32_t bitsPerSecond) {
  const uint16_t field = RateField(bitsPerSecond);
  if (field == DCB_RATE_OTHER) return IE_BAUDRATE;
  DeviceBlock block{};
  if (int16_t error = GetState(&block); error != 0) return error;
  block.BaudRate = field;
  return SetState(block);
}

uint32_t CommDevice::Rate() {
  DeviceBlock block{};
  return GetState(&block) == 0 ? BitsPerSecond(block.BaudRate) : 0;
}

int16_t AttachCommDevice(std::unique_ptr<CommDevice> device, std::string path) {
  std::lock_guard lock(table_mutex);
  for (size_t i = 0; i < table.size(); ++i) {
    if (!table[i].device) {
      // Must come before the move below, which empties device. A device without a descriptor
      // reports -1, stored as 0, the mark for none.
      signal_fds[i].store(device->NativeHandle() + 1);
      table[i].device = std::move(device);
      table[i].path = std::move(path);
      return static_cast<int16_t>(i);
    }
  }
  return IE_OPEN;
}

int16_t AttachCommDevice(std::unique_ptr<CommDevice> device) {
  return AttachCommDevice(std::move(device), std::string());
}

// A closing port still counts as open, since its entry keeps device and path until Close has
// returned. An empty path matches nothing.
bool IsCommPathOpen(const std::string& path) {
  std::lock_guard lock(table_mutex);
  for (const Entry& e : table)
    if (e.device && !path.empty() && e.path == path) return true;
  return false;
}

}  // namespace korvane

using korvane::Find;

extern "C" {

int16_t CloseComm(int16_t id) {
  if (id < 0 || id >= korvane::kMaxCommPorts) return IE_BADID;
  const auto index = static_cast<size_t>(id);
  std::shared_ptr<korvane::CommDevice> device;
  {
    std::lock_guard lock(korvane::table_mutex);
    auto& entry = korvane::table[index];
    if (!entry.device || entry.closing) return IE_BADID;
    // From here Find returns null and a second CloseComm gets IE_BADID, so Close runs once per
    // attached device.
    entry.closing = true;
    device = entry.device;
    // Withdrawn before the device closes its descriptor, so that a later signal does not close a
    // number the system has since given to something else.
    korvane::signal_fds[index].store(0);
  }
  // Outside the table's lock: closing waits for queued output and for the device's threads.
  device->Close();
  {
    std::lock_guard lock(korvane::table_mutex);
    auto& entry = korvane::table[index];
    entry.device.reset();
    entry.path.clear();
    entry.closing = false;
  }
  return 0;  // the object itself goes when the last call still holding it returns
}

int16_t ReadComm(int16_t id, void* buf, int16_t n) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  if (n <= 0) return 0;
  return device->Read(static_cast<uint8_t*>(buf), n);
}

int16_t WriteComm(int16_t id, const void* buf, int16_t n) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  if (n <= 0) return 0;
  return device->Write(static_cast<const uint8_t*>(buf), n);
}

int16_t GetCommError(int16_t id, ComStat* stat) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  return device->TakeError(stat);
}

int16_t GetCommState(int16_t id, DeviceBlock* dcb) {
  auto device = Find(id);
  if (!device || !dcb) return IE_BADID;
  int16_t result = device->GetState(dcb);
  if (result == 0) dcb->Id = static_cast<uint8_t>(id);  // the block names the port it came from
  return result;
}

int16_t SetCommState(const DeviceBlock* dcb) {
  if (!dcb) return IE_BADID;
  // The block names its own port, as GetCommState filled it in; Find rejects an Id of 16 or more.
  auto device = Find(static_cast<int16_t>(dcb->Id));
  if (!device) return IE_BADID;
  return device->SetState(*dcb);
}

int32_t EscapeCommFunction(int16_t id, int16_t fn) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  return device->Escape(fn);
}

int16_t GetCommModemStatus(int16_t id, uint16_t* status) {
  auto device = Find(id);
  if (!device || !status) return IE_BADID;
  return device->ModemStatus(status);
}

int16_t HasCommModemLines(int16_t id) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  return device->HasModemLines() ? 1 : 0;
}

int16_t SetCommRate(int16_t id, uint32_t bitsPerSecond) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  if (bitsPerSecond == 0 || bitsPerSecond > COMM_RATE_MAX) return IE_BAUDRATE;
  return device->SetRate(bitsPerSecond);
}

int16_t GetCommRate(int16_t id, uint32_t* bitsPerSecond) {
  auto device = Find(id);
  if (!device || !bitsPerSecond) return IE_BADID;
  *bitsPerSecond = device->Rate();
  return 0;
}

int16_t SetCommBreak(int16_t id) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  return device->SetBreak(true);
}

int16_t ClearCommBreak(int16_t id) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  return device->SetBreak(false);
}

int16_t GetCommLinkState(int16_t id, uint16_t* state) {
  auto device = Find(id);
  if (!device || !state) return IE_BADID;
  return device->LinkState(state);
}

int16_t SetCommTerminal(int16_t id, const char* type, uint16_t columns, uint16_t rows) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  const std::string name = type != nullptr ? type : "";
  // An empty name skips the grid check, so 0 by 0 is accepted with it; a valid name with 0 columns
  // gives IE_DEFAULT before the device is called.
  if (!name.empty() &&
      (!korvane::TelnetCodec::IsTerminalTypeName(name) || columns == 0 || rows == 0))
    return IE_DEFAULT;
  return device->SetTerminal(name, columns, rows);
}

int16_t CloseCommAtSignal(int16_t id) {
  if (id < 0 || id >= korvane::kMaxCommPorts) return IE_BADID;
  // The exchange hands the descriptor to one caller only: 7 is stored as 8, the first call gets 8
  // - 1 = 7, a second gets 0 - 1 = -1 and returns IE_BADID.
  int fd = korvane::signal_fds[static_cast<size_t>(id)].exchange(0) - 1;
  if (fd < 0) return IE_BADID;
  ::close(fd);
  return 0;
}

int16_t WaitCommInput(int16_t id, int32_t microseconds) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  return device->WaitForInput(microseconds) ? 1 : 0;
}

int GetCommEventHandle(int16_t id) {
  auto device = Find(id);
  if (!device) return IE_BADID;
  int handle = device->EventHandle();
  return handle >= 0 ? handle : IE_BADID;
}

}  // extern "C"
