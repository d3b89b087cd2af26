// The reasons of failed opens, and the last one of each thread behind GetCommErrorText.

#include "platform/open_failure.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/comm.h"

namespace korvane {
namespace {

// The last failed OpenComm on this thread. Per thread, so a failure on one thread never hands
// its reason to a caller on another.
thread_local OpenFailure last_open_failure;
thread_local std::string last_open_failure_text;

constexpr gid_t kRootGroup = 0;
constexpr mode_t kGroupReadWrite = S_IRGRP | S_IWGRP;
// The group that owns the serial devices on Debian and most other systems.
constexpr const char* kSerialGroup = "dialout";

// The name of the group or user by its number; the number when it has no name.
std::string GroupName(gid_t gid) {
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::to_string(gid);
  return found->gr_name;
}

bool GroupExists(const char* name) {
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  return getgrnam_r(name, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr;
}

std::string UserName(uid_t uid) {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::to_string(uid);
  return found->pw_name;
}

// A device that refused access: whether a group could open it (one that grants reading and
// writing and is not root's, which nobody should be told to join), else only its owner.
void DescribeDenied(const std::string& path, OpenFailure& failure) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // The device cannot even be looked at: the group serial devices usually belong to, where
    // the system has it; else nothing to name.
    if (!GroupExists(kSerialGroup)) {
      failure.kind = OpenFailureKind::Other;
      failure.reason = "permission denied";
      return;
    }
    failure.kind = OpenFailureKind::GroupOnly;
    failure.name = kSerialGroup;
  } else if ((st.st_mode & kGroupReadWrite) == kGroupReadWrite && st.st_gid != kRootGroup) {
    failure.kind = OpenFailureKind::GroupOnly;
    failure.name = GroupName(st.st_gid);
  } else {
    failure.kind = OpenFailureKind::OwnerOnly;
    failure.name = UserName(st.st_uid);
  }
  if (failure.kind == OpenFailureKind::GroupOnly) {
    failure.reason = "permission denied; the user must be in the group \"" + failure.name +
                     "\" that owns the device (sudo usermod -aG " + failure.name +
                     " $USER, then log in again)";
  } else {
    failure.reason = "permission denied; only its owner (" + failure.name +
                     ") may open the device, whatever groups the user is in";
  }
}

}  // namespace

int16_t DescribeOpenError(int err, const std::string& path, OpenFailure& failure) {
  failure.name.clear();
  switch (err) {
    case EACCES:
    case EPERM:
      DescribeDenied(path, failure);
      return IE_HARDWARE;
    case ENOENT:
    case ENXIO:
    case ENODEV:
      failure.kind = OpenFailureKind::NoDevice;
      failure.reason = "no such device";
      return IE_HARDWARE;
    case EBUSY:
      failure.kind = OpenFailureKind::InUse;
      failure.reason = "in use by another program";
      return IE_OPEN;
    case EIO:
      failure.kind = OpenFailureKind::DeviceError;
      failure.reason = std::strerror(err);
      return IE_HARDWARE;
    default:
      failure.kind = OpenFailureKind::Other;
      failure.reason = std::strerror(err);
      return IE_HARDWARE;
  }
}

void RecordOpenFailure(const std::string& device, OpenFailure failure) {
  failure.device = device;
  last_open_failure_text = device + ": " + failure.reason;
  last_open_failure = std::move(failure);
}

void RecordOpenFailure(const std::string& device, OpenFailureKind kind, const std::string& reason) {
  OpenFailure failure;
  failure.kind = kind;
  failure.reason = reason;
  RecordOpenFailure(device, std::move(failure));
}

const OpenFailure& LastOpenFailure() {
  return last_open_failure;
}

void ForgetOpenFailure() {
  last_open_failure = OpenFailure{};
  last_open_failure_text.clear();
}

}  // namespace korvane

extern "C" int16_t GetCommErrorText(char* buffer, int16_t size) {
  const std::string& text = korvane::last_open_failure_text;
  if (buffer && size > 0) {
    const size_t copied = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<int16_t>(std::min<size_t>(text.size(), INT16_MAX));
}
