// Text pasted into the terminal, as the characters a user would type for it: UTF-8 from the
// clipboard to the program's ANSI characters (the pipeline sends them in the OEM set of the
// line, umlauts included), every line end (line feed, carriage return and line feed, or a
// carriage return alone) one carriage return, as the Enter key gives. A character ANSI has no
// place for becomes '?'; NUL characters are left out.
#pragma once

#include <string>
#include <string_view>

namespace korvane {

std::string PastedKeys(std::string_view utf8);
// The same as characters (code points), for a line that carries UTF-8: nothing becomes '?' but
// what is not well-formed UTF-8.
std::u32string PastedCharacters(std::string_view utf8);

}  // namespace korvane
