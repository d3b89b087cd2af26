// The built-in modem's settings: whether it carries bytes at the port's rate, the number
// book its dials look numbers up in, and what its SSH logins need (the user, a key file, the
// program's own known-hosts file and who answers the questions). The program reads them from
// KORVANE.INI once, when it starts, and hands them to the comm driver with the rest of its
// configuration (comm_configuration.h); every modem opened afterwards takes them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/modem/dial_string.h"
#include "platform/modem/ssh_questions.h"

namespace korvane {

// The section of KORVANE.INI that maps numbers to hosts.
inline constexpr std::string_view kNumberSection = "Rufnummern";

// The section of KORVANE.INI with the SSH settings, and its keys.
inline constexpr std::string_view kSshSection = "SSH";
inline constexpr std::string_view kSshUserKey = "Benutzer";
inline constexpr std::string_view kSshKeyFileKey = "Schlüssel";
// The known-hosts file (OpenSSH's format) in the program folder.
inline constexpr std::string_view kKnownHostsFile = "known_hosts";

struct SshSettings {
  // The user a dial that names none logs in as; "" for the login name.
  std::string user;
  // A private key file to log in with (after the SSH agent); "" for none.
  std::string keyFile;
  // The known-hosts file; "" leaves every host unknown and none stored (no SSH dial succeeds).
  std::string knownHosts;
  // Who is asked; without anyone, no new host is trusted and no password typed.
  std::shared_ptr<SshQuestions> questions;

  bool operator==(const SshSettings&) const = default;
};

struct ModemOptions {
  // Online, received bytes are delivered and written bytes sent at the port's rate (ten bits a
  // byte), as on a real line; the transmit queue holds what waits for its time.
  bool pace = false;
  // The numbers a dial may name, with the addresses they stand for.
  NumberMap numbers;
  SshSettings ssh;

  bool operator==(const ModemOptions&) const = default;
};

// The options of the profile at `profilePath`: pacing is on when the key Tempo of section
// [Schnittstellen] starts with "J" (or "j"); the numbers are those of [Rufnummern] (where a
// number stands twice, the first counts); the SSH user and key file are the keys Benutzer and
// Schlüssel of [SSH] (the known-hosts file and the questions are the caller's to set). A
// missing file gives the defaults.
ModemOptions ReadModemOptions(const std::string& profilePath);

}  // namespace korvane
