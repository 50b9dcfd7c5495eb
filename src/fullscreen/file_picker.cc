// The file picker: the matching names of the current directory as a list in
// the current window, one of them highlighted.
#include "fullscreen/file_picker.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "fullscreen/window_text.h"
#include "screen/console.h"
#include "screen/key_press.h"
#include "text/cp437.h"

namespace voq {
namespace {

struct Picker {
  std::vector<std::string> names;  // sorted, never empty
  std::size_t chosen = 0;          // the highlighted name
  std::size_t top = 0;             // the first name shown
  std::size_t rows = 0;
};

// "*" matches any run of characters and "?" any one; letters match in either
// case, as file names did where rule files come from. A backslash is only a
// character, and a leading "." is matched like any other.
bool matches(const std::string& name, const std::string& pattern) {
  return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

// The regular files of the current directory whose names match, sorted by
// name. A directory that cannot be read gives none.
std::vector<std::string> matching_names(const std::string& pattern) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator entry(".", error), end; !error && entry != end;
       entry.increment(error)) {
    std::error_code kind_error;
    const std::string name = entry->path().filename().string();
    if (entry->is_regular_file(kind_error) && matches(name, pattern)) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void draw(Console& console, const Picker& picker) {
  const int columns = console.window_columns();
  for (std::size_t row = 0; row < picker.rows; ++row) {
    const std::size_t index = picker.top + row;
    const bool shown = index < picker.names.size();
    const std::string text = shown ? " " + utf8_to_cp437(picker.names[index]) : "";
    const int attribute = shown && index == picker.chosen ? inverse_attribute : normal_attribute;
    write_window_line(console, row, text);
    console.field_attribute(static_cast<int>(row), 0, columns, attribute);
  }
  console.set_cursor(static_cast<int>(picker.chosen - picker.top), 0);
}

// Moves the highlight for one key and keeps it in view.
void move(Picker& picker, KeyPress key) {
  const std::size_t last = picker.names.size() - 1;
  std::size_t& chosen = picker.chosen;
  switch (key) {
    case keys::up:
      chosen -= std::min<std::size_t>(chosen, 1);
      break;
    case keys::down:
      chosen = std::min(chosen + 1, last);
      break;
    case keys::page_up:
      chosen -= std::min(chosen, picker.rows);
      break;
    case keys::page_down:
      chosen = std::min(chosen + picker.rows, last);
      break;
    case keys::home:
      chosen = 0;
      break;
    case keys::end:
      chosen = last;
      break;
  }
  keep_in_view(chosen, picker.rows, picker.top);
}

void say_none_match(Console& console, std::string_view pattern) {
  console.clear_window();
  console.write_text("No file in this directory matches ");
  console.write_text(pattern);
  console.write_text(".");
  hit_any_key(console);
}

}  // namespace

std::optional<std::string> pick_file(Console& console, std::string_view pattern) {
  Picker picker{matching_names(std::string(pattern))};
  if (picker.names.empty()) {
    say_none_match(console, pattern);
    return std::nullopt;
  }
  picker.rows = static_cast<std::size_t>(console.window_rows());
  for (;;) {
    draw(console, picker);
    const KeyPress key = read_key_press(console);
    if (key == keys::enter) return picker.names[picker.chosen];
    if (key == keys::escape) return std::nullopt;
    move(picker, key);
  }
}

}  // namespace voq
