/*
 * Loads the phone directory from its file, writes it back, and words the warnings for a file that
 * is damaged or cannot be opened. The file stream, the memory stream and the save share one type
 * registry, so the in-memory form and the stored file are built from the same types. Loading gives
 * back a directory whatever happens, and reports trouble through two separate results, one for
 * damage and one for a failed open.
 */
#include "directory/directory_file.h"

#include <cerrno>

#include "persist/file_error_text.h"
#include "persist/file_stream.h"
#include "persist/memory_stream.h"

namespace korvane {

const TypeRegistry& DirectoryFileTypes() {
  // Built on the first call and kept for the program's life, so the returned reference stays valid
  // for the streams.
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

LoadedDirectory LoadDirectory(const std::string& path) {
  LoadedDirectory loaded;
  FileStream in(path, StreamMode::Open, DirectoryFileTypes());
  if (!in.IsOpen()) {
    const int error = static_cast<int>(in.Info());
    // A file that does not exist counts as a fresh start: ENOENT and ENOTDIR give openError 0,
    // while EACCES, for example, is passed on and marks a file that is there.
    const bool missing = error == ENOENT || error == ENOTDIR;
    loaded.directory = std::make_unique<DirectoryCollection>();
    loaded.openError = missing ? 0 : error;
    return loaded;
  }
  std::unique_ptr<StreamableObject> object = in.ReadObject();
  in.Close();
  // A stream error does not throw away the object: what was read is still used below, and only the
  // flag tells that it is incomplete.
  loaded.damaged = !in.Ok();
  // The cast gives null both for no object and for an object of another type, so both end in the
  // empty, damaged result. Ownership leaves `object` only once the type is known.
  if (dynamic_cast<DirectoryCollection*>(object.get()) != nullptr) {
    loaded.directory.reset(static_cast<DirectoryCollection*>(object.release()));
  } else {
    loaded.directory = std::make_unique<DirectoryCollection>();
    loaded.damaged = true;
  }
  return loaded;
}

std::string DamagedDirectoryText(int entriesRead, const std::optional<std::string>& copy) {
  std::string text = "Das Telefonverzeichnis ist beschädigt. Gelesen wurden " +
                     std::to_string(entriesRead) + (entriesRead == 1 ? " Eintrag." : " Einträge.");
  if (copy) {
    text += "\rDie beschädigte Datei wurde aufbewahrt als:\r" + *copy;
  } else {
    text +=
        "\rDie beschädigte Datei konnte nicht aufbewahrt werden. Sie bleibt, wie sie ist; "
        "Änderungen am Verzeichnis werden in dieser Sitzung nicht gespeichert.";
  }
  return text;
}

std::string UnreadableDirectoryText(const std::string& path, int error) {
  return "Das Telefonverzeichnis kann nicht gelesen werden (" + FileErrorText(error) + "):\r" +
         path +
         "\rDie Datei bleibt, wie sie ist; Änderungen am Verzeichnis werden in dieser Sitzung "
         "nicht gespeichert.";
}

std::vector<uint8_t> DirectoryStoredForm(const DirectoryCollection& directory) {
  MemoryStream out(DirectoryFileTypes());
  out.WriteObject(directory);
  return out.Bytes();
}

bool SaveDirectory(const DirectoryCollection& directory, UserQuestions& questions,
                   const std::string& path) {
  FileStream out(path, StreamMode::Create, DirectoryFileTypes());
  // Only a failed creation is announced here; later failures reach the caller through the return
  // value alone.
  if (out.Status() == StreamStatus::InitError) {
    questions.MessageBox(std::string(kDirectoryCreateError), "Fehler", MB_OK | MB_ICONHAND,
                         /*owned=*/false);
    return false;
  }
  out.WriteObject(directory);
  // Close must come before Ok: it commits the new file or, after a failed write, discards it, and
  // a failed commit shows up only in the status it leaves.
  out.Close();
  return out.Ok();
}

}  // namespace korvane
