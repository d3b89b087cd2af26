/*
 * Sorts the program's arguments, from left to right, into run options, requests and words for the
 * window system. ReadCommandLine splits a word at its first equals sign, lets TakeValue check and
 * store the values of the program's own options, and passes the rest on or notes an error. Reading
 * goes on after an error, but only the first message is kept. The request is settled after the
 * loops, so the order of the words does not decide between help, error and version.
 */
#include "shell/command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace korvane {
namespace {

// The help text and TakeValue's error message spell this limit out as plain text, so all three
// have to change together.
constexpr uint32_t kMaxRate = 4000000;

// The options of the window system (Qt) that may be written with two dashes as well as one.
constexpr std::array<std::string_view, 20> kWindowSystemOptions = {"platform",
                                                                   "platformpluginpath",
                                                                   "platformtheme",
                                                                   "plugin",
                                                                   "qwindowgeometry",
                                                                   "qwindowicon",
                                                                   "qwindowtitle",
                                                                   "reverse",
                                                                   "session",
                                                                   "display",
                                                                   "geometry",
                                                                   "style",
                                                                   "stylesheet",
                                                                   "widgetcount",
                                                                   "nograb",
                                                                   "dograb",
                                                                   "sync",
                                                                   "name",
                                                                   "title",
                                                                   "qmljsdebugger"};

// Expects the name without its two dashes and compares only what stands before the first equals
// sign: "style=fusion" is looked up as "style".
bool IsWindowSystemOption(std::string_view name) {
  if (const size_t equals = name.find('='); equals != std::string_view::npos)
    name = name.substr(0, equals);
  return std::find(kWindowSystemOptions.begin(), kWindowSystemOptions.end(), name) !=
         kWindowSystemOptions.end();
}

std::string Quoted(std::string_view text) {
  return "„" + std::string(text) + "“";
}

// Reads the value of `option` into options; the error, or "" when it fits.
std::string TakeValue(std::string_view option, std::string_view value, RunOptions& options) {
  // The last branch takes whatever is not named before it as --home. The caller must therefore ask
  // IsRunOption first, and a new option needs its own branch here as well as its name there.
  if (option == "--port") {
    // Only the spellings in all capitals or all small letters match; "Com1" is refused.
    if (value == "COM1" || value == "com1") {
      options.portNumber = 0;
    } else if (value == "COM2" || value == "com2") {
      options.portNumber = 1;
    } else {
      return "unbekannte Schnittstelle " + Quoted(value) + " (COM1 oder COM2)";
    }
  } else if (option == "--device") {
    if (value.empty()) return "--device braucht ein Gerät, etwa /dev/ttyUSB0, oder „modem“";
    options.device = std::string(value);
  } else if (option == "--rate") {
    uint32_t rate = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
    // from_chars stops at the first character that is no digit: "57600x" yields 57600 with end on
    // the x, short of the text's end, and is refused. An empty text, a sign or a number too big
    // for 32 bits sets error, while 0 reads well and needs its own test.
    if (error != std::errc() || end != value.data() + value.size() || rate == 0 || rate > kMaxRate)
      return "ungültige Baudrate " + Quoted(value) + " (1 bis 4000000)";
    options.rate = rate;
  } else {  // --home
    if (value.empty()) return "--home braucht einen Ordner";
    options.home = std::string(value);
  }
  return {};
}

bool IsRunOption(std::string_view name) {
  return name == "--port" || name == "--device" || name == "--rate" || name == "--home";
}

}  // namespace

CommandLine ReadCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  bool help = false;
  bool version = false;
  // Qt takes the first entry for the program's name, so argv[0] has to come before all arguments.
  if (argc > 0 && argv[0] != nullptr) line.windowSystemArguments.emplace_back(argv[0]);
  // The index outlives the first loop. After a "--" it stands on the word behind it, and the
  // second loop copies from there on; without one the arguments are used up and the second loop
  // does nothing.
  int i = 1;
  for (; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      ++i;
      break;
    }
    if (argument == "-h" || argument == "--help") {
      help = true;
      continue;
    }
    if (argument == "--version") {
      version = true;
      continue;
    }
    const size_t equals = argument.find('=');
    // Without an equals sign, equals is npos and substr gives the whole word.
    const std::string_view name = argument.substr(0, equals);
    if (IsRunOption(name)) {
      // Stays empty when the option is the last word. If an error is already noted, the empty
      // value then goes on to TakeValue, which refuses it for each of the four options, and that
      // second message is dropped.
      std::string_view value;
      if (equals != std::string_view::npos) {
        value = argument.substr(equals + 1);
      } else if (i + 1 < argc && argv[i + 1] != nullptr) {
        // The index moves past the value, so that the loop does not read it again as an argument
        // of its own.
        value = argv[++i];
      } else if (line.error.empty()) {
        line.error = "der Option " + std::string(name) + " fehlt ihr Wert";
        continue;
      }
      std::string error = TakeValue(name, value, line.options);
      if (line.error.empty()) line.error = std::move(error);
      continue;
    }
    // Only words with two dashes are checked against the list; those with one dash and plain words
    // pass unlooked at.
    if (argument.starts_with("--") && !IsWindowSystemOption(argument.substr(2))) {
      if (line.error.empty()) line.error = "unbekannte Option " + Quoted(argument);
      continue;
    }
    // A value written as a word of its own also arrives here and keeps its place: "-platform
    // offscreen" becomes two neighbouring entries.
    line.windowSystemArguments.emplace_back(argument);
  }
  for (; i < argc && argv[i] != nullptr; ++i) line.windowSystemArguments.emplace_back(argv[i]);

  // For "--bogus --help" the request is Help, although the error text stays in the result; for
  // "--bogus --version" it is Wrong.
  if (help) {
    line.request = CommandLineRequest::Help;
  } else if (!line.error.empty()) {
    line.request = CommandLineRequest::Wrong;
  } else if (version) {
    line.request = CommandLineRequest::Version;
  }
  return line;
}

std::string HelpText() {
  return "Aufruf: korvane [OPTION]... [Qt-OPTION]...\n"
         "Korvane, das DFÜ-Programm: Terminal, Telefonverzeichnis, Skripte und\n"
         "XModem/CRC-Übertragung über ein Modem an der seriellen Schnittstelle\n"
         "oder über das eingebaute Modem ins Netz.\n"
         "\n"
         "      --port COM1|COM2  die Schnittstelle für diesen Lauf (sonst die in\n"
         "                        KORVANE.PRM gespeicherte)\n"
         "      --device GERÄT    das Gerät dieser Schnittstelle für diesen Lauf,\n"
         "                        z. B. /dev/ttyUSB0, oder \"modem\" für das\n"
         "                        eingebaute Modem\n"
         "      --rate N          die Baudrate für diesen Lauf, 1 bis 4000000\n"
         "      --home ORDNER     Ordner für alle Dateien des Programms (wie\n"
         "                        KORVANE_HOME)\n"
         "  -h, --help            diese Hilfe zeigen und beenden\n"
         "      --version         die Version zeigen und beenden\n"
         "\n"
         "Die Optionen von Qt gelten wie bei jedem Qt-Programm, etwa\n"
         "-display ANZEIGE, -platform NAME oder -style STIL.\n"
         "\n"
         "Umgebungsvariablen:\n"
         "  KORVANE_HOME   Ordner für alle Dateien des Programms (sonst\n"
         "                 $XDG_DATA_HOME/korvane/ und $XDG_CONFIG_HOME/korvane/)\n"
         "  KORVANE_COM1   Gerät für COM1, z. B. /dev/ttyUSB0, oder \"modem\" für\n"
         "                 das eingebaute Modem (sonst [Schnittstellen] in\n"
         "                 KORVANE.INI, sonst /dev/ttyS0)\n"
         "  KORVANE_COM2   ebenso für COM2 (sonst /dev/ttyS1)\n"
         "\n"
         "Die Vorführung ohne Modem startet korvane-demo.\n"
         "Mehr in der Handbuchseite: man korvane\n";
}

std::string VersionText() {
  // KORVANE_VERSION must be a string literal, since it is joined to its neighbours when compiled.
  return "Korvane " KORVANE_VERSION "\n";
}

std::string WrongUsageText(const std::string& error) {
  return "korvane: " + error + "\nMehr mit: korvane --help\n";
}

}  // namespace korvane
