// The rule-file commands of the main menu and their file-name dialogues.
#include "shell/file_commands.h"

#include <string>
#include <string_view>

#include "dialogue/listing.h"
#include "files/files.h"
#include "fullscreen/file_picker.h"
#include "fullscreen/text_editor.h"
#include "kb/knowledge_base.h"
#include "kb/rule_file.h"
#include "process/command_interpreter.h"
#include "screen/console.h"
#include "screen/key_press.h"
#include "shell/services.h"
#include "text/cp437.h"
#include "text/text_encoding.h"

namespace voq {
namespace {

// Appended to the name typed for a save. It has to agree with the pattern below, or a rule set
// saved here would not be offered by the picker.
constexpr std::string_view rule_file_extension = ".rul";
constexpr std::string_view rule_file_pattern = "*.rul";

// Both file-name dialogues use the same window.
constexpr int dialogue_window = 10;
constexpr int dialogue_top = 10;
constexpr int dialogue_left = 10;
constexpr int dialogue_height = 10;
constexpr int dialogue_width = 60;

// The window stays open after this returns; the dialogue that made it removes it once it has a
// name.
void make_dialogue_window(Console& console, std::string_view title) {
  console.make_window(dialogue_window, normal_attribute, normal_attribute, title, dialogue_top,
                      dialogue_left, dialogue_height, dialogue_width);
}

// Without this notice a later Save would silently drop the rest of the file.
void tell_load_stopped(Console& console, const std::string& file_name, const LoadResult& result) {
  console.new_line();
  console.write_text(load_stopped_notice(utf8_to_cp437(file_name), result));
  // Waits for a key so that the notice can be read before the next screen replaces it.
  hit_any_key(console);
}

// The editor shows code page 437 only; a file it cannot show whole is left
// alone rather than cut short at the next save.
std::optional<DecodedText> editable_text(Console& console, const std::string& file_name) {
  auto file = read_text_file(file_name);
  if (file) std::erase(file->text, '\r');  // written back as CR LF
  // Two cases leave here: a file that could not be read, passed on as an empty optional, and one
  // read whole, where stop_line is 0.
  if (!file || file->stop_line == 0) return file;
  console.new_line();
  console.write_text("Line " + std::to_string(file->stop_line) + " of " + utf8_to_cp437(file_name) +
                     " holds the character " + code_point_name(file->stop_character) +
                     ", which code page 437 lacks: the file is not edited.");
  hit_any_key(console);
  return std::nullopt;
}

}  // namespace

// The file name must already be in code page 437, because it is joined to screen text unconverted.
// A character of 0 means that the load stopped for some reason other than a character the code
// page lacks, so none is named.
std::string load_stopped_notice(std::string_view file_name, const LoadResult& result) {
  const std::string where =
      "Load stopped at line " + std::to_string(result.line) + " of " + std::string(file_name);
  if (result.character == 0) return where + ": the lines from there on were not loaded.";
  return where + ", at the character " + code_point_name(result.character) +
         ", which code page 437 lacks: the lines from there on were not loaded.";
}

// Does not empty the tables first; that is up to the caller. The menu's Load row does it through
// its clear_tables entry, and edit_rule_set does it itself.
bool load_rule_set_file(KnowledgeBase& kb, Console& console, const std::string& file_name) {
  const LoadResult result = load_tables(kb, file_name);
  if (result.end == LoadEnd::stopped) tell_load_stopped(console, file_name, result);
  return result.loaded();
}

std::optional<std::string> get_save_file_name(Console& console) {
  make_dialogue_window(console, "GET FILE NAME");
  console.new_line();
  console.write_text("State a DOS filename for this Rule Set.");
  console.new_line();
  console.write_text("Do not use a file extension.");
  console.new_line();
  const auto name = console.read_line();
  if (!name) return std::nullopt;
  console.remove_window();
  // Typed in code page 437; the file system names files in UTF-8.
  return cp437_to_utf8(*name) + std::string(rule_file_extension);
}

std::optional<std::string> pick_rule_set(Console& console) {
  make_dialogue_window(console, "PICK A RULE SET");
  auto name = pick_file(console, rule_file_pattern);
  if (!name) return std::nullopt;
  console.remove_window();
  return name;
}

// Picks a file, edits its text, writes it back and loads it again. False at any stage ends the
// command: no file chosen, a file that cannot be edited, a save declined or failed, or a load that
// did not succeed.
bool edit_rule_set(KnowledgeBase& kb, Console& console) {
  const auto file_name = pick_rule_set(console);
  if (!file_name) return false;
  const auto file = editable_text(console, *file_name);
  if (!file) return false;
  const std::string edited = edit_text(console, file->text);
  console.clear_window();
  console.write_text("Save this Rule Set? (type y/n) ");
  // Only the lower-case letter saves; "n" and every other key leave the file.
  if (read_key_press(console) != 'y') return false;
  std::string converted;
  // Uses the encoding the file was read with, so that editing does not change how it is stored.
  if (!write_file(console, *file_name, encode_text_file(edited, file->encoding, converted)))
    return false;
  // Emptied only after the write has succeeded, so a declined or failed save leaves the tables as
  // they were on entry. Reading the file again then makes the tables match what is on disk, not
  // the editor's copy.
  kb.clear_all_tables();
  return load_rule_set_file(kb, console, *file_name);
}

bool inspect_command(Services& services) {
  inspect(services.kb, services.console);
  return true;
}

bool save_command(Services& services) {
  const auto file_name = get_save_file_name(services.console);
  // Without a name nothing is written and the command counts as failed.
  return file_name && save_tables(services.kb, services.console, *file_name);
}

// The dispatch table empties the knowledge base before this runs, so leaving the picker without a
// choice leaves no rule set loaded.
bool load_command(Services& services) {
  const auto file_name = pick_rule_set(services.console);
  return file_name && load_rule_set_file(services.kb, services.console, *file_name);
}

bool edit_command(Services& services) {
  return edit_rule_set(services.kb, services.console);
}

// Prints the chosen file itself, not the loaded rule set, so unsaved rules do not appear and the
// knowledge base is left untouched.
bool print_command(Services& services) {
  const auto file_name = pick_rule_set(services.console);
  return file_name && services.spooler.print_file(services.console, *file_name);
}

}  // namespace voq
