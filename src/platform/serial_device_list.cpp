// The serial devices present, read from the /dev and /sys trees.

#include "platform/serial_device_list.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

namespace korvane {
namespace {

namespace fs = std::filesystem;

// The names in `folder` (none when it is missing or unreadable), sorted.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    names.push_back(it->path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Natural order of device names: "ttyUSB2" before "ttyUSB10".
bool DeviceNameLess(const std::string& a, const std::string& b) {
  const auto digits = [](const std::string& s) {
    size_t i = s.size();
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') --i;
    return i;
  };
  const size_t ia = digits(a);
  const size_t ib = digits(b);
  if (a.compare(0, ia, b, 0, ib) != 0 || ia == a.size() || ib == b.size()) return a < b;
  const std::string na = a.substr(ia);
  const std::string nb = b.substr(ib);
  if (na.size() != nb.size()) return na.size() < nb.size();
  return na < nb;
}

bool StartsWith(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// A ttyS port behind real hardware: its device in /sys belongs to a bus other than the bare
// platform placeholders the kernel makes for every possible UART.
bool IsRealUart(const fs::path& sysRoot, const std::string& name) {
  std::error_code error;
  const fs::path device = sysRoot / "class" / "tty" / name / "device";
  if (!fs::exists(device, error)) return false;
  const fs::path subsystem = fs::read_symlink(device / "subsystem", error);
  return !error && subsystem.filename() != "platform";
}

}  // namespace

std::string DescribeByIdName(const std::string& name) {
  std::string text = name;
  for (const char* bus : {"usb-", "pci-", "platform-"}) {
    if (StartsWith(text, bus)) {
      text.erase(0, std::string(bus).size());
      break;
    }
  }
  // "-if00-port0", "-if00": the interface of the adapter, no part of its description.
  if (const size_t at = text.rfind("-if"); at != std::string::npos && at > 0) text.erase(at);
  // Underscores stand for blanks; a run of them for one.
  std::string described;
  for (char c : text) {
    if (c != '_') {
      described.push_back(c);
    } else if (!described.empty() && described.back() != ' ') {
      described.push_back(' ');
    }
  }
  while (!described.empty() && described.back() == ' ') described.pop_back();
  return described.empty() ? name : described;
}

std::vector<SerialDeviceEntry> ListSerialDevices(const std::string& devRoot,
                                                 const std::string& sysRoot) {
  std::vector<SerialDeviceEntry> entries;
  const fs::path dev(devRoot);
  const fs::path byId = dev / "serial" / "by-id";
  std::set<std::string> named;  // the devices a by-id name leads to
  for (const std::string& name : Names(byId)) {
    std::error_code error;
    const fs::path target = fs::read_symlink(byId / name, error);
    const std::string device = error ? std::string() : target.filename().string();
    if (!device.empty()) named.insert(device);
    std::string label = DescribeByIdName(name);
    if (!device.empty()) label += " (" + device + ")";
    entries.push_back({(byId / name).string(), label});
  }

  std::vector<std::string> usb;
  std::vector<std::string> uarts;
  for (const std::string& name : Names(dev)) {
    if ((StartsWith(name, "ttyUSB") || StartsWith(name, "ttyACM")) && !named.count(name))
      usb.push_back(name);
    else if (StartsWith(name, "ttyS") && name.size() > 4 && IsRealUart(sysRoot, name))
      uarts.push_back(name);
  }
  for (std::vector<std::string>* group : {&usb, &uarts}) {
    std::sort(group->begin(), group->end(), DeviceNameLess);
    for (const std::string& name : *group) entries.push_back({(dev / name).string(), name});
  }
  entries.push_back({"modem", kBuiltInModemLabel});
  return entries;
}

}  // namespace korvane
