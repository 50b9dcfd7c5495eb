// The text editor on a text and keys the input chooses: the first line of
// the input is the text (with "|" for line breaks), the rest the keys.
#include <algorithm>
#include <cstdint>
#include <sstream>

#include "fullscreen/text_editor.h"
#include "fuzz/fuzz_support.h"
#include "screen/screen_console.h"
#include "terminal/snapshot_display.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace voq;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t end = std::min(input.find('\n'), input.size());
  std::string text(input.substr(0, end));
  std::replace(text.begin(), text.end(), '|', '\n');
  std::ostringstream snapshots;
  SnapshotDisplay display(snapshots, false);
  voq::fuzz::InputKeys keys(input.substr(std::min(end + 1, input.size())));
  ScreenConsole console(keys, display);
  console.make_window(1, 7, 7, "EDIT", 0, 0, 25, 80);
  try {
    const std::string edited = edit_text(console, text);
    if (edited.find('\r') != std::string::npos && text.find('\r') == std::string::npos)
      voq::fuzz::finding("the editor made a carriage return");
  } catch (const EndOfInput&) {  // the keys ran out before F10
  }
  return 0;
}
