// The rule-set listing as a transcript of the plain console.
#include "dialogue/listing.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "screen/plain_console.h"

namespace voq {
namespace {

// The default key answers the closing pause; it is not echoed, so the expected transcripts end
// with the pause text.
std::string listing(const KnowledgeBase& kb, const std::string& keys = "x") {
  std::istringstream input(keys);
  std::ostringstream output;
  PlainConsole console(input, output);
  inspect(kb, console);
  return output.str();
}

const std::string pause = "\n\n\n   Hit any key to continue.";

TEST(Listing, ShowsOnlyThePauseForAnEmptyRuleSet) {
  EXPECT_EQ(listing(KnowledgeBase()), pause);
}

TEST(Listing, ListsRulesFormulasTerminalAndHypothesisNodesInThatOrder) {
  KnowledgeBase kb;
  // The tables are filled in a different order from the expected one, hypothesis first, so the
  // listing's order cannot come from the order of entry. Within a table the order of entry is
  // kept: fever before cough.
  kb.hypothesis_node.add_end({"flu"});
  kb.terminal_node.add_end({"fever"});
  kb.terminal_node.add_end({"cough"});
  kb.definer.add_end({"bmi", "weight/(height*height)"});
  kb.voq.add_end({"s", "r", "flu", "pos", "fever", "dummy", "dummy", 0.8});
  // A third has no finite decimal form, so this rule shows how a certainty is rounded when listed.
  kb.voq.add_end({"a", "n", "flu", "neg", "cough", "pos", "fever", 1.0 / 3});
  EXPECT_EQ(listing(kb),
            "voq(s,r,flu,pos,fever,dummy,dummy,0.8)\n"
            "voq(a,n,flu,neg,cough,pos,fever,0.33333333333)\n"
            "definer(bmi,weight/(height*height))\n"
            "terminal_node(fever).\n"
            "terminal_node(cough).\n"
            "hypothesis_node(flu).\n" +
                pause);
}

TEST(Listing, WritesTextsAsStoredWithoutQuotesOrEscapes) {
  KnowledgeBase kb;
  kb.terminal_node.add_end({"a, \"b\" (c) \\"});
  // The certainty is reformatted as 2.5E+09, but the "1e3" inside the premise is text and stays as
  // typed.
  kb.voq.add_end({"f", "n", "big", "pos", "w > 1e3", "dummy", "dummy", 2.5e9});
  EXPECT_EQ(listing(kb),
            "voq(f,n,big,pos,w > 1e3,dummy,dummy,2.5E+09)\n"
            "terminal_node(a, \"b\" (c) \\).\n" +
                pause);
}

TEST(Listing, HidesTheConsultationTablesAndChangesNothing) {
  KnowledgeBase kb;
  kb.terminal_node.add_end({"fever"});
  // Evidence, answers and variable values get one entry each, so the sum of 3 below shows that
  // they are still there though not listed.
  kb.evidence.add_front({"fever", 1});
  kb.danswer.add_end({"flu", 0.8});
  kb.varvalue.add_end({"w", 80});
  EXPECT_EQ(listing(kb), "terminal_node(fever).\n" + pause);
  EXPECT_EQ(kb.evidence.size() + kb.danswer.size() + kb.varvalue.size(), 3u);
}

}  // namespace
}  // namespace voq
