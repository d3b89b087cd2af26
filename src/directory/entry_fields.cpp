/*
 * Converts between a directory entry and the three plain texts a user edits, and tests a script
 * name for path characters. Going to fields cuts long texts, so a round trip can lose characters.
 */
#include "directory/entry_fields.h"

namespace korvane {

namespace {

std::string FieldText(const OwnedText& text) {
  return text ? text->substr(0, EntryFields::kMaxText) : std::string();
}

std::string_view WithoutTrailingBlanks(std::string_view text) {
  // For "Bob  " the last non-blank is at 2, so three characters stay. Text of blanks alone finds
  // none and becomes empty.
  const std::size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

EntryFields FieldsOf(const DirectoryEntry& entry) {
  return {FieldText(entry.Name()), FieldText(entry.Phone()), FieldText(entry.ScriptName())};
}

std::unique_ptr<DirectoryEntry> EntryFromFields(const EntryFields& fields) {
  return DirectoryEntry::Create(WithoutTrailingBlanks(fields.name),
                                WithoutTrailingBlanks(fields.phone),
                                WithoutTrailingBlanks(fields.script));
}

bool ScriptNameHasPath(std::string_view script) {
  // One such character anywhere is enough: "sub/login" and "c:login" both count, "login.scr" does
  // not.
  return script.find_first_of("/\\:") != std::string_view::npos;
}

}  // namespace korvane
