#include "web/rule_set_snapshot.h"

#include "support/scratch_directory.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

// Every knowledge base comes from the file as it was at start-up, however
// the file changes afterwards, and each is a new one.
TEST(RuleSetSnapshot, LoadsTheFileAsItWasAtTheStart) {
  ScratchDirectory scratch("snapshot");
  make_file("edit.rul", "hypothesis_node(\"before\")\r\n");
  RuleSetSnapshot rules("edit.rul");
  ASSERT_TRUE(rules.readable());
  EXPECT_TRUE(rules.load().loaded());
  make_file("edit.rul", "hypothesis_node(\"after\")\r\n");
  const auto first = rules.loaded(), second = rules.loaded();
  EXPECT_NE(first.get(), second.get());
  EXPECT_TRUE(first->is_hypothesis_node("before"));
  EXPECT_FALSE(second->is_hypothesis_node("after"));
}

TEST(RuleSetSnapshot, TellsAFileThatCannotBeReadOrStops) {
  ScratchDirectory scratch("snapshot");
  EXPECT_FALSE(RuleSetSnapshot("missing.rul").readable());
  std::filesystem::create_directory("folder.rul");
  EXPECT_FALSE(RuleSetSnapshot("folder.rul").readable());
  make_file("stops.rul", "hypothesis_node(\"h\")\r\nnot a fact\r\nterminal_node(\"t\")\r\n");
  const RuleSetSnapshot stops("stops.rul");
  EXPECT_EQ(stops.load().end, LoadEnd::stopped);
  EXPECT_EQ(stops.load().line, 2u);
}

}  // namespace
}  // namespace voq
