// Whole sessions of the shell on keys the input chooses, over a small rule
// set with every kind of implication, so that consultations reach results,
// why and how; Save, Load and Edit work on files of a scratch folder.
#include <cstdint>
#include <sstream>

#include "fuzz/fuzz_support.h"
#include "kb/knowledge_base.h"
#include "process/command_interpreter.h"
#include "screen/fatal_error.h"
#include "screen/screen_console.h"
#include "shell/dispatch.h"
#include "shell/main_loop.h"
#include "terminal/snapshot_display.h"

namespace voq::fuzz {
namespace {

constexpr std::string_view rule_set =
    "definer(\"bmi\",\"weight / (height * height)\")\r\n"
    "hypothesis_node(\"flu\")\r\n"
    "hypothesis_node(\"obese\")\r\n"
    "voq(\"s\",\"r\",\"flu\",\"pos\",\"fever\",\"dummy\",\"dummy\",0.8)\r\n"
    "voq(\"a\",\"n\",\"flu\",\"pos\",\"aches\",\"neg\",\"chills\",0.6)\r\n"
    "voq(\"o\",\"r\",\"fever\",\"pos\",\"hot\",\"pos\",\"sweat\",0.7)\r\n"
    "voq(\"f\",\"n\",\"obese\",\"pos\",\"bmi >= 25\",\"dummy\",\"dummy\",0.9)\r\n"
    "terminal_node(\"aches\")\r\n"
    "terminal_node(\"chills\")\r\n"
    "terminal_node(\"hot\")\r\n"
    "terminal_node(\"sweat\")\r\n";

// No program is started: the interpreter and the spooler only say so.
struct NoInterpreter : CommandInterpreter {
  bool run_command(Console&, std::string_view) override { return false; }
};
struct NoSpooler : PrintSpooler {
  bool print_file(Console&, const std::string&) override { return false; }
};

}  // namespace
}  // namespace voq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace voq;
  using namespace voq::fuzz;
  enter_scratch_folder();
  put_file("flu.rul", rule_set);
  std::ostringstream snapshots;
  SnapshotDisplay display(snapshots, false);
  InputKeys keys({reinterpret_cast<const char*>(data), size});
  ScreenConsole console(keys, display);
  KnowledgeBase kb;
  NoInterpreter interpreter;
  NoSpooler spooler;
  Services services{kb, console, interpreter, spooler};
  try {
    main_goal(services);
  } catch (const EndOfInput&) {  // the keys ran out
  } catch (const FatalError&) {  // the program's own end, shown to the user
  }
  return 0;
}
