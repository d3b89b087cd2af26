// The host key's verdict.

#include "platform/modem/host_key_check.h"

#include "platform/modem/ssh_texts.h"

namespace korvane {

// Turns the known-hosts state into a verdict and stores nothing itself; StoreAndGo leaves saving
// the key to the caller. With null questions, only Match gets anything but Refuse.
HostKeyVerdict JudgeHostKey(KnownHost state, const HostKeyFacts& facts, SshQuestions* questions,
                            const StillWanted& stillWanted) {
  switch (state) {
    case KnownHost::Match:
      return HostKeyVerdict::Go;
    case KnownHost::Unknown:
      // The null test must stay first, as && then skips the call through the pointer.
      if (questions != nullptr &&
          questions->Confirm(ssh_texts::kNewHostCaption,
                             ssh_texts::NewHost(facts.host, facts.offered), stillWanted))
        return HostKeyVerdict::StoreAndGo;
      return HostKeyVerdict::Refuse;
    case KnownHost::Changed:
    case KnownHost::OtherType:
      // The warning doesn't affect the verdict; an empty stored fingerprint is passed as "?".
      if (questions != nullptr)
        questions->Tell(ssh_texts::kChangedHostCaption,
                        ssh_texts::ChangedHost(facts.host, facts.known.empty() ? "?" : facts.known,
                                               facts.offered, facts.knownHostsFile),
                        stillWanted);
      return HostKeyVerdict::Refuse;
    case KnownHost::Unreadable:
      if (questions != nullptr)
        questions->Tell(ssh_texts::kChangedHostCaption,
                        ssh_texts::KnownHostsUnreadable(facts.knownHostsFile), stillWanted);
      return HostKeyVerdict::Refuse;
  }
  // Every enumerator returns above, so only a value outside the enum gets here, and it is refused.
  return HostKeyVerdict::Refuse;
}

}  // namespace korvane
