// voq in a real terminal: tmux runs it at 80x25, and what the terminal shows
// must be what scripted mode shows after the same keys, characters and
// colours alike. Skipped where tmux is not installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process/process.h"
#include "text/text_lines.h"

namespace {

namespace fs = std::filesystem;
using voq::start_program;
using voq::wait_for_exit;
using namespace std::chrono_literals;

constexpr auto settle_timeout = 10s;
constexpr auto poll_interval = 50ms;

// The 25 rows of a screen as UTF-8 text (trailing blanks removed) and as
// attribute marks: "." light grey on black, "#" black on light grey, "?" other.
struct Picture {
  std::vector<std::string> text;
  std::vector<std::string> attributes;
  bool operator==(const Picture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Picture& picture) {
  out << '\n';
  for (const auto& row : picture.text) out << '|' << row << '\n';
  for (const auto& row : picture.attributes) out << '|' << row << '\n';
  return out;
}

struct Finished {
  int status = -1;
  std::string output;
};

// Runs a program with /dev/null as input and gives what it writes. The
// output goes through a file: a tmux server started on the way would keep a
// pipe open for good.
Finished run(const std::vector<std::string>& arguments, const fs::path& directory = {}) {
  char output_name[] = "/tmp/voq-terminal-output.XXXXXX";
  const int output = mkstemp(output_name);
  if (output < 0) return {};
  const int null_input = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const auto child = start_program(arguments, {null_input, output, output, directory.string()});
  close(output);
  if (null_input >= 0) close(null_input);
  Finished finished;
  if (child) finished.status = wait_for_exit(*child).value_or(-1);
  std::ifstream file(output_name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  finished.output = text.str();
  unlink(output_name);
  return finished;
}

bool is_installed(const std::string& program) {
  return run({"sh", "-c", "command -v " + program}).status == 0;
}

std::vector<std::string> lines_of(std::string_view text) {
  const auto lines = voq::text_lines(text);
  return {lines.begin(), lines.end()};
}

std::string without_trailing_blanks(std::string text) {
  return text.erase(text.find_last_not_of(' ') + 1);
}

// The snapshots that scripted mode writes with --attrs, in order.
std::vector<Picture> snapshots_of(std::string_view screens) {
  std::vector<Picture> pictures;
  const std::vector<std::string> lines = lines_of(screens);
  for (std::size_t heading = 0; heading + 50 < lines.size() + 1; heading += 51) {
    if (!lines[heading].starts_with("=== snap")) break;
    Picture picture;
    for (std::size_t row = 0; row < 25; ++row) {
      picture.text.push_back(lines[heading + 1 + row]);
      picture.attributes.push_back(lines[heading + 26 + row]);
    }
    pictures.push_back(picture);
  }
  return pictures;
}

// Colours as the terminal was told them by select graphic rendition.
struct Rendition {
  int foreground = -1;  // -1: the terminal's own
  int background = -1;
  bool reverse = false;
  bool bold = false;

  void apply(std::string_view parameters) {
    std::vector<int> codes;
    std::istringstream list{std::string(parameters)};
    for (std::string code; std::getline(list, code, ';');)
      codes.push_back(code.empty() ? 0 : std::stoi(code));
    if (codes.empty()) codes.push_back(0);
    for (std::size_t index = 0; index < codes.size(); ++index) {
      const int code = codes[index];
      if (code == 0)
        *this = {};
      else if (code == 1)
        bold = true;
      else if (code == 22)
        bold = false;
      else if (code == 7)
        reverse = true;
      else if (code == 27)
        reverse = false;
      else if (code >= 30 && code <= 37)
        foreground = code - 30;
      else if (code == 39)
        foreground = -1;
      else if (code >= 40 && code <= 47)
        background = code - 40;
      else if (code == 49)
        background = -1;
      else if (code >= 90 && code <= 97)
        foreground = code - 90 + 8;
      else if ((code == 38 || code == 48) && index + 2 < codes.size() && codes[index + 1] == 5) {
        (code == 38 ? foreground : background) = codes[index + 2];
        index += 2;
      }
    }
  }
  char mark() const {
    int shown_foreground = reverse ? background : foreground;
    int shown_background = reverse ? foreground : background;
    if (bold && shown_foreground >= 0 && shown_foreground < 8) shown_foreground += 8;
    if (reverse && shown_foreground < 0) shown_foreground = 0;
    if (reverse && shown_background < 0) shown_background = 7;
    const bool grey_on_black = (shown_foreground == 7 || shown_foreground == -1) &&
                               (shown_background == 0 || shown_background == -1);
    if (grey_on_black) return '.';
    if (shown_foreground == 0 && shown_background == 7) return '#';
    return '?';
  }
};

std::size_t utf8_length(unsigned char lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
}

// A row of capture-pane -e: characters with escape sequences between them.
void add_captured_row(Picture& picture, std::string_view line) {
  std::string text, attributes;
  Rendition rendition;
  while (!line.empty()) {
    if (line.starts_with("\x1b[")) {
      const std::size_t end = line.find_first_of("ABCDEFGHJKSTfmhlsu", 2);
      if (end == std::string_view::npos) break;
      if (line[end] == 'm') rendition.apply(line.substr(2, end - 2));
      line.remove_prefix(end + 1);
      continue;
    }
    const std::size_t length = std::min(utf8_length(line.front()), line.size());
    text += line.substr(0, length);
    attributes += rendition.mark();
    line.remove_prefix(length);
  }
  attributes.resize(80, '.');
  picture.text.push_back(without_trailing_blanks(text));
  picture.attributes.push_back(attributes);
}

// The 80x25 screen at the top left of a picture of a larger terminal; the
// text rows are whole, so anything right of the screen still shows.
Picture top_left(const Picture& picture) {
  Picture screen;
  for (std::size_t row = 0; row < 25 && row < picture.text.size(); ++row) {
    screen.text.push_back(picture.text[row]);
    screen.attributes.push_back(picture.attributes[row].substr(0, 80));
  }
  return screen;
}

constexpr std::string_view folder_prefix = "voq_terminal_";

// Stops the tmux servers whose sockets lie in the folder, and removes it.
void remove_servers_and_folder(const fs::path& folder) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.path().extension() == ".sock")
      run({"tmux", "-S", entry.path().string(), "kill-server"});
  }
  fs::remove_all(folder, error);
}

// The folders of test runs that ended without their clean-up (killed at a
// timeout, say): their process is gone, so their servers go too.
void remove_leftovers_of_ended_runs() {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(::testing::TempDir(), error)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(folder_prefix)) continue;
    const pid_t owner = std::atoi(name.c_str() + folder_prefix.size());
    if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH) remove_servers_and_folder(entry.path());
  }
}

// Each test runs voq in a tmux server of its own, in a folder of its own that
// holds the help file and the server's socket; the clean-up stops the server
// and removes the folder, socket and all, whatever the test's outcome.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!is_installed("tmux")) GTEST_SKIP() << "tmux is not installed";
    setenv("LC_ALL", "C.UTF-8", 1);
    unsetenv("TMUX");
    remove_leftovers_of_ended_runs();
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string unique = std::to_string(getpid()) + "-" + name;
    folder_ = fs::path(::testing::TempDir()) / (std::string(folder_prefix) + unique);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::copy_file(fs::path(TERMINAL_FIXTURE) / "voqshell.hlp", folder_ / "voqshell.hlp");
    socket_ = (folder_ / "tmux").string();
    std::ofstream(folder_ / "tmux.conf") << "set -g status off\n"
                                         << "set -g monitor-bell on\n"
                                         << "set -g remain-on-exit on\n"
                                         << "set -g default-terminal " << terminal_type() << "\n";
  }
  void TearDown() override {
    if (!folder_.empty()) remove_servers_and_folder(folder_);
  }

  static std::string terminal_type() {
    for (const char* type : {"tmux-256color", "screen-256color", "xterm-256color"}) {
      if (run({"infocmp", type}).status == 0) return type;
    }
    return "screen";
  }

  Finished tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(),
                     {"tmux", "-S", socket_ + ".sock", "-f", (folder_ / "tmux.conf").string()});
    return run(arguments);
  }

  // Starts the command (run by sh) in an 80x25 terminal in the test's folder.
  void start(const std::string& command) {
    ASSERT_EQ(tmux({"new-session", "-d", "-x", "80", "-y", "25", "-s", "voq", "-c",
                    folder_.string(), command})
                  .status,
              0);
  }
  // tmux does not always learn a program's exit status: the pane writes it.
  void start_voq(std::string_view after = "") {
    start("env -u COMSPEC SHELL=/bin/sh '" + std::string(VOQ_BINARY) +
          "'; echo $? > exit-status.tmp; mv exit-status.tmp exit-status" + std::string(after));
  }

  // Sends tmux key names, separated by blanks, one after another.
  void press(std::string_view keys) {
    std::vector<std::string> arguments{"send-keys", "-t", "voq"};
    std::istringstream names{std::string(keys)};
    for (std::string name; names >> name;) arguments.push_back(name);
    if (arguments.size() > 3) tmux(arguments);
  }

  // Rows wider or more than 80x25 are there after a resize.
  Picture capture() {
    Picture picture;
    for (const auto& line : lines_of(tmux({"capture-pane", "-p", "-e", "-t", "voq"}).output))
      add_captured_row(picture, line);
    const std::size_t rows = std::max<std::size_t>(picture.text.size(), 25);
    picture.text.resize(rows);
    picture.attributes.resize(rows, std::string(80, '.'));
    return picture;
  }

  std::string pane_value(const std::string& format) {
    std::string value = tmux({"display-message", "-p", "-t", "voq", format}).output;
    return value.substr(0, value.find('\n'));
  }

  // The file the pane's commands write, once it is there.
  std::string written(const std::string& name) {
    if (!becomes([&] { return fs::exists(folder_ / name); })) return "(no " + name + ")";
    std::ifstream file(folder_ / name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string exit_status() {
    const std::string status = written("exit-status");
    return status.substr(0, status.find('\n'));
  }

  // Polls the terminal until the test holds, or gives up after a while.
  template <typename Test>
  bool becomes(Test test) {
    const auto give_up = std::chrono::steady_clock::now() + settle_timeout;
    while (!test()) {
      if (std::chrono::steady_clock::now() > give_up) return false;
      std::this_thread::sleep_for(poll_interval);
    }
    return true;
  }
  // True once the terminal shows the picture; else the last capture is shown.
  bool settles_on(const Picture& expected) {
    Picture shown;
    if (becomes([&] { return (shown = capture()) == expected; })) return true;
    ADD_FAILURE() << "the terminal shows" << shown << "where scripted mode shows" << expected;
    return false;
  }
  bool shows_text_now(std::string_view text) {
    for (const auto& row : capture().text)
      if (row.find(text) != std::string::npos) return true;
    return false;
  }
  bool shows_text(std::string_view text) {
    return becomes([&] { return shows_text_now(text); });
  }

  // The snapshots of scripted mode for the key script, run in the folder.
  std::vector<Picture> scripted(std::string_view script) {
    std::ofstream(folder_ / "keys") << script;
    run({VOQ_BINARY, "--keys", "keys", "--screens", "screens", "--attrs"}, folder_);
    std::ifstream screens(folder_ / "screens");
    std::stringstream text;
    text << screens.rdbuf();
    return snapshots_of(text.str());
  }

  fs::path folder_;
  std::string socket_;  // without its ".sock"
};

struct Step {
  std::string_view tmux_keys;
  std::string_view script_keys;
};

TEST_F(Terminal, ShowsWhatScriptedModeShowsForTheSameKeys) {
  const Step steps[] = {
      {"", ""},
      {"Down Down Up", "<Down><Down><Up>"},
      {"Up Enter", "<Up><Enter>"},  // Help, from the folder's help file
      {"PageDown Down", "<PgDn><Down>"},
      {"Home Right", "<Home><Right>"},
      {"F10", "<F10>"},  // back to the menu
      {"x Escape Down", "x<Esc><Down>"},
  };
  std::string script;
  for (const Step& step : steps) (script += step.script_keys) += "<Snap>";
  const std::vector<Picture> expected = scripted(script);
  ASSERT_EQ(expected.size(), std::size(steps));

  start_voq();
  for (std::size_t index = 0; index < std::size(steps); ++index) {
    press(steps[index].tmux_keys);
    ASSERT_TRUE(settles_on(expected[index])) << "after " << steps[index].script_keys;
  }
  // From the second entry down to "End this program.".
  press("Down Down Down Down Down Down Down Down Enter");
  EXPECT_EQ(exit_status(), "0");
  // The screen the program drew is gone with it.
  EXPECT_FALSE(shows_text_now("VOQ -- Expert System Development Shell"));
}

TEST_F(Terminal, AsksForALargerTerminalAndRedrawsWhenItGrows) {
  const std::vector<Picture> expected = scripted("<Snap><Down><Snap>");
  ASSERT_EQ(expected.size(), 2u);
  start_voq();
  ASSERT_TRUE(settles_on(expected[0]));
  tmux({"resize-window", "-t", "voq", "-x", "60", "-y", "20"});
  EXPECT_TRUE(shows_text("at least 80 columns and 25 rows"));
  // A key pressed while nothing can be seen does nothing.
  press("Down");
  // A larger terminal shows the screen at its top left.
  tmux({"resize-window", "-t", "voq", "-x", "100", "-y", "30"});
  EXPECT_TRUE(becomes([&] { return top_left(capture()) == expected[0]; }));
  tmux({"resize-window", "-t", "voq", "-x", "80", "-y", "25"});
  ASSERT_TRUE(settles_on(expected[0]));
  press("Down");
  EXPECT_TRUE(settles_on(expected[1]));
}

TEST_F(Terminal, DosAccessHandsTheTerminalOverAndTakesItBack) {
  const std::vector<Picture> expected =
      scripted("<Snap><Down><Down><Down><Down><Down><Down><Down><Down><Enter><Snap>");
  ASSERT_EQ(expected.size(), 2u);
  start_voq();
  ASSERT_TRUE(settles_on(expected[0]));
  press("Down Down Down Down Down Down Down Down Enter");
  ASSERT_TRUE(shows_text("Type EXIT to return from DOS"));
  press("touch Space from-the-shell Enter exit Enter");
  EXPECT_TRUE(settles_on(expected[1]));
  EXPECT_TRUE(fs::exists(folder_ / "from-the-shell"));
}

// The euro sign has no code in code page 437: the terminal bell says so, and
// the characters around it arrive.
TEST_F(Terminal, ATypedCharacterTheCodePageLacksRingsTheBell) {
  const std::vector<Picture> expected = scripted("<Down><Down><Down><Enter>ab<Snap>");
  ASSERT_EQ(expected.size(), 1u);
  start_voq();
  ASSERT_TRUE(shows_text("Help Information"));
  press("Down Down Down Enter");
  ASSERT_TRUE(shows_text("Do not use a file extension."));
  EXPECT_EQ(pane_value("#{window_bell_flag}"), "0");
  tmux({"send-keys", "-t", "voq", "-l", "a\u20ACb"});
  EXPECT_TRUE(settles_on(expected[0]));
  EXPECT_EQ(pane_value("#{window_bell_flag}"), "1");
}

TEST_F(Terminal, GivesTheTerminalBackWhenEndedBySignal) {
  const std::string server = socket_;
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    // A server of its own for each: a killed one takes a while to go.
    socket_ = server + "-" + std::to_string(signal_number);
    start_voq("; stty -a > stty.tmp; mv stty.tmp stty.txt");
    ASSERT_TRUE(shows_text("Help Information"));
    // The pane runs sh, and voq is its one child.
    const std::string shell = pane_value("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    pid_t voq = 0;
    ASSERT_TRUE(children >> voq);
    kill(voq, signal_number);
    EXPECT_EQ(exit_status(), std::to_string(128 + signal_number));
    const std::string settings = written("stty.txt");
    EXPECT_NE(settings.find(" icanon"), std::string::npos) << settings;
    EXPECT_NE(settings.find(" echo "), std::string::npos) << settings;
    EXPECT_FALSE(shows_text_now("VOQ -- Expert System Development Shell"));
    tmux({"kill-server"});
    fs::remove(folder_ / "exit-status");
  }
}

}  // namespace
