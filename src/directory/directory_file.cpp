#include "directory/directory_file.h"

#include "persist/file_stream.h"
#include "platform/program_paths.h"

namespace korvane {

std::string DirectoryFilePath() {
  return ProgramDirectory() + std::string(kDirectoryFileName);
}

std::unique_ptr<DirectoryCollection> LoadDirectory(const std::string& path,
                                                   const TypeRegistry& registry) {
  FileStream in(path, StreamMode::Open, registry);
  std::unique_ptr<StreamableObject> object;
  if (in.IsOpen()) object = in.ReadObject();
  in.Close();
  if (auto* directory = dynamic_cast<DirectoryCollection*>(object.get())) {
    object.release();
    return std::unique_ptr<DirectoryCollection>(directory);
  }
  return std::make_unique<DirectoryCollection>();
}

bool SaveDirectory(const DirectoryCollection& directory, UserQuestions& questions,
                   const std::string& path, const TypeRegistry& registry) {
  FileStream out(path, StreamMode::Create, registry);
  if (out.Status() == StreamStatus::InitError) {
    questions.MessageBox(std::string(kDirectoryCreateError), "Fehler", MB_OK | MB_ICONHAND,
                         /*owned=*/false);
    return false;
  }
  out.WriteObject(directory);
  out.Close();
  return out.Ok();
}

}  // namespace korvane
