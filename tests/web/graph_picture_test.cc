#include "web/graph_picture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "support/scratch_directory.h"

namespace voq {
namespace {

// PATH set to one folder for a test, and back afterwards.
class PathOf {
 public:
  explicit PathOf(const std::string& folder) : previous_(path_now()) {
    setenv("PATH", folder.c_str(), 1);
  }
  ~PathOf() { setenv("PATH", previous_.c_str(), 1); }

 private:
  static std::string path_now() {
    const char* path = std::getenv("PATH");
    return path ? path : "";
  }
  std::string previous_;
};

void make_program(const std::string& name, const std::string& script) {
  make_file(name, "#!/bin/sh\n" + script + "\n");
  chmod(name.c_str(), 0755);
}

// The picture of texts that would be markup; dot writes them as character
// references, and a reference in the text stays text.
TEST(GraphPicture, DrawsTheTextsEscaped) {
  const Picture picture =
      svg_picture("digraph { a [label=\"<script>alert('h')</script> &amp;amp; \\\"q\\\"\"]; }");
  ASSERT_TRUE(picture.svg) << picture.failure;
  EXPECT_NE(picture.svg->find("<svg"), std::string::npos);
  EXPECT_NE(picture.svg->find("&lt;script&gt;alert(&#39;h&#39;)&lt;/script&gt; &amp;amp; "
                              "&quot;q&quot;"),
            std::string::npos)
      << *picture.svg;
  EXPECT_EQ(picture.svg->find("<script"), std::string::npos);
}

// Stand-ins for dot on PATH, each failing in its own way; every run ends
// within its bounds and names what went wrong.
TEST(GraphPicture, SaysWhyThereIsNoPicture) {
  ScratchDirectory scratch("picture");
  const std::string folder = std::filesystem::current_path().string();
  const PictureBounds bounds{std::chrono::milliseconds(300), 100'000};
  const struct {
    const char* name;
    std::string script;  // empty: no dot at all
    std::string failure;
  } cases[] = {
      {"no dot", "", "Graphviz's dot is not installed (not on PATH)"},
      {"an error", "echo 'Error: <stdin>: syntax error in line 1' >&2\nexit 1",
       "dot failed with exit status 1: Error: <stdin>: syntax error in line 1"},
      {"a signal", "kill -SEGV $$", "dot was ended by signal 11"},
      {"too slow", "exec /bin/sleep 30", "dot took longer than 300 ms"},
      {"too much", "exec /usr/bin/yes", "the picture is larger than 100000 bytes"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove("dot");
    if (!c.script.empty()) make_program("dot", c.script);
    const PathOf path(folder);
    const Picture picture = svg_picture("digraph { a; }", bounds);
    EXPECT_FALSE(picture.svg) << c.name;
    EXPECT_EQ(picture.failure, c.failure) << c.name;
  }
}

// A dot that leaves before reading a large input: the writes fail quietly
// instead of ending this process with SIGPIPE.
TEST(GraphPicture, SurvivesADotThatReadsNothing) {
  ScratchDirectory scratch("picture");
  make_program("dot", "echo '<svg/>'");
  const PathOf path(std::filesystem::current_path().string());
  const Picture picture = svg_picture(std::string(8 * 1024 * 1024, ' '));
  ASSERT_TRUE(picture.svg) << picture.failure;
  EXPECT_EQ(*picture.svg, "<svg/>\n");
}

// The drawer keeps what dot drew: the same text again is not drawn again,
// another text is, and a failure is not kept.
TEST(PictureDrawer, DrawsEachTextOnce) {
  ScratchDirectory scratch("picture");
  make_program(
      "dot",
      "echo run >> runs\nread text\n[ \"$text\" = fail ] && exit 1\necho \"<svg>$text</svg>\"");
  const PathOf path(std::filesystem::current_path().string());
  PictureDrawer drawer;
  for (const char* text : {"a", "b", "a", "fail", "fail", "b"}) {
    const Picture picture = drawer.picture(std::string(text) + "\n");
    EXPECT_EQ(picture.svg.has_value(), text != std::string("fail")) << text;
    if (picture.svg) {
      EXPECT_EQ(*picture.svg, "<svg>" + std::string(text) + "</svg>\n");
    }
  }
  EXPECT_EQ(file_bytes("runs"), "run\nrun\nrun\nrun\n");
}

}  // namespace
}  // namespace voq
