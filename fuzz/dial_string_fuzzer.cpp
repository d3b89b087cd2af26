// The dial text of an ATD command, as a remote-controlled script or a typed number gives it,
// and the [Rufnummern] book it is looked up in, as whoever wrote KORVANE.INI left it: the
// parser, the number key and the lookup must take any bytes. The input is the dial text, and
// after its first NUL byte the profile's contents (written to a file of its own for the run).
// Checked beside the sanitizers: a number key holds digits only, and every target found names
// a host and a port.
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/modem/dial_string.h"
#include "platform/modem/modem_options.h"

namespace {

void Check(bool holds) {
  if (!holds) __builtin_trap();
}

void CheckTarget(const std::optional<korvane::DialTarget>& target) {
  if (!target) return;
  Check(!target->host.empty());
  Check(target->port != 0);
}

// The profile file of this process, removed at its end.
const std::string& ProfileFile() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/dial_string_fuzz." +
                       std::to_string(::getpid()) + ".ini";
    std::atexit([] { std::remove(ProfileFile().c_str()); });
    return name;
  }();
  return path;
}

bool WriteProfile(std::string_view contents) {
  std::FILE* file = std::fopen(ProfileFile().c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\0');
  const std::string_view text = input.substr(0, split);
  const std::string dial = korvane::DialText(text);
  if (const auto key = korvane::NumberKey(dial)) {
    Check(!key->empty());
    for (char c : *key) Check(std::isdigit(static_cast<unsigned char>(c)) != 0);
  }
  CheckTarget(korvane::ParseAddress(dial));
  if (split == std::string_view::npos) {
    CheckTarget(korvane::ResolveDialText(dial, nullptr));
    return 0;
  }
  if (!WriteProfile(input.substr(split + 1))) return 0;
  const korvane::ModemOptions options = korvane::ReadModemOptions(ProfileFile());
  CheckTarget(korvane::ResolveDialText(dial, korvane::NumberBookOf(options.numbers)));
  return 0;
}
