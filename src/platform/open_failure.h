// Why opening a port failed, in words the user can act on. The library does not print them:
// OpenComm records the failure for the calling thread, and the program fetches it, as text with
// GetCommErrorText or as a record with LastOpenFailure, to tell it where it tells the user.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// What kept a port from opening.
enum class OpenFailureKind : uint8_t {
  UnknownName,  // not COM1 or COM2
  AlreadyOpen,  // this program has the port open already
  NoDevice,     // the device is not there
  InUse,        // another program has the device
  GroupOnly,    // only the members of the group owning the device may open it
  OwnerOnly,    // only the device's owner may open it (no group the user could join would do)
  NotSerial,    // the device is no serial line
  DeviceError,  // the device reports an input/output error
  Other,        // anything else; the reason says what
};

struct OpenFailure {
  std::string device;  // the port and its device, as "COM1 (/dev/ttyS0)"; empty: none recorded
  OpenFailureKind kind = OpenFailureKind::Other;
  std::string name;    // GroupOnly: the group; OwnerOnly: the owner
  std::string reason;  // the whole reason in English, as GetCommErrorText gives it
};

// Why an open() of the device at path failed with err: the kind, the group or owner it names,
// and the reason as the user should read it (for a device its group may open: which group to
// join and how; for one only its owner may open: that, and never a group to join). Returns the
// IE_ code the failure gives.
int16_t DescribeOpenError(int err, const std::string& path, OpenFailure& failure);

// Records the failure of a failed OpenComm for the calling thread, replacing the one before;
// `device` goes into it.
void RecordOpenFailure(const std::string& device, OpenFailure failure);
// The same for a failure of `kind` given by its reason alone.
void RecordOpenFailure(const std::string& device, OpenFailureKind kind, const std::string& reason);

// The calling thread's last recorded failure (an empty device when there is none), and its
// forgetting, so that a caller can tell whether the next open recorded one.
const OpenFailure& LastOpenFailure();
void ForgetOpenFailure();

}  // namespace korvane
