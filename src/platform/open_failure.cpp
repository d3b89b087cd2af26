// The reasons of failed opens, and the last one of each thread behind GetCommErrorText.

#include "platform/open_failure.h"

#include <grp.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/comm.h"

namespace korvane {
namespace {

// The reason of the last OpenComm that failed on this thread. Per thread, so a failure on one
// thread never hands its text to a caller on another.
thread_local std::string last_open_failure;

// The name of the group owning the file at path, its number when it has no name, "" when the
// file cannot be looked at.
std::string GroupOf(const std::string& path) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return {};
  std::vector<char> buffer(4096);
  group entry{};
  group* found = nullptr;
  if (getgrgid_r(st.st_gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
    return std::to_string(st.st_gid);
  return found->gr_name;
}

}  // namespace

int16_t DescribeOpenError(int err, const std::string& path, std::string& reason) {
  switch (err) {
    case EACCES:
    case EPERM: {
      std::string group = GroupOf(path);
      if (group.empty()) group = "dialout";
      reason = "permission denied; the user must be in the group \"" + group +
               "\" that owns the device (sudo usermod -aG " + group +
               " $USER, then log in again)";
      return IE_HARDWARE;
    }
    case ENOENT:
      reason = "no such device";
      return IE_HARDWARE;
    case EBUSY:
      reason = "in use by another program";
      return IE_OPEN;
    default:
      reason = std::strerror(err);
      return IE_HARDWARE;
  }
}

void RecordOpenFailure(const std::string& device, const std::string& reason) {
  last_open_failure = device + ": " + reason;
}

}  // namespace korvane

extern "C" int16_t GetCommErrorText(char* buffer, int16_t size) {
  const std::string& text = korvane::last_open_failure;
  if (buffer && size > 0) {
    const size_t copied = std::min(text.size(), static_cast<size_t>(size) - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<int16_t>(std::min<size_t>(text.size(), INT16_MAX));
}
