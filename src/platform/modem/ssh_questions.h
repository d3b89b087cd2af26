// What the built-in modem asks the user while it logs in to a host over SSH: whether to trust a
// host seen for the first time, the warning that a known host's key changed, a password,
// passphrase or a host's own prompt, and why a login failed. The program gives the modem an
// implementation when it starts (the windows' dialogs); tests answer from a script.
//
// The modem's own thread calls it and waits for the answer; the program's thread goes on. Every
// call is given `stillWanted`, which turns false once the dial is given up (a hang-up, a key,
// the port closed): the call then ends at once, without an answer, and takes its dialog away.
// Texts are UTF-8, composed by the modem (ssh_texts.h); a "\r" starts a new line.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/modem/secret_text.h"

namespace korvane {

using StillWanted = std::function<bool()>;

class SshQuestions {
 public:
  virtual ~SshQuestions() = default;

  // A question answered "Ja" (true) or "Nein" (false); false as well when no longer wanted.
  virtual bool Confirm(const std::string& caption, const std::string& text,
                       const StillWanted& stillWanted) = 0;
  // A warning or a failure, acknowledged with OK only.
  virtual void Tell(const std::string& caption, const std::string& text,
                    const StillWanted& stillWanted) = 0;
  // A secret typed with the input hidden; nothing when cancelled or no longer wanted.
  virtual std::optional<SecretText> AskSecret(const std::string& caption, const std::string& prompt,
                                              const StillWanted& stillWanted) = 0;
};

}  // namespace korvane
