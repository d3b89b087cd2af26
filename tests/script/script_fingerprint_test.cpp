/*
 * Checks the 32-bit fingerprint of a script: the high half is the length of its saved form, the
 * low half the sum of its bytes, each modulo 65536. The expected values are worked out by hand or
 * computed from bytes really saved through the fixture. A sum ignores order, so scripts with
 * rearranged content share a fingerprint.
 */
#include "script/script_fingerprint.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "script/script_test_fixture.h"

namespace korvane {
namespace {

using Fingerprint = testing::ScriptFileTest;

uint32_t FingerprintOfBytes(const testing::Bytes& bytes) {
  uint32_t sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
  return ((bytes.size() & 0xFFFF) << 16) | (sum & 0xFFFF);
}

TEST_F(Fingerprint, WorkedValues) {
  EXPECT_EQ(ScriptFingerprint(Script()), (8u << 16) | 248u);
  // The script header adds 249, the statement's id, kind and length 245, and the text "login:"
  // 595, which makes 1089.
  EXPECT_EQ(ScriptFingerprint(*LoginScript()), (21u << 16) | 1089u);
}

TEST_F(Fingerprint, MeasuresExactlyWhatIsSavedAndWraps) {
  Script script;
  script.Append(
      std::make_unique<ScriptStatement>(StatementKind::PUTSTR, 0x1234, std::string(300, '\xFF')));
  // The file takes 8 + 307 + 400 * 207 = 83115 bytes, so the length half wraps to 17579.
  for (int i = 0; i < 400; ++i) {
    script.Append(
        std::make_unique<ScriptStatement>(StatementKind::WAITFOR, 0, std::string(200, 'z')));
  }
  testing::Bytes saved = Saved(script);
  ASSERT_GT(saved.size(), 65536u);
  EXPECT_EQ(ScriptFingerprint(script), FingerprintOfBytes(saved));
}

TEST_F(Fingerprint, SeesLengthsAndSumsButNotOrder) {
  auto make = [] {
    auto script = std::make_unique<Script>();
    script->Append(std::make_unique<ScriptStatement>(StatementKind::WAITFOR, 0, "login:"));
    script->Append(std::make_unique<ScriptStatement>(StatementKind::PUTSTR, 0, "gast"));
    return script;
  };
  const uint32_t original = ScriptFingerprint(*make());

  auto swapped = make();
  // Detach runs first, so Insert puts the second statement in front of the only one left.
  swapped->Insert(0, swapped->Detach(1));
  EXPECT_EQ(ScriptFingerprint(*swapped), original);

  auto exchanged = make();
  exchanged->At(1).SetText("tsag");
  EXPECT_EQ(ScriptFingerprint(*exchanged), original);

  auto longer = make();
  longer->At(1).SetText("gast2");
  EXPECT_NE(ScriptFingerprint(*longer), original);

  auto more = make();
  more->Append(std::make_unique<ScriptStatement>(StatementKind::EMPTY));
  EXPECT_NE(ScriptFingerprint(*more), original);

  auto grown_and_emptied = std::make_unique<Script>();
  for (int i = 0; i < 11; ++i) grown_and_emptied->Append(std::make_unique<ScriptStatement>());
  grown_and_emptied->FreeAll();
  // Both forms take 8 bytes, but a limit of 11 instead of 10 makes the sums 249 and 248.
  EXPECT_NE(ScriptFingerprint(*grown_and_emptied), ScriptFingerprint(Script()));
}

TEST(FingerprintStreamTest, OffersNoReading) {
  FingerprintStream stream(ScriptFileTypes());
  stream.WriteWord(0x0102);
  EXPECT_EQ(stream.ReadWord(), 0);
  EXPECT_EQ(stream.Status(), StreamStatus::Error);
  EXPECT_EQ(stream.Size(), 2u);
  EXPECT_EQ(stream.Position(), 0u);
}

}  // namespace
}  // namespace korvane
