// The modem's settings as KORVANE.INI gives them: pacing, and the number book.

#include "platform/modem/modem_options.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/profile.h"
#include "support/temp_directory.h"

namespace korvane {
namespace {

// Takes one temporary profile through ReadModemOptions in stages: missing, written whole, then
// changed key by key with WriteProfileString. The file is read again at each stage, so a change
// shows only in options read after it.
TEST(ModemOptionsTest, PacingAndTheNumbersComeFromTheProfile) {
  testing::TempDirectory home;
  const std::string ini = home.File("KORVANE.INI");
  EXPECT_EQ(ReadModemOptions(ini), ModemOptions{}) << "no profile: no pacing, no numbers";

  ASSERT_TRUE(testing::TempDirectory::WriteAll(
      ini,
      "[Schnittstellen]\nTempo=ja\n"
      "[Rufnummern]\n5551234 = \"bbs.example.org:2323\"\n42=tcp:[::1]:7\n42=second.example.org\n"));
  // Neither the quotes nor the blanks around the equals sign end up in the number or its address.
  const ModemOptions options = ReadModemOptions(ini);
  EXPECT_TRUE(options.pace);
  EXPECT_EQ(options.numbers,
            (NumberMap{{"5551234", "bbs.example.org:2323"}, {"42", "tcp:[::1]:7"}}))
      << "a number that stands twice: the first counts";

  ASSERT_TRUE(WriteProfileString("SSH", "Benutzer", "gast", ini));
  ASSERT_TRUE(WriteProfileString("SSH", "Schl\xFCssel", "/home/k/id_ed25519", ini));  // ANSI
  const SshSettings ssh = ReadModemOptions(ini).ssh;
  EXPECT_EQ(ssh.user, "gast");
  EXPECT_EQ(ssh.keyFile, "/home/k/id_ed25519");

  // Tempo is still ja before the first pass, so a false here shows that the written value took
  // effect.
  for (const char* tempo : {"N", "", "nein", "1"}) {
    ASSERT_TRUE(WriteProfileString("Schnittstellen", "Tempo", tempo, ini));
    EXPECT_FALSE(ReadModemOptions(ini).pace) << tempo;
  }
}

}  // namespace
}  // namespace korvane
