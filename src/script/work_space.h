// The statement list of the script editor and of the script monitor, without a window system:
// the script it shows, which statement is in the first row (TopIndex), where the statement
// column starts (OriginX, OriginY), the selection, and the file the script belongs to with the
// fingerprint it had when it was last created, opened or saved.
//
// Rows are 60 pixels apart; the list shows the statements from TopIndex on, as many as its
// height allows (height div 60, plus 1: the last row may be cut off). A press on a statement
// box selects that statement when none is selected and removes the selection when one is.
// TopIndex and the selection always name a statement (an empty script: TopIndex 0 and no
// selection).
//
// In the editor the list owns its script; in the monitor it borrows the running script, which
// stays the runner's, and ignores presses.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "script/script.h"
#include "script/statement_kind.h"

namespace korvane {

class WorkSpace {
 public:
  // The index HitTest gives for a point on no statement.
  static constexpr int16_t kNoStatement = -1;

  // A list of a new, empty script of its own, unnamed, with its fingerprint taken.
  WorkSpace();

  // The script shown.
  Script& CurrentScript() { return *script_; }
  const Script& CurrentScript() const { return *script_; }
  int Count() const { return script_->Count(); }
  // Shows `script`, which the list owns from now on (the previous one is freed): the first
  // statement in the first row, no selection, the fingerprint taken. The file name stays.
  void Own(std::unique_ptr<Script> script);
  // Shows a script that someone else owns and that outlives the list; the list's own script
  // is freed. A borrowing list is read-only: presses and double clicks change nothing.
  void Borrow(Script& script);
  bool ReadOnly() const { return owned_ == nullptr; }

  int16_t TopIndex() const { return top_index_; }
  // Makes `index` the first row, kept within 0 to Count - 1. True when TopIndex changed.
  bool SetTopIndex(int index);
  int16_t OriginX() const { return origin_x_; }
  void SetOriginX(int16_t x) { origin_x_ = x; }
  int16_t OriginY() const { return origin_y_; }

  // The file of the script (ANSI, a full path); empty until it is opened or saved.
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string path) { file_name_ = std::move(path); }
  uint32_t SavedFingerprint() const { return saved_fingerprint_; }
  // Takes the fingerprint of the script as it is now: it counts as saved.
  void TakeFingerprint();
  // True when the script's stored form differs from the saved one in length or byte sum.
  bool Changed() const;

  bool HasSelection() const { return has_selection_; }
  // The selected statement; kNoStatement without a selection.
  int16_t SelectedIndex() const { return has_selection_ ? selected_index_ : kNoStatement; }
  void ClearSelection() { has_selection_ = false; }

  // The statement whose box holds the point (client coordinates), or kNoStatement. The box of
  // the row r covers the columns OriginX to OriginX + 38 and the lines strictly between
  // OriginY + 60 r and OriginY + 60 r + 38.
  int HitTest(int x, int y) const;

  // A press at the point: on a statement, selects it when nothing is selected and removes the
  // selection otherwise. True when the selection changed.
  bool Press(int x, int y);
  // A double click at the point: the statement whose value is to be edited, or kNoStatement;
  // the selection goes.
  int DoubleClick(int x, int y);

  // The Delete key: frees the selected statement (those behind it move up). False, and
  // nothing changes, without a selection.
  bool DeleteSelected();
  // The Insert key, for a list `clientHeight` pixels high: a new EMPTY statement before the
  // selected one (the selection goes), or without a selection at the end, scrolled so that it
  // is in the last complete row. False, and nothing changes, when the script is full.
  bool InsertEmpty(int clientHeight);
  // A command dropped on the statement `index`: it is replaced by a new statement of `kind`
  // with Value 0 and no text. The selection stays. False for an index that names no statement.
  bool Replace(int index, StatementKind kind);

  // The rows a list `clientHeight` pixels high has room for (the last may be cut off).
  static int RowsInView(int clientHeight);
  // The rows drawn: the statements from TopIndex on that have room.
  int RowsShown(int clientHeight) const;
  // The top edge of the row r (0 for the first row).
  int RowTop(int row) const;
  // The scroll bar's range is 0 to this: the last statement (0 for an empty script).
  int ScrollMax() const;

 private:
  // TopIndex and the selection within the script after it changed.
  void KeepWithinScript();

  std::unique_ptr<Script> owned_;
  Script* script_;
  int16_t top_index_ = 0;
  int16_t origin_x_;
  int16_t origin_y_;
  uint32_t saved_fingerprint_ = 0;
  std::string file_name_;
  bool has_selection_ = false;
  int16_t selected_index_ = kNoStatement;
};

}  // namespace korvane
