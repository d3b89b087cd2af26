// The fixed-pitch face of the windows that show text in columns: the terminal and the phone
// directory's list. It is the desktop's monospace face when every character the program shows
// has the same advance in it, and otherwise the first installed face in which they all have;
// a face's own claim (fontconfig's spacing) is not taken on trust: some monospaced faces lack
// it, and a desktop may map "monospace" to a face without it.
#pragma once

#include <QFont>

namespace korvane {

// The face for text in columns, at the desktop's fixed-pitch size.
QFont FixedPitchFont();
// The same, trying `preferred` first and keeping its size.
QFont FixedPitchFont(const QFont& preferred);

// Whether `font` gives every character of the program's 8-bit text the same advance: the
// printable ASCII characters must all be in it, the Latin-1 letters and signs where it has
// them (for one it lacks, another face stands in within the same cell).
bool HasEqualAdvances(const QFont& font);

}  // namespace korvane
