/*
 * Keeps the state behind a scrolling column of statement rows and turns points into statement
 * indexes. The owning pointer is set only while the list may edit, so the editing methods ask
 * ReadOnly first. Presses and double clicks go through HitTest, and edits that change the
 * statement count end in KeepWithinScript, which brings the first row and the selection back into
 * range.
 */
#include "script/work_space.h"

#include <algorithm>

#include "script/script_fingerprint.h"
#include "script/statement_row_geometry.h"

namespace korvane {

namespace geo = row_geometry;

WorkSpace::WorkSpace()
    : owned_(std::make_unique<Script>()),
      script_(owned_.get()),
      origin_x_(geo::kOriginX),
      origin_y_(geo::kOriginY) {
  TakeFingerprint();
}

void WorkSpace::Own(std::unique_ptr<Script> script) {
  if (!script) return;
  owned_ = std::move(script);
  script_ = owned_.get();
  top_index_ = 0;
  has_selection_ = false;
  TakeFingerprint();
}

void WorkSpace::Borrow(Script& script) {
  script_ = &script;
  // An empty owned_ is what ReadOnly tests, so this line also switches off presses, insertion,
  // deletion and replacement.
  owned_.reset();
  top_index_ = 0;
  has_selection_ = false;
  TakeFingerprint();
}

bool WorkSpace::SetTopIndex(int index) {
  // The clamp comes before the narrowing to 16 bits, so an index such as 70000 ends at ScrollMax
  // instead of wrapping.
  const int16_t top = static_cast<int16_t>(std::clamp(index, 0, ScrollMax()));
  const bool changed = top != top_index_;
  top_index_ = top;
  return changed;
}

void WorkSpace::TakeFingerprint() {
  saved_fingerprint_ = ScriptFingerprint(*script_);
}

bool WorkSpace::Changed() const {
  return ScriptFingerprint(*script_) != saved_fingerprint_;
}

int WorkSpace::HitTest(int x, int y) const {
  const int dx = x - origin_x_;
  const int dy = y - origin_y_;
  if (dx < 0 || dy < 0 || dx > geo::kBoxSize) return kNoStatement;
  const int row = dy / geo::kRowPitch;
  const int inRow = dy - row * geo::kRowPitch;
  // With the 60-pixel pitch and the 38-pixel box, dy = 130 gives row 2 and inRow 10, a hit; dy =
  // 165 gives inRow 45, the gap below the box.
  if (inRow <= 0 || inRow >= geo::kBoxSize) return kNoStatement;
  const int index = top_index_ + row;
  return index <= Count() - 1 ? index : kNoStatement;
}

bool WorkSpace::Press(int x, int y) {
  if (ReadOnly()) return false;
  const int index = HitTest(x, y);
  if (index == kNoStatement) return false;
  has_selection_ = !has_selection_;
  selected_index_ = static_cast<int16_t>(index);
  return true;
}

int WorkSpace::DoubleClick(int x, int y) {
  if (ReadOnly()) return kNoStatement;
  const int index = HitTest(x, y);
  if (index != kNoStatement) has_selection_ = false;
  return index;
}

bool WorkSpace::DeleteSelected() {
  if (ReadOnly() || !has_selection_) return false;
  script_->Free(selected_index_);
  has_selection_ = false;
  // Deleting the last of five statements while it is in the first row takes top_index_ from 4 to
  // 3.
  KeepWithinScript();
  return true;
}

bool WorkSpace::InsertEmpty(int clientHeight) {
  if (ReadOnly() || Count() >= ObjectCollection::kMaxCount) return false;
  if (Count() == 0) {
    script_->Append(std::make_unique<ScriptStatement>());
    has_selection_ = false;
  } else if (has_selection_) {
    script_->Insert(selected_index_, std::make_unique<ScriptStatement>());
    has_selection_ = false;
  } else {
    script_->Append(std::make_unique<ScriptStatement>());
    // The new last statement moves into the last complete row.
    const int rows = RowsInView(clientHeight);
    if (Count() + top_index_ > rows) top_index_ = static_cast<int16_t>(Count() - rows + 1);
  }
  KeepWithinScript();
  return true;
}

bool WorkSpace::Replace(int index, StatementKind kind) {
  if (ReadOnly() || index < 0 || index >= Count()) return false;
  script_->Free(index);
  // Free and Insert at the same index leave the count as it was, so the first row and the
  // selection stay valid.
  script_->Insert(index, std::make_unique<ScriptStatement>(kind));
  return true;
}

int WorkSpace::RowsInView(int clientHeight) {
  // Heights of 300 and 0 give 6 rows and 1.
  return std::max(0, clientHeight) / geo::kRowPitch + 1;
}

int WorkSpace::RowsShown(int clientHeight) const {
  return std::max(0, std::min(RowsInView(clientHeight), Count() - top_index_));
}

int WorkSpace::RowTop(int row) const {
  return origin_y_ + geo::kRowPitch * row;
}

int WorkSpace::ScrollMax() const {
  return std::max(0, Count() - 1);
}

void WorkSpace::KeepWithinScript() {
  top_index_ = static_cast<int16_t>(std::clamp<int>(top_index_, 0, ScrollMax()));
  if (has_selection_ && selected_index_ >= Count()) has_selection_ = false;
}

}  // namespace korvane
