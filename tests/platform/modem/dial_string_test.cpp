// Dial texts: modifiers, number keys, addresses and the number book.

#include "platform/modem/dial_string.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace korvane {
namespace {

// One modifier letter goes, with the blanks around it: Ttcp:host:7 loses its T and keeps the tcp:
// that follows. A leading tcp: or ssh: is a protocol and stays.
TEST(DialStringTest, ModifierAndBlanksAreTakenOff) {
  EXPECT_EQ(DialText(" T bbs.example.org "), "bbs.example.org");
  EXPECT_EQ(DialText("P5551234"), "5551234");
  EXPECT_EQ(DialText("tcp:host:7"), "tcp:host:7") << "tcp: is no tone modifier";
  EXPECT_EQ(DialText("Ttcp:host:7"), "tcp:host:7");
  EXPECT_EQ(DialText("T ssh:gast@host"), "ssh:gast@host");
  EXPECT_EQ(DialText(""), "");
}

TEST(DialStringTest, NumberKeysLeaveOutWhatADialerIgnores) {
  EXPECT_EQ(NumberKey("555-1234"), "5551234");
  EXPECT_EQ(NumberKey("(0 30) 12,34W56"), "030123456");
  EXPECT_EQ(NumberKey("w5"), "5");
  EXPECT_EQ(NumberKey("bbs.example.org"), std::nullopt);
  EXPECT_EQ(NumberKey("10.0.0.1"), std::nullopt);
  EXPECT_EQ(NumberKey("W-"), std::nullopt) << "no digit: not a number";
}

TEST(DialStringTest, Addresses) {
  struct Case {
    const char* text;
    std::optional<DialTarget> target;
  };
  // Without a port, Telnet gets 23 and SSH 22; a given port must lie between 1 and 65535. A user
  // name is taken with ssh: alone, must not be empty or hold a blank, and allows a single @. An
  // IPv6 address needs brackets when a port follows; without them ::1 is read whole as the host.
  // Brackets around a plain host name are refused.
  const Case cases[] = {
      {"bbs.example.org", DialTarget{"bbs.example.org", 23, LinkProtocol::Telnet, ""}},
      {"bbs.example.org:2323", DialTarget{"bbs.example.org", 2323, LinkProtocol::Telnet, ""}},
      {"TCP:host_1:65535", DialTarget{"host_1", 65535, LinkProtocol::Tcp, ""}},
      {"127.0.0.1:8", DialTarget{"127.0.0.1", 8, LinkProtocol::Telnet, ""}},
      {"[::1]:2323", DialTarget{"::1", 2323, LinkProtocol::Telnet, ""}},
      {"[fe80::1]", DialTarget{"fe80::1", 23, LinkProtocol::Telnet, ""}},
      {"::1", DialTarget{"::1", 23, LinkProtocol::Telnet, ""}},
      {"ssh:host", DialTarget{"host", 22, LinkProtocol::Ssh, ""}},
      {"SSH: gast@bbs.example.org:2222",
       DialTarget{"bbs.example.org", 2222, LinkProtocol::Ssh, "gast"}},
      {"ssh:root@[::1]:2200", DialTarget{"::1", 2200, LinkProtocol::Ssh, "root"}},
      {"ssh:a.b_c-d@::1", DialTarget{"::1", 22, LinkProtocol::Ssh, "a.b_c-d"}},
      {"ssh:@host", std::nullopt},
      {"ssh:us er@host", std::nullopt},
      {"ssh:a@b@host", std::nullopt},
      {"ssh:user@", std::nullopt},
      {"tcp:user@host", std::nullopt},
      {"user@host", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:", std::nullopt},
      {"host:23x", std::nullopt},
      {":23", std::nullopt},
      {"tcp:", std::nullopt},
      {"two words", std::nullopt},
      {"host/path", std::nullopt},
      {"[::1", std::nullopt},
      {"[::1]x", std::nullopt},
      {"[host]:23", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseAddress(c.text), c.target) << c.text;
}

// A number goes through the book; an empty text there is no entry.
TEST(DialStringTest, NumbersGoThroughTheBook) {
  const NumberBook book = NumberBookOf({{"5551234", "bbs.example.org:2323"},
                                        {"42", "tcp:[::1]:7"},
                                        {"22", "ssh:gast@10.0.0.1"},
                                        {"99", "not a host"},
                                        {"7", ""}});
  // The text becomes the key 5551234, the book gives the address for it, and that address is
  // parsed like a typed one.
  EXPECT_EQ(ResolveDialText("555-1234", book),
            (DialTarget{"bbs.example.org", 2323, LinkProtocol::Telnet, ""}));
  EXPECT_EQ(ResolveDialText("42", book), (DialTarget{"::1", 7, LinkProtocol::Tcp, ""}));
  EXPECT_EQ(ResolveDialText("22", book), (DialTarget{"10.0.0.1", 22, LinkProtocol::Ssh, "gast"}));
  // Three ways to find nothing: the entry for 99 is no valid address, the one for 7 is empty, and
  // 123 is not in the book.
  EXPECT_EQ(ResolveDialText("99", book), std::nullopt);
  EXPECT_EQ(ResolveDialText("7", book), std::nullopt);
  EXPECT_EQ(ResolveDialText("123", book), std::nullopt);
  // Has letters, so it is no number and is parsed directly, without an entry in the book.
  EXPECT_EQ(ResolveDialText("other.host", book),
            (DialTarget{"other.host", 23, LinkProtocol::Telnet, ""}));
}

}  // namespace
}  // namespace korvane
