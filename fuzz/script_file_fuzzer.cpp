// A .SCR file as the editor's open command and the runner read it: any bytes as the file. A
// script that loads must have the fingerprint of its own stored form and store in a form that
// loads back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "persist/memory_stream.h"
#include "scratch_file.h"
#include "script/script_file.h"
#include "script/script_fingerprint.h"

namespace {

std::vector<std::uint8_t> StoredForm(const korvane::Script& script) {
  korvane::MemoryStream out(korvane::ScriptFileTypes());
  out.WriteObject(script);
  if (!out.Ok()) std::abort();
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = korvane::fuzz::Scratch().Write("FUZZ.SCR", data, size);
  std::unique_ptr<korvane::Script> script = korvane::LoadScript(path);
  if (!script) return 0;

  const std::vector<std::uint8_t> stored = StoredForm(*script);
  std::uint32_t sum = 0;
  for (std::uint8_t byte : stored) sum += byte;
  const std::uint32_t expected = ((stored.size() & 0xFFFFu) << 16) | (sum & 0xFFFFu);
  if (korvane::ScriptFingerprint(*script) != expected) std::abort();

  korvane::MemoryStream in(stored, korvane::ScriptFileTypes());
  std::unique_ptr<korvane::StreamableObject> again = in.ReadObject();
  auto* reloaded = dynamic_cast<korvane::Script*>(again.get());
  if (!in.Ok() || reloaded == nullptr || StoredForm(*reloaded) != stored) std::abort();

  return 0;
}
