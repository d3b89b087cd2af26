// KORVANE.STM, the phone directory's file in the program directory: one stored
// DirectoryCollection. It is read once when the main window is built and written once when it
// goes, whether the directory changed or not.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "directory/directory_collection.h"
#include "persist/type_registry.h"
#include "session/user_questions.h"

namespace korvane {

inline constexpr std::string_view kDirectoryFileName = "KORVANE.STM";
inline constexpr std::string_view kDirectoryCreateError =
    "Fehler beim Erzeugen der Verzeichnisdatei!";
// The end's message when a KORVANE.STM that could not be read whole (damaged, with no copy
// kept, or not readable at all) was left as it was, and the directory had been changed.
inline constexpr std::string_view kDirectoryNotSaved =
    "Die Änderungen am Telefonverzeichnis aus dieser Sitzung konnten nicht gespeichert werden: "
    "Die Datei KORVANE.STM wird nicht überschrieben, weil sie beim Start nicht ganz gelesen "
    "werden konnte und keine Kopie von ihr aufbewahrt ist.";

// The stored types of KORVANE.STM: DirectoryEntry and DirectoryCollection.
const TypeRegistry& DirectoryFileTypes();

// programDirectory (ending with a slash) + "KORVANE.STM".
std::string DirectoryFilePath(const std::string& programDirectory);

struct LoadedDirectory {
  std::unique_ptr<DirectoryCollection> directory;  // never null
  // The file is there but could not be read whole: a stream error, or no directory in it.
  bool damaged = false;
  // The file is there but could not be opened at all: the system's error code (errno), else 0.
  int openError = 0;
};

// The directory stored at `path`. A file that is missing, or that holds no directory (another
// stored object, or none), gives a new, empty directory; a damaged file gives the entries read
// whole before the damage; a file that cannot be opened (no descriptor left, no permission, a
// folder of that name) gives an empty directory and its openError. Never shows a message.
LoadedDirectory LoadDirectory(const std::string& path);

// The warning for a KORVANE.STM at `path` that cannot be opened for the reason `error`: the
// directory starts empty, the file stays as it is and this session's changes are not saved.
std::string UnreadableDirectoryText(const std::string& path, int error);

// The warning for a damaged KORVANE.STM (caption "Achtung", exclamation): how many entries
// could be read, and where the copy of the damaged file was kept (or that none could be made,
// so the file stays as it is and this session's changes will not be saved).
std::string DamagedDirectoryText(int entriesRead, const std::optional<std::string>& copy);

// The directory's stored form, the bytes SaveDirectory writes.
std::vector<uint8_t> DirectoryStoredForm(const DirectoryCollection& directory);

// Writes the directory to `path`, replacing the old file only when the whole directory was
// written. When the file cannot be created the user is told "Fehler beim Erzeugen der
// Verzeichnisdatei!" (caption "Fehler", stop icon, OK, no owner window). Other failures are
// not shown; the old file stays. True when the directory was saved.
bool SaveDirectory(const DirectoryCollection& directory, UserQuestions& questions,
                   const std::string& path);

}  // namespace korvane
