#include "shell/command_line.h"

#include <string_view>

namespace korvane {

CommandLineRequest ReadCommandLine(int argc, const char* const* argv) {
  bool version = false;
  for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") break;
    if (argument == "-h" || argument == "--help") return CommandLineRequest::Help;
    if (argument == "--version") version = true;
  }
  return version ? CommandLineRequest::Version : CommandLineRequest::Run;
}

std::string HelpText() {
  return "Aufruf: korvane [OPTION] [Qt-OPTION]...\n"
         "Korvane, das DFÜ-Programm: Terminal, Telefonverzeichnis, Skripte und\n"
         "XModem/CRC-Übertragung über ein Modem an der seriellen Schnittstelle\n"
         "oder über das eingebaute Modem ins Netz.\n"
         "\n"
         "  -h, --help     diese Hilfe zeigen und beenden\n"
         "      --version  die Version zeigen und beenden\n"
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
  return "Korvane " KORVANE_VERSION "\n";
}

}  // namespace korvane
