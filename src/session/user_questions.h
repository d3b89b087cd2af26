// What the program asks of the user: the message box and the file dialog. The core reaches
// them only through this interface, so the windows implement it and tests answer from a
// script. Texts cross it in UTF-8; a carriage return in a message starts a new line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace korvane {

// Message box flags: buttons in the low nibble, icon in the next, the default button above.
enum MessageBoxFlags : uint16_t {
  MB_OK = 0x00,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_ICONHAND = 0x10,         // stop sign: errors, caption "Fehler"
  MB_ICONQUESTION = 0x20,     // question mark
  MB_ICONEXCLAMATION = 0x30,  // warnings, caption "Achtung"
  MB_ICONASTERISK = 0x40,     // information
  MB_DEFBUTTON2 = 0x100,      // the second button is the default, not the first
};

// Message box answers.
enum MessageBoxResult : int16_t { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

class UserQuestions {
 public:
  virtual ~UserQuestions() = default;

  // Shows a modal message box; `owned` is false for a box without an owner window. Returns one
  // of MessageBoxResult.
  virtual int16_t MessageBox(const std::string& text, const std::string& caption, uint16_t flags,
                             bool owned = true) = 0;

  // The modal file dialog "Dateiwahl", starting with the file mask (such as "*.SCR"). Returns
  // the chosen file's full path in the program's character set, or nothing when cancelled.
  virtual std::optional<std::string> ChooseFile(const std::string& mask) = 0;
};

}  // namespace korvane
