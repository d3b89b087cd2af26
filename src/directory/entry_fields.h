// The three texts of one directory line as the entry dialog edits them: name, phone number and
// script name, each at most 39 characters of 8-bit ANSI. The fields are filled from an entry
// (an absent text gives an empty field) and make the entry that the edited line stands for.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "directory/directory_entry.h"

namespace korvane {

struct EntryFields {
  // The most characters a field takes.
  static constexpr std::size_t kMaxText = 39;

  std::string name;
  std::string phone;
  std::string script;

  friend bool operator==(const EntryFields&, const EntryFields&) = default;
};

// The entry's texts, each cut to kMaxText characters.
EntryFields FieldsOf(const DirectoryEntry& entry);

// The entry the fields stand for: each text without its trailing blanks (as its directory line
// would give it back; leading blanks stay), an empty text as none.
std::unique_ptr<DirectoryEntry> EntryFromFields(const EntryFields& fields);

// True when the script name names a file elsewhere than in the program directory: it holds a
// slash, a backslash or a drive's colon. The script runner only looks in the program directory.
bool ScriptNameHasPath(std::string_view script);

}  // namespace korvane
