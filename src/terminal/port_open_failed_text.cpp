/*
 * Builds the German message for a failed port opening: a fixed sentence, then, when a device is
 * recorded, its name and the reason chosen by the failure's kind.
 */
#include "terminal/port_open_failed_text.h"

namespace korvane {

namespace {

const char kOpenFailedText[] =
    "Schnittstelle konnte nicht initialisiert werden! Versuchen Sie eine andere Schnittstelle "
    "unter dem Menüpunkt \"Einstellungen\" auszuwählen.";

std::string Reason(const OpenFailure& failure) {
  switch (failure.kind) {
    case OpenFailureKind::UnknownName:
      return "Unbekannter Schnittstellenname (COM1 oder COM2).";
    case OpenFailureKind::AlreadyOpen:
      return "Die Schnittstelle ist in Korvane schon geöffnet.";
    case OpenFailureKind::NoDevice:
      return "Das Gerät gibt es nicht.";
    case OpenFailureKind::InUse:
      return "Das Gerät wird von einem anderen Programm benutzt.";
    case OpenFailureKind::GroupOnly:
      // Here failure.name is the group, and it goes in twice: in the explanation and in the
      // command the user can copy.
      return "Zugriff verweigert: Nur Mitglieder der Gruppe \"" + failure.name +
             "\" dürfen das Gerät öffnen. Treten Sie ihr bei (sudo usermod -aG " + failure.name +
             " $USER) und melden Sie sich neu an.";
    case OpenFailureKind::OwnerOnly:
      return "Zugriff verweigert: Nur sein Eigentümer (" + failure.name +
             ") darf das Gerät öffnen.";
    case OpenFailureKind::NotSerial:
      return "Das Gerät ist keine serielle Schnittstelle.";
    case OpenFailureKind::DeviceError:
      return "Das Gerät meldet einen Ein-/Ausgabefehler; die Schnittstelle ist wohl nicht "
             "vorhanden.";
    case OpenFailureKind::Other:
      // Leaves the switch for the general sentence below, which alone shows failure.reason.
      break;
  }
  return "Das Gerät ließ sich nicht öffnen (" + failure.reason + ").";
}

}  // namespace

std::string PortOpenFailedText(const OpenFailure& failure) {
  if (failure.device.empty()) return kOpenFailedText;
  // The two carriage returns leave a blank line between the paragraphs. A missing /dev/ttyS0 gives
  // "/dev/ttyS0: Das Gerät gibt es nicht." as the second one.
  return std::string(kOpenFailedText) + "\r\r" + failure.device + ": " + Reason(failure);
}

}  // namespace korvane
