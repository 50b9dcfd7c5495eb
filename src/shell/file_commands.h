// The menu commands that deal with rule files: Inspect, Save, Load, Edit and
// Print, and the two small dialogues that obtain a file name.
#pragma once
#include <optional>
#include <string>

namespace voq {

class Console;
class KnowledgeBase;
struct Services;

// The Save dialogue in window 10 "GET FILE NAME": the typed name followed by
// ".rul", whatever the name holds. Empty on Esc; the window then stays in
// place until the main loop brings the main window back.
std::optional<std::string> get_save_file_name(Console& console);

// The picker of the current directory's ".rul" files in window 10 "PICK A
// RULE SET". Empty on Esc or when there is none; the window then stays.
std::optional<std::string> pick_rule_set(Console& console);

// Edit, once the tables are empty: a picked rule file in the editor, then
// "Save this Rule Set? (type y/n) ". Only "y" writes the edited text over the
// file and loads it; any other key leaves the file and the empty tables alone.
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
