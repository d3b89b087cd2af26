// The German texts of the SSH login: the questions, the warnings and the prompts the modem puts
// to the user (ssh_questions.h), in UTF-8, and the cleaning of what a host sends to be shown.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::ssh_texts {

// The host as the user dialled it: "name", with ":port" (IPv6 in brackets) when it is not 22.
std::string HostLabel(const std::string& host, uint16_t port);

// Text a host sent for the user to read (a prompt, an instruction): control characters become
// blanks, a line break "\r", and it is cut to `limit` bytes without splitting a UTF-8 character.
std::string Shown(std::string_view remote, size_t limit = 400);

inline constexpr const char* kNewHostCaption = "Unbekannter Rechner";
std::string NewHost(const std::string& host, const std::string& fingerprint);

inline constexpr const char* kChangedHostCaption = "Achtung";
std::string ChangedHost(const std::string& host, const std::string& known,
                        const std::string& offered, const std::string& knownHostsFile);
std::string KnownHostsUnreadable(const std::string& knownHostsFile);

inline constexpr const char* kLoginCaption = "Anmeldung";
std::string PasswordPrompt(const std::string& user, const std::string& host, bool again);
std::string PassphrasePrompt(const std::string& keyFile, bool again);
std::string HostPrompt(const std::string& host, const std::string& instruction,
                       const std::string& prompt);

inline constexpr const char* kLoginFailedCaption = "Anmeldung fehlgeschlagen";
std::string LoginRefused(const std::string& user, const std::string& host);

}  // namespace korvane::ssh_texts
