// Why opening a port failed, in words the user can act on. The library does not print them:
// OpenComm records the reason of its failure for the calling thread, and the program fetches
// it with GetCommErrorText to show it where it shows messages.
#pragma once

#include <cstdint>
#include <string>

namespace korvane {

// The reason an open() of the device at path failed with err, as the user should read it
// (for a permission error it names the group that owns the device and how to join it), and
// the IE_ code the failure gives.
int16_t DescribeOpenError(int err, const std::string& path, std::string& reason);

// Records the reason of a failed OpenComm for the calling thread, as "<device>: <reason>",
// replacing the one before.
void RecordOpenFailure(const std::string& device, const std::string& reason);

}  // namespace korvane
