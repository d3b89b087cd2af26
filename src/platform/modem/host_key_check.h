// What is done with the key a host shows, given what the known-hosts file says of it: a key
// that matches goes on; a host seen for the first time is shown with the key's fingerprint and
// goes on (its key stored) only when the user answers "Ja"; a key that differs from the one
// stored (or of another type than the one stored) ends the dial with a warning that names both
// fingerprints and offers nothing to accept; a file that cannot be read ends it as well. The
// check is never skipped: without anyone to ask, a new host is refused.
#pragma once

#include <string>

#include "platform/modem/ssh_questions.h"

namespace korvane {

// What the known-hosts file says of the host's key.
enum class KnownHost { Match, Unknown, Changed, OtherType, Unreadable };

enum class HostKeyVerdict { Go, StoreAndGo, Refuse };

struct HostKeyFacts {
  std::string host;            // as the user dialled it (ssh_texts::HostLabel)
  std::string offered;         // the fingerprint of the key the host showed ("SHA256:...")
  std::string known;           // the fingerprint stored for the host, when there is one
  std::string knownHostsFile;  // the file's path, for the warning
};

HostKeyVerdict JudgeHostKey(KnownHost state, const HostKeyFacts& facts, SshQuestions* questions,
                            const StillWanted& stillWanted);

}  // namespace korvane
