// A user who answers the modem's SSH questions from a script, from the modem's own thread: every
// question is recorded (its kind, caption and text) and answered from a queue of answers ("Nein"
// and cancel once the queue is empty). Safe to read from the test's thread while the modem asks.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/modem/ssh_questions.h"

namespace korvane::testing {

class ScriptedSshQuestions final : public SshQuestions {
 public:
  enum class Kind { Confirm, Tell, Secret };
  struct Asked {
    Kind kind;
    std::string caption;
    std::string text;
  };

  bool Confirm(const std::string& caption, const std::string& text,
               const StillWanted& /*stillWanted*/) override {
    std::lock_guard lock(mutex_);
    asked_.push_back({Kind::Confirm, caption, text});
    if (confirms_.empty()) return false;
    const bool yes = confirms_.front();
    confirms_.pop_front();
    return yes;
  }
  void Tell(const std::string& caption, const std::string& text,
            const StillWanted& /*stillWanted*/) override {
    std::lock_guard lock(mutex_);
    asked_.push_back({Kind::Tell, caption, text});
  }
  std::optional<SecretText> AskSecret(const std::string& caption, const std::string& prompt,
                                      const StillWanted& stillWanted) override {
    std::unique_lock lock(mutex_);
    asked_.push_back({Kind::Secret, caption, prompt});
    if (holdSecrets_) {
      // Waits as a user who does not answer would, until the dial is given up.
      lock.unlock();
      while (stillWanted()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return std::nullopt;
    }
    if (secrets_.empty()) return std::nullopt;
    std::string secret = std::move(secrets_.front());
    secrets_.pop_front();
    return SecretText(std::move(secret));
  }

  void QueueConfirm(bool yes) {
    std::lock_guard lock(mutex_);
    confirms_.push_back(yes);
  }
  void QueueSecret(std::string secret) {
    std::lock_guard lock(mutex_);
    secrets_.push_back(std::move(secret));
  }
  // Secrets are not answered: the question stays up until the dial is given up.
  void HoldSecrets() {
    std::lock_guard lock(mutex_);
    holdSecrets_ = true;
  }
  std::vector<Asked> AskedSoFar() const {
    std::lock_guard lock(mutex_);
    return asked_;
  }

 private:
  mutable std::mutex mutex_;
  std::deque<bool> confirms_;
  std::deque<std::string> secrets_;
  bool holdSecrets_ = false;
  std::vector<Asked> asked_;
};

}  // namespace korvane::testing
