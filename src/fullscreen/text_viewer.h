// A read-only viewer for a text in the current window.
#pragma once
#include <string_view>

namespace voq {

class Console;

// Shows the text in the current window; arrows, Home, End, PgUp and PgDn
// scroll. Returns on F10 or Esc.
void view_text(Console& console, std::string_view text);

}  // namespace voq
