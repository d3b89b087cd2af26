// What the built-in modem dials: the text of an ATD command names a host (a name or an IPv4 or
// IPv6 address, with an optional port, "tcp:" in front for a raw connection instead of telnet,
// "ssh:" for a secure shell with an optional user: "ssh:user@host:port") or a phone number, which
// the number book (the section [Rufnummern] of KORVANE.INI) maps to such a host
// ("5551234=bbs.example.org:2323"), so the numbers of the phone directory keep working.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace korvane {

// How the connection talks: telnet (the default), plain bytes, or a secure shell.
enum class LinkProtocol { Telnet, Tcp, Ssh };

struct DialTarget {
  std::string host;
  uint16_t port = 23;
  LinkProtocol protocol = LinkProtocol::Telnet;
  // The user an SSH login is for; "" for the one the settings name (or the login name).
  std::string user;

  bool operator==(const DialTarget&) const = default;
};

// The dial text of an ATD command (what follows the D): blanks around it removed, and one
// leading T or P (tone or pulse) taken as the dial modifier, unless the text starts "tcp:".
// ("ssh:" starts with no modifier letter.)
std::string DialText(std::string_view afterD);

// The key a number is looked up by: its digits, with blanks, "-", "(", ")", "," and "W" left
// out. Nothing when the text holds anything else or no digit at all (it names a host).
std::optional<std::string> NumberKey(std::string_view text);

// A host with an optional port: "name", "name:port", "1.2.3.4:port", "[v6]:port" or a bare
// IPv6 address, "tcp:" in front for a raw connection, "ssh:" for a secure shell (port 22 by
// default), which may name its user before an "@" (letters, digits, ".", "_" and "-"). Nothing
// when the host is empty or holds characters no host name has, the port is not a number from 1
// to 65535, or a user is named for anything but SSH or is empty.
std::optional<DialTarget> ParseAddress(std::string_view text);

// Looks a number key up; the mapped text or nothing.
using NumberBook = std::function<std::optional<std::string>(const std::string& key)>;

// The target of a dial text: a number through the book, anything else as an address. Nothing
// when the number is not in the book or the text is no address.
std::optional<DialTarget> ResolveDialText(std::string_view text, const NumberBook& book);

// The numbers of a book by their keys (NumberKey), each with the text it stands for.
using NumberMap = std::map<std::string, std::string>;

// Looks number keys up in `numbers`; a number whose text is empty is not in the book.
NumberBook NumberBookOf(NumberMap numbers);

}  // namespace korvane
