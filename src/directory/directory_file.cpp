#include "directory/directory_file.h"

#include "persist/file_stream.h"

namespace korvane {

const TypeRegistry& DirectoryFileTypes() {
  static const TypeRegistry types = [] {
    TypeRegistry registry;
    RegisterDirectoryTypes(registry);
    return registry;
  }();
  return types;
}

std::string DirectoryFilePath(const std::string& programDirectory) {
  return programDirectory + std::string(kDirectoryFileName);
}

std::unique_ptr<DirectoryCollection> LoadDirectory(const std::string& path) {
  FileStream in(path, StreamMode::Open, DirectoryFileTypes());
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
                   const std::string& path) {
  FileStream out(path, StreamMode::Create, DirectoryFileTypes());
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
