// KORVANE.PRM as the serial link reads it at start: any bytes as the file. Parameters that load
// go to the port: the dialog's buttons are worked out from them and their block is applied to
// terminal settings; they must store in a form that loads back alike.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "persist/memory_stream.h"
#include "platform/serial_settings.h"
#include "scratch_file.h"
#include "terminal/port_parameters.h"
#include "terminal/port_settings.h"

namespace {

// Two termios hold the same settings: compared member by member, as the struct has padding.
bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = korvane::fuzz::Scratch().Write("KORVANE.PRM", data, size);
  const korvane::LoadedParameters loaded = korvane::LoadParameterFile(path);
  if (!loaded.parameters) {
    if (!loaded.damaged) std::abort();  // the file is there: nothing read is damage
    return 0;
  }
  const korvane::PortParameters& parameters = *loaded.parameters;
  (void)korvane::ChoicesFor(parameters.Block, parameters.PortNumber == 0 ? 0 : 1);
  termios settings{};
  korvane::MakeRaw(settings);
  const termios before = settings;
  if (korvane::ApplyDeviceBlock(parameters.Block, settings) != 0 &&
      !SameSettings(before, settings)) {
    std::abort();  // a refused block leaves the settings as they were
  }

  korvane::MemoryStream out(korvane::ParameterFileTypes());
  out.WriteObject(parameters);
  korvane::MemoryStream in(out.Bytes(), korvane::ParameterFileTypes());
  std::unique_ptr<korvane::StreamableObject> again = in.ReadObject();
  auto* reloaded = dynamic_cast<korvane::PortParameters*>(again.get());
  if (!out.Ok() || !in.Ok() || reloaded == nullptr ||
      reloaded->PortNumber != parameters.PortNumber ||
      std::memcmp(&reloaded->Block, &parameters.Block, sizeof parameters.Block) != 0) {
    std::abort();
  }
  return 0;
}
