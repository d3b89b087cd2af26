/*
 * Maps an errno value to a short German reason that callers can put inside a longer message, so
 * the texts carry no final full stop.
 */
#include "persist/file_error_text.h"

#include <cerrno>
#include <cstring>

namespace korvane {

std::string FileErrorText(int error) {
  switch (error) {
    // The process's own limit and the system-wide limit on open files read the same to the user.
    case EMFILE:
    case ENFILE:
      return "keine Dateideskriptoren mehr frei";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EIO:
      return "Ein-/Ausgabefehler";
    case EISDIR:
      return "ein Ordner, keine Datei";
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger";
    case EROFS:
      return "schreibgeschützter Datenträger";
    case ENOMEM:
      return "kein Speicher mehr frei";
    case ENOENT:
      return "Datei oder Ordner nicht vorhanden";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Ordner";
    default:
      // The number keeps an unlisted error identifiable; on Linux, ENAMETOOLONG gives "Fehler 36:
      // " followed by the system's text.
      return "Fehler " + std::to_string(error) + ": " + std::strerror(error);
  }
}

}  // namespace korvane
