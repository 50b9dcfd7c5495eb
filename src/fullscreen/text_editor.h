// A full-screen editor for a text in the current window.
#pragma once
#include <string>
#include <string_view>

namespace voq {

class Console;

// Edits the text in the current window until F10 and delivers the edited
// text. Lines are kept whole however long they are (horizontal scrolling).
std::string edit_text(Console& console, std::string_view text);

}  // namespace voq
