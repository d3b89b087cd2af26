// The SSH login's texts.

#include "platform/modem/ssh_texts.h"

namespace korvane::ssh_texts {
namespace {

// Builds each text by joining fixed German wording with the arguments, using "\r" as the line
// break. The functions share no state and can be called in any order. Only Shown cleans or
// shortens anything; the others insert their arguments unchanged, so text from a host has to go
// through Shown before it is passed to them.
constexpr uint16_t kSshPort = 22;
constexpr unsigned char kDelete = 0x7F;
constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kContinuationMask = 0xC0;
constexpr unsigned char kContinuation = 0x80;

}  // namespace

std::string HostLabel(const std::string& host, uint16_t port) {
  if (port == kSshPort) return host;
  // A colon in the host marks an IPv6 address, whose own colons would run into the port's: "::1"
  // with port 2222 gives "[::1]:2222".
  const bool v6 = host.find(':') != std::string::npos;
  return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

std::string Shown(std::string_view remote, size_t limit) {
  std::string out;
  for (const char c : remote) {
    // Where char is signed, the bytes of an umlaut are negative and would count as control
    // characters below.
    const auto b = static_cast<unsigned char>(c);
    // The line feed alone makes the break and a carriage return is dropped, so "\r\n" gives one
    // "\r", not two.
    if (b == '\n')
      out += '\r';
    else if (b == '\r')
      continue;
    else if (b < kFirstPrintable || b == kDelete)
      out += ' ';
    else
      out += c;
  }
  // The limit applies to the cleaned text, before trailing blanks are trimmed.
  if (out.size() > limit) {
    out.resize(limit);
    // A character cut in two goes whole.
    while (!out.empty() &&
           (static_cast<unsigned char>(out.back()) & kContinuationMask) == kContinuation)
      out.pop_back();
    // The loop stops at a lead byte, which means nothing without its continuation bytes: "abcä"
    // cut to 4 bytes ends in 0xC3 and becomes "abc".
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= kContinuationMask) out.pop_back();
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\r')) out.pop_back();
  // Empty when the host sent only blanks, control characters or line breaks.
  return out;
}

std::string NewHost(const std::string& host, const std::string& fingerprint) {
  return "Der Rechner " + host +
         " ist noch nicht bekannt.\rDer Fingerabdruck seines Schlüssels:\r" + fingerprint +
         "\r\rIst das der richtige Rechner? Mit \"Ja\" wird sein Schlüssel gespeichert.";
}

std::string ChangedHost(const std::string& host, const std::string& known,
                        const std::string& offered, const std::string& knownHostsFile) {
  return "WARNUNG: Der Schlüssel des Rechners " + host +
         " hat sich geändert!\rBekannter Fingerabdruck:\r" + known + "\rNeuer Fingerabdruck:\r" +
         offered +
         "\r\rJemand könnte sich für den Rechner ausgeben. Die Verbindung wird nicht "
         "aufgebaut.\rIst der neue Schlüssel echt, entfernen Sie den alten aus " +
         knownHostsFile + ".";
}

std::string KnownHostsUnreadable(const std::string& knownHostsFile) {
  return "Die Datei der bekannten Rechner " + knownHostsFile +
         " kann nicht gelesen werden. Die Verbindung wird nicht aufgebaut.";
}

std::string PasswordPrompt(const std::string& user, const std::string& host, bool again) {
  // The std::string makes the "+" a concatenation; two plain literals cannot be added.
  return std::string(again ? "Das Kennwort wurde abgelehnt.\r" : "") + "Kennwort für " + user +
         "@" + host + ":";
}

std::string PassphrasePrompt(const std::string& keyFile, bool again) {
  return std::string(again ? "Der Kennsatz passt nicht.\r" : "") + "Kennsatz für den Schlüssel " +
         keyFile + ":";
}

std::string HostPrompt(const std::string& host, const std::string& instruction,
                       const std::string& prompt) {
  std::string text = "Der Rechner " + host + " fragt:\r";
  if (!instruction.empty()) text += instruction + "\r";
  // An empty prompt still gets a label, so the user sees that an answer is expected.
  return text + (prompt.empty() ? std::string("Antwort:") : prompt);
}

std::string LoginRefused(const std::string& user, const std::string& host) {
  return "Die Anmeldung als " + user + " bei " + host + " wurde abgelehnt.";
}

}  // namespace korvane::ssh_texts
