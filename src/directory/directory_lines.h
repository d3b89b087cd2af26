// The directory dialog's working copy of the phone directory: one line of fixed columns per
// entry (LineText), in the user's order, unsorted. Each line keeps the entry it stands for
// beside it, so that confirming the dialog gives back every entry it did not edit exactly as
// it was, also one whose texts do not fit the columns (a name over 13 or a number over 16
// characters, or the over-long line) and so could not be rebuilt from its line. An edited or
// added line stands for the entry made from the entry dialog's texts.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "directory/directory_collection.h"
#include "directory/directory_entry.h"

namespace korvane {

class DirectoryLines {
 public:
  // The lines of the directory's entries, in order.
  explicit DirectoryLines(const DirectoryCollection& directory);

  int Count() const { return static_cast<int>(lines_.size()); }
  // The line at 0 <= index < Count (std::out_of_range otherwise), and its entry.
  const std::string& Text(int index) const { return lines_.at(Slot(index)).text; }
  const DirectoryEntry& Entry(int index) const { return *lines_.at(Slot(index)).entry; }

  // Puts the entry's line in front of the line at 0 <= index <= Count. False, and nothing
  // changes, for a bad index, a null entry or a directory that is full.
  bool Insert(int index, std::unique_ptr<DirectoryEntry> entry);
  // Puts the entry's line in place of the line at the index. False for a bad index or none.
  bool Replace(int index, std::unique_ptr<DirectoryEntry> entry);
  // Deletes the line; false for a bad index.
  bool Remove(int index);

  // The directory's entries replaced by the lines' entries, first line first.
  void RebuildDirectory(DirectoryCollection& directory) const;

 private:
  struct Line {
    std::string text;
    std::unique_ptr<DirectoryEntry> entry;
  };

  static std::size_t Slot(int index) { return static_cast<std::size_t>(index); }
  static Line LineOf(std::unique_ptr<DirectoryEntry> entry);
  bool Holds(int index) const { return index >= 0 && index < Count(); }

  std::vector<Line> lines_;
};

// An independent copy of the entry.
std::unique_ptr<DirectoryEntry> CopyOf(const DirectoryEntry& entry);

}  // namespace korvane
