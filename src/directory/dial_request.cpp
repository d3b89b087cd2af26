/*
 * Hands an entry's number and script name to the session, passing an empty string for an absent
 * text instead of skipping it.
 */
#include "directory/dial_request.h"

namespace korvane {

bool PrepareDial(const DirectoryEntry& entry, SessionState& session) {
  const OwnedText& phone = entry.Phone();
  if (TextLength(phone) > kMaxNumberToDial) return false;
  session.SetNumberToDial(phone ? *phone : std::string());
  const OwnedText& script = entry.ScriptName();
  session.SetScriptToRun(script ? *script : std::string());
  return true;
}

}  // namespace korvane
