/*
 * Keeps a list of display texts, each paired with its own copy of a directory entry, so that edits
 * touch neither the source directory nor its entries until they are written back. Changes go
 * through index checks and report failure by returning false, with the lines left as they were.
 */
#include "directory/directory_lines.h"

#include <utility>

namespace korvane {

std::unique_ptr<DirectoryEntry> CopyOf(const DirectoryEntry& entry) {
  return DirectoryEntry::Create(entry.Name(), entry.Phone(), entry.ScriptName());
}

DirectoryLines::DirectoryLines(const DirectoryCollection& directory) {
  lines_.reserve(static_cast<std::size_t>(directory.Count()));
  for (int i = 0; i < directory.Count(); ++i) lines_.push_back(LineOf(CopyOf(directory.At(i))));
}

DirectoryLines::Line DirectoryLines::LineOf(std::unique_ptr<DirectoryEntry> entry) {
  // The text is taken while `entry` still owns the object; the next line moves it away.
  std::string text = entry->LineText();
  return {std::move(text), std::move(entry)};
}

bool DirectoryLines::Insert(int index, std::unique_ptr<DirectoryEntry> entry) {
  // An index equal to Count is allowed and appends. The size limit is the collection's own, so
  // that a full list of lines still fits when it is written back.
  if (!entry || index < 0 || index > Count() || Count() >= ObjectCollection::kMaxCount) {
    return false;
  }
  lines_.insert(lines_.begin() + index, LineOf(std::move(entry)));
  return true;
}

bool DirectoryLines::Replace(int index, std::unique_ptr<DirectoryEntry> entry) {
  if (!entry || !Holds(index)) return false;
  lines_[Slot(index)] = LineOf(std::move(entry));
  return true;
}

bool DirectoryLines::Remove(int index) {
  if (!Holds(index)) return false;
  lines_.erase(lines_.begin() + index);
  return true;
}

void DirectoryLines::RebuildDirectory(DirectoryCollection& directory) const {
  // The old entries go first, then copies are appended, so the lines keep their own entries and
  // stay usable afterwards.
  directory.FreeAll();
  for (const Line& line : lines_) directory.Append(CopyOf(*line.entry));
}

}  // namespace korvane
