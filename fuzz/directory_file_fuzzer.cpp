// KORVANE.STM as the program reads it at start: any bytes as the file. The directory that
// loads must show as lines, rebuild from them, and store in a form that loads back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "directory/directory_file.h"
#include "persist/memory_stream.h"
#include "scratch_file.h"

namespace {

std::vector<std::uint8_t> StoredForm(const korvane::DirectoryCollection& directory) {
  korvane::MemoryStream out(korvane::DirectoryFileTypes());
  out.WriteObject(directory);
  if (!out.Ok()) std::abort();
  return out.Bytes();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = korvane::fuzz::Scratch().Write("KORVANE.STM", data, size);
  korvane::LoadedDirectory loaded = korvane::LoadDirectory(path);
  if (!loaded.directory) std::abort();
  const korvane::DirectoryCollection& directory = *loaded.directory;
  for (int i = 0; i < directory.Count(); ++i) {
    const std::string line = directory.At(i).LineText();
    if (!korvane::DirectoryEntry::CreateFromLine(line)) std::abort();
  }
  (void)korvane::DamagedDirectoryText(directory.Count(), std::nullopt);

  // What was read is saved at the end: its stored form must load back to the same form.
  const std::vector<std::uint8_t> stored = StoredForm(directory);
  korvane::MemoryStream in(stored, korvane::DirectoryFileTypes());
  std::unique_ptr<korvane::StreamableObject> again = in.ReadObject();
  auto* reloaded = dynamic_cast<korvane::DirectoryCollection*>(again.get());
  if (!in.Ok() || reloaded == nullptr || StoredForm(*reloaded) != stored) std::abort();
  return 0;
}
