// Dial texts, number keys and addresses.

#include "platform/modem/dial_string.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace korvane {
namespace {

constexpr std::string_view kRawPrefix = "tcp:";
constexpr std::string_view kSshPrefix = "ssh:";
constexpr uint16_t kTelnetPort = 23;
constexpr uint16_t kSshPort = 22;

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // std::tolower is undefined for negative values, which a plain char may hold for bytes
           // above 127; the cast keeps them in range.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  return text;
}

bool IsHostNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool IsV6Char(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

std::optional<uint16_t> ParsePort(std::string_view text) {
  // from_chars takes neither sign nor blanks for an unsigned value, and end must reach the end of
  // the text, so "+23" and "23x" fail just as "0" and "65536" do.
  unsigned value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value == 0 ||
      value > 65535)
    return std::nullopt;
  return static_cast<uint16_t>(value);
}

}  // namespace

std::string DialText(std::string_view afterD) {
  std::string_view text = Trim(afterD);
  // The "tcp:" test comes before the modifier test, since its t would otherwise be cut off as tone
  // dialling. "T 555-1234" gives "555-1234", while "tcp:host" stays whole.
  if (!text.empty() && !StartsWithIgnoringCase(text, kRawPrefix)) {
    const char first = static_cast<char>(std::toupper(static_cast<unsigned char>(text.front())));
    if (first == 'T' || first == 'P') text = Trim(text.substr(1));
  }
  return std::string(text);
}

std::optional<std::string> NumberKey(std::string_view text) {
  std::string key;
  for (char c : text) {
    if (std::isdigit(static_cast<unsigned char>(c))) {
      key += c;
    } else if (!(c == ' ' || c == '-' || c == '(' || c == ')' || c == ',' || c == 'W' ||
                 c == 'w')) {
      return std::nullopt;
    }
  }
  if (key.empty()) return std::nullopt;
  return key;
}

std::optional<DialTarget> ParseAddress(std::string_view text) {
  DialTarget target;
  text = Trim(text);
  if (StartsWithIgnoringCase(text, kRawPrefix)) {
    target.protocol = LinkProtocol::Tcp;
    text = Trim(text.substr(kRawPrefix.size()));
  } else if (StartsWithIgnoringCase(text, kSshPrefix)) {
    target.protocol = LinkProtocol::Ssh;
    text = Trim(text.substr(kSshPrefix.size()));
    // Only the SSH branch splits off a user. With any other protocol the "@" stays in the host and
    // fails the character check, as a second "@" does here.
    if (const size_t at = text.find('@'); at != std::string_view::npos) {
      const std::string_view user = text.substr(0, at);
      if (user.empty() || !std::all_of(user.begin(), user.end(), IsHostNameChar))
        return std::nullopt;
      target.user = std::string(user);
      text = text.substr(at + 1);
    }
  }
  std::string_view host = text;
  std::string_view port;
  // "[::1]:2323" gives host "::1", rest ":2323" and port "2323"; the brackets keep the address's
  // colons apart from the one before the port.
  if (!text.empty() && text.front() == '[') {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return std::nullopt;
      port = rest.substr(1);
      if (port.empty()) return std::nullopt;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsV6Char)) return std::nullopt;
  } else if (std::count(text.begin(), text.end(), ':') > 1) {
    // With two or more colons a port could not be told from the last group, so the whole text is
    // the host and the default port applies.
    if (!std::all_of(host.begin(), host.end(), IsV6Char)) return std::nullopt;  // bare IPv6
  } else {
    if (const size_t colon = text.find(':'); colon != std::string_view::npos) {
      host = text.substr(0, colon);
      port = text.substr(colon + 1);
      // A colon with nothing behind it is refused here, because further down an empty port means
      // the default.
      if (port.empty()) return std::nullopt;
    }
    if (host.empty() || !std::all_of(host.begin(), host.end(), IsHostNameChar)) return std::nullopt;
  }
  target.host = std::string(host);
  target.port = target.protocol == LinkProtocol::Ssh ? kSshPort : kTelnetPort;
  if (!port.empty()) {
    auto number = ParsePort(port);
    if (!number) return std::nullopt;
    target.port = *number;
  }
  return target;
}

std::optional<DialTarget> ResolveDialText(std::string_view text, const NumberBook& book) {
  if (auto key = NumberKey(text)) {
    if (!book) return std::nullopt;
    auto mapped = book(*key);
    if (!mapped) return std::nullopt;
    // The mapped text is not looked up again, so an entry must name a host, not another number.
    return ParseAddress(*mapped);
  }
  return ParseAddress(text);
}

NumberBook NumberBookOf(NumberMap numbers) {
  // The lambda owns the map, so the book stays valid after the caller's map is gone.
  return [numbers = std::move(numbers)](const std::string& key) -> std::optional<std::string> {
    const auto found = numbers.find(key);
    if (found == numbers.end() || found->second.empty()) return std::nullopt;
    return found->second;
  };
}

}  // namespace korvane
