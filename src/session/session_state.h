// The record of session flags and texts shared by the terminal, dialling, script and transfer
// code: the serial port, the line and the call, the dial request, the running script, local
// echo and the transfer flag. The program makes one for the whole run and hands it to every
// part that reads or changes it; tests make their own.
//
// Texts are std::string of 8-bit ANSI (Windows-1252) bytes. Their length limits are those of
// the stored records (counted strings of at most 255 characters, a 39-character number, an
// 8-character script name); the setters below cut a text to its limit, and code that assigns
// the fields directly must keep to them as well.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace korvane {

class Script;
class ScriptStatement;

// The longest text a counted string holds.
inline constexpr std::size_t kMaxCountedText = 255;
// The longest number to dial: the most the phone directory's entry dialog takes, so that a
// number from the directory is dialled whole.
inline constexpr std::size_t kMaxNumberToDial = 39;
// The longest script name (without path and extension).
inline constexpr std::size_t kMaxScriptToRun = 8;

struct SessionState {
  // The byte that ends every dial command.
  static constexpr char DialCommandEnd = '\r';

  // Port.
  int16_t CommId = 0;         // id from OpenComm; negative when the open failed
  bool PortOpened = false;    // the port was opened and configured
  bool PortFailed = false;    // the port is unusable: nothing is written or read
  uint32_t PortOpenings = 0;  // how often a port was opened: a new count is a port opened anew

  // Line and call.
  char LastChar = 0;          // previous character of the terminal path; 0 after a folded LF
  bool OffHook = false;       // a dial or off-hook command was sent and the call has not ended
  bool Dialling = false;      // a dial command is awaiting the modem's answer
  bool Connected = false;     // the modem reported a connection
  bool ConnectFresh = false;  // a connection was reported and not yet shown
  std::string ResultText;     // last modem result line (counted string, at most 255)
  std::string ResponseLine;   // characters received since the last carriage return (at most 255)

  // Dial request.
  std::string NumberToDial;  // at most 39 characters
  std::string ScriptToRun;   // at most 8 characters

  // Script. The runner owns the running script; these only point into it.
  int16_t ScriptIndex = 0;                      // next statement the runner fetches
  Script* ActiveScript = nullptr;               // the script being run, or none
  ScriptStatement* CurrentStatement = nullptr;  // the statement being executed, or none
  bool ScriptDone = true;                       // no script is in progress
  bool StepDone = true;                         // the current statement has finished

  bool LocalEcho = true;        // typed characters are also shown, logged and offered to the script
  bool TransferActive = false;  // an XMODEM transfer is running; the poller keeps away

  // Setters that cut the text to the field's limit.
  void SetResultText(std::string_view text);
  void SetResponseLine(std::string_view text);
  void SetNumberToDial(std::string_view text);
  void SetScriptToRun(std::string_view text);
  // Appends one character to ResponseLine; a character beyond 255 is dropped (returns false).
  bool AppendToResponseLine(char ch);

  // A script is in progress: ScriptDone or StepDone is clear.
  bool ScriptInProgress() const { return !ScriptDone || !StepDone; }
};

// `text` cut to at most `limit` characters.
std::string CapText(std::string_view text, std::size_t limit);

}  // namespace korvane
