// The menu commands that deal with rule files: Inspect, Save, Load, Edit and
// Print, and the two small dialogues that obtain a file name.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace voq {

class Console;
class KnowledgeBase;
struct LoadResult;
struct Services;

// "Load stopped at line N of NAME: ..." for a load that stopped, naming the
// character when one that code page 437 lacks stopped it. NAME and the
// notice are code page 437.
std::string load_stopped_notice(std::string_view file_name, const LoadResult& result);

// Loads the file into the tables as Load does; a load that stops with more
// than blanks after the stop says so in the current window and waits for a
// key. True when the whole file was loaded.
bool load_rule_set_file(KnowledgeBase& kb, Console& console, const std::string& file_name);

// The Save dialogue in window 10 "GET FILE NAME": the typed name followed by
// ".rul", whatever the name holds. Empty on Esc; the window then stays in
// place until the main loop brings the main window back.
std::optional<std::string> get_save_file_name(Console& console);

// The picker of the current directory's ".rul" files in window 10 "PICK A
// RULE SET". Empty on Esc or when there is none; the window then stays.
std::optional<std::string> pick_rule_set(Console& console);

// Edit, once the tables are empty: a picked rule file in the editor, then
// "Save this Rule Set? (type y/n) ". Only "y" writes the edited text over the
// file, in the encoding it was read in, and loads it; any other key leaves the
// file and the empty tables alone. A file with a character that code page 437
// lacks is not edited: a notice names the line and the character.
bool edit_rule_set(KnowledgeBase& kb, Console& console);

// The commands as the dispatch table runs them, after it has emptied the
// tables it must. False when the command failed; nothing more is reported.
bool inspect_command(Services& services);
bool save_command(Services& services);
// A load that stops at a line that is not a well-formed fact, with more than
// blanks from there on, says so in the main window and waits for a key.
bool load_command(Services& services);
bool edit_command(Services& services);
// The picked file goes to the print spooler as one argument of its own.
bool print_command(Services& services);

}  // namespace voq
