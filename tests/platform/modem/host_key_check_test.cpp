// What is done with a host's key for each thing the known-hosts file may say of it, with a
// scripted user; and the cleaning of what a host sends to be shown.

#include "platform/modem/host_key_check.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/modem/ssh_texts.h"
#include "support/scripted_ssh_questions.h"

namespace korvane {
namespace {

using testing::ScriptedSshQuestions;
using Kind = ScriptedSshQuestions::Kind;

const HostKeyFacts kFacts{"bbs.example.org:2222", "SHA256:new", "SHA256:old",
                          "/home/k/known_hosts"};

bool Wanted() {
  return true;
}

TEST(HostKeyCheckTest, EachStateOfTheFileHasItsVerdict) {
  struct Case {
    KnownHost state;
    bool answer;  // the user's "Ja" or "Nein", should a question come
    HostKeyVerdict verdict;
    bool asked;  // a question (Ja/Nein) came
    bool told;   // a warning came
  };
  const Case cases[] = {
      {KnownHost::Match, true, HostKeyVerdict::Go, false, false},
      {KnownHost::Unknown, true, HostKeyVerdict::StoreAndGo, true, false},
      {KnownHost::Unknown, false, HostKeyVerdict::Refuse, true, false},
      // A changed key is never put to the user as a question, whatever the user would answer.
      {KnownHost::Changed, true, HostKeyVerdict::Refuse, false, true},
      {KnownHost::OtherType, true, HostKeyVerdict::Refuse, false, true},
      {KnownHost::Unreadable, true, HostKeyVerdict::Refuse, false, true},
  };
  for (const Case& c : cases) {
    ScriptedSshQuestions user;
    user.QueueConfirm(c.answer);
    EXPECT_EQ(JudgeHostKey(c.state, kFacts, &user, Wanted), c.verdict) << static_cast<int>(c.state);
    bool asked = false;
    bool told = false;
    for (const auto& q : user.AskedSoFar()) {
      asked |= q.kind == Kind::Confirm;
      told |= q.kind == Kind::Tell;
    }
    EXPECT_EQ(asked, c.asked) << static_cast<int>(c.state);
    EXPECT_EQ(told, c.told) << static_cast<int>(c.state);
  }
}

TEST(HostKeyCheckTest, TheTextsNameTheHostAndTheFingerprints) {
  ScriptedSshQuestions user;
  user.QueueConfirm(false);
  JudgeHostKey(KnownHost::Unknown, kFacts, &user, Wanted);
  JudgeHostKey(KnownHost::Changed, kFacts, &user, Wanted);
  const auto asked = user.AskedSoFar();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Unbekannter Rechner");
  EXPECT_NE(asked[0].text.find("bbs.example.org:2222"), std::string::npos) << asked[0].text;
  EXPECT_NE(asked[0].text.find("SHA256:new"), std::string::npos) << asked[0].text;
  for (const char* part : {"bbs.example.org:2222", "Bekannter Fingerabdruck:\rSHA256:old",
                           "Neuer Fingerabdruck:\rSHA256:new", "/home/k/known_hosts"})
    EXPECT_NE(asked[1].text.find(part), std::string::npos) << part << "\n" << asked[1].text;
}

TEST(HostKeyCheckTest, WithNobodyToAskANewHostIsRefused) {
  EXPECT_EQ(JudgeHostKey(KnownHost::Unknown, kFacts, nullptr, Wanted), HostKeyVerdict::Refuse);
  EXPECT_EQ(JudgeHostKey(KnownHost::Match, kFacts, nullptr, Wanted), HostKeyVerdict::Go);
}

TEST(SshTextsTest, WhatAHostSendsIsShownWithoutItsControls) {
  EXPECT_EQ(ssh_texts::Shown("Password: "), "Password:");
  EXPECT_EQ(ssh_texts::Shown("a\x1b[2Jb\nc\r\x07"), "a [2Jb\rc");
  EXPECT_EQ(ssh_texts::Shown("\xC3\xA4\xC3\xA4", 3), "\xC3\xA4") << "no character cut in two";
  EXPECT_EQ(ssh_texts::Shown(std::string(1000, 'x')).size(), 400u);
  EXPECT_EQ(ssh_texts::HostLabel("host", 22), "host");
  EXPECT_EQ(ssh_texts::HostLabel("::1", 2222), "[::1]:2222");
}

}  // namespace
}  // namespace korvane
