/*
 * Fills the folder in three steps: profile, login script, phone directory. A failed step doesn't
 * stop the later ones; it only makes the result false.
 */
#include "demo/demo_home.h"

#include <memory>

#include "demo/demo_login.h"
#include "directory/directory_collection.h"
#include "directory/directory_entry.h"
#include "directory/directory_file.h"
#include "platform/profile.h"
#include "platform/program_paths.h"
#include "script/script.h"
#include "script/script_file.h"

namespace korvane::demo {

namespace {
constexpr char kPortsSection[] = "Schnittstellen";
constexpr char kCom1Key[] = "COM1";
constexpr char kBuiltInModem[] = "modem";
constexpr char kNumbersSection[] = "Rufnummern";
}  // namespace

bool PrepareDemoHome(const std::string& home, int port, UserQuestions& questions) {
  const std::string ini = home + "KORVANE.INI";
  bool ok = true;
  // A COM1 entry that is present but empty counts as missing too.
  if (ReadProfileString(kPortsSection, kCom1Key, "", ini).empty()) {
    ok = WriteProfileString(kPortsSection, kCom1Key, kBuiltInModem, ini);
  }
  ok = WriteProfileString(kNumbersSection, kDemoNumberKey, "127.0.0.1:" + std::to_string(port),
                          ini) &&
       ok;

  const std::string scriptName = std::string(kDemoScriptName) + ".SCR";
  if (!FindFileIgnoringCase(home, scriptName)) {
    const std::unique_ptr<Script> script = MakeDemoLoginScript();
    ok = SaveScript(*script, home + scriptName) && ok;
  }

  if (!FindFileIgnoringCase(home, std::string(kDirectoryFileName))) {
    DirectoryCollection directory;
    // The entry keeps the dash, 555-0100; the number book's key is 5550100.
    directory.Append(DirectoryEntry::Create(kDemoEntryName, kDemoNumber, kDemoScriptName));
    ok = SaveDirectory(directory, questions, DirectoryFilePath(home)) && ok;
  }
  return ok;
}

}  // namespace korvane::demo
