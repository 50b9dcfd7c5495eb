// The keyed walks and the clear operations of the knowledge base.
#include "kb/knowledge_base.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kb/vocabulary.h"
#include "support/every_table.h"

namespace voq {
namespace {

// Builds a record in the order of its fields, with "n" and "pos" fixed. The defaults leave the
// second premise and its polarity as "dummy", so a rule with one premise needs three arguments.
VoqRecord rule(std::string kind, std::string conclusion, std::string premise1,
               std::string polarity2 = "dummy", std::string premise2 = "dummy",
               double certainty = 0.8) {
  return {std::move(kind),       "n",
          std::move(conclusion), "pos",
          std::move(premise1),   std::move(polarity2),
          std::move(premise2),   certainty};
}

// Lists a walk by the first premise alone; the rules in a test differ there, so the list shows
// which were found and in what order.
std::vector<std::string> premises(const FactTable<VoqRecord>::Walk& walk) {
  std::vector<std::string> delivered;
  for (const VoqRecord& record : walk) delivered.push_back(record.premise1);
  return delivered;
}

using Texts = std::vector<std::string>;

// A record's ids take one to five bytes each when interned; every length
// reads back, and records differing in one id stay apart.
TEST(InternedRecords, GiveBackTheRecordWhateverTheSizesOfItsIds) {
  // The values lie on both sides of 2^7, 2^14, 2^21 and 2^28, where seven bits to a byte run out:
  // 127 fits in one byte, 128 needs two. The last is the largest id there is.
  const Text::Id ids[] = {
      0,        1,           127, 128, 16383, 16384, (1u << 21) - 1, 1u << 21, (1u << 28) - 1,
      1u << 28, ~Text::Id{0}};
  std::vector<InternedRecord> interned;
  for (const Text::Id id : ids) {
    const Text text = Text::with_id(id);
    // Flipping the lowest bit gives the first premise another id than the conclusion, so mixed-up
    // fields would show: id 0 gives 0, 1, 0 and id 1 gives 1, 0, 1.
    const VoqRecord record{"s", "r", text, "pos", Text::with_id(id ^ 1), "dummy", text, -0.25};
    interned.push_back(record);
    EXPECT_EQ(interned.back().record(), record) << id;
  }
  // Starts at 1 because each record is compared with the one before it.
  for (std::size_t index = 1; index < interned.size(); ++index)
    EXPECT_FALSE(interned[index] == interned[index - 1]) << ids[index];
}

TEST(KnowledgeBase, FindsRulesByKindAndConclusionInTableOrder) {
  KnowledgeBase kb;
  kb.voq.add_end(rule("s", "flu", "fever"));
  kb.voq.add_end(rule("a", "flu", "cough", "pos", "ache"));
  kb.voq.add_end(rule("s", "cold", "sneeze"));
  kb.voq.add_end(rule("s", "flu", "chills"));
  kb.voq.add_end(rule("s", "Flu", "shout"));
  // "cough" has another kind and "shout" another conclusion, as "Flu" is not "flu"; the two left
  // come in the order they were added.
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("s", "flu")), (Texts{"fever", "chills"}));
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("a", "flu")), Texts{"cough"});
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("o", "flu")), Texts{});
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("S", "flu")), Texts{});
}

TEST(KnowledgeBase, KindAndConclusionAreNotConfusedAcrossTheirBoundary) {
  KnowledgeBase kb;
  // Both pairs read "s1:x" when simply joined, so a key that only put the texts together would
  // return both rules for either question.
  kb.voq.add_end(rule("s", "1:x", "first"));
  kb.voq.add_end(rule("s1:", "x", "second"));
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("s", "1:x")), Texts{"first"});
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("s1:", "x")), Texts{"second"});
}

TEST(KnowledgeBase, FormulaRulesAreFoundOnlyWithDummyPremise2Fields) {
  KnowledgeBase kb;
  kb.voq.add_end(rule("f", "heavy", "w > 90"));
  kb.voq.add_end(rule("f", "heavy", "w > 100", "pos", "edited"));
  kb.voq.add_end(rule("s", "heavy", "big", "pos", "edited"));
  // The second rule has the same kind and conclusion but a filled second premise, so it must stay
  // out. The lookup by kind and conclusion below ignores those fields and finds "big".
  EXPECT_EQ(premises(kb.voq_by_kind_conclusion_and_premise2("f", "heavy", dummy, dummy)),
            Texts{"w > 90"});
  EXPECT_EQ(premises(kb.voq_by_kind_and_conclusion("s", "heavy")), Texts{"big"});
}

TEST(KnowledgeBase, EvidenceIsFoundNewestFirstAndCaseSensitively) {
  KnowledgeBase kb;
  kb.evidence.add_front({"fever", 1});
  kb.evidence.add_front({"cough", -1});
  kb.evidence.add_front({"fever", 0.5});
  std::vector<double> certainties;
  for (const Evidence& fact : kb.evidence_of("fever")) certainties.push_back(fact.certainty);
  // Evidence is added at the front, so the later 0.5 comes before the earlier 1.
  EXPECT_EQ(certainties, (std::vector<double>{0.5, 1}));
  EXPECT_FALSE(kb.evidence_of("Fever").any());
}

TEST(KnowledgeBase, NodeTestsFailOnEmptyTablesAndFollowRemovals) {
  KnowledgeBase kb;
  EXPECT_FALSE(kb.is_terminal_node("fever"));
  EXPECT_FALSE(kb.is_hypothesis_node("flu"));
  kb.terminal_node.add_end({"fever"});
  kb.hypothesis_node.add_end({"flu"});
  EXPECT_TRUE(kb.is_terminal_node("fever"));
  EXPECT_FALSE(kb.is_terminal_node("Fever"));
  // The two node tables are asked separately: "flu" is a hypothesis node and does not count as a
  // terminal one.
  EXPECT_FALSE(kb.is_terminal_node("flu"));
  EXPECT_TRUE(kb.is_hypothesis_node("flu"));
  kb.terminal_node.remove_first_equal({"fever"});
  // The answer follows the table, so removing the single "fever" turns it back to false.
  EXPECT_FALSE(kb.is_terminal_node("fever"));
}

TEST(KnowledgeBase, VariablesAndSummariesAreFoundByTheirKeys) {
  KnowledgeBase kb;
  kb.definer.add_end({"bmi", "w/(h*h)"});
  kb.definer.add_end({"area", "w*h"});
  kb.varvalue.add_end({"w", 80});
  kb.varvalue.add_end({"h", 1.8});
  kb.infer_summary.add_end({rule("s", "flu", "fever"), 0.8});
  kb.infer_summary.add_end({rule("s", "cold", "sneeze"), 0.5});
  kb.infer_summary.add_end({rule("a", "flu", "cough", "pos", "ache"), 0.3});
  EXPECT_EQ(kb.definer_of("bmi").first()->expression, "w/(h*h)");
  EXPECT_FALSE(kb.definer_of("BMI").any());
  EXPECT_EQ(kb.varvalue_of("h").first()->value, 1.8);
  std::vector<double> certainties;
  // Summaries are found by the conclusion of the rule inside them, whatever its kind: the "s" and
  // the "a" rule for "flu" both come, the one for "cold" does not.
  for (const InferSummary& fact : kb.infer_summary_of("flu")) certainties.push_back(fact.certainty);
  EXPECT_EQ(certainties, (std::vector<double>{0.8, 0.3}));
}

// The sizes of the thirteen tables in their numbering.
std::vector<std::size_t> sizes(const KnowledgeBase& kb) {
  // The positions matter to the clear test below, which lists expected sizes in this order and
  // picks out 7 for voq and 11 for terminal_node.
  return {kb.adjustflag.size(),      kb.convstack.size(), kb.danswer.size(),
          kb.dbvoq.size(),           kb.definer.size(),   kb.evidence.size(),
          kb.hypothesis_node.size(), kb.voq.size(),       kb.infer_summary.size(),
          kb.stackvalue.size(),      kb.tdbvoq.size(),    kb.terminal_node.size(),
          kb.varvalue.size()};
}

TEST(KnowledgeBase, EachClearOperationEmptiesExactlyItsTables) {
  using Sizes = std::vector<std::size_t>;
  // Pairs a clear operation, as a pointer to a member function, with the sizes it must leave; 1 is
  // a table left alone, 0 an emptied one. The first three empty seven, four and two tables,
  // together each of the thirteen once, so a table moved between them changes two rows.
  const struct {
    const char* name;
    void (KnowledgeBase::*clear)();
    Sizes left;
  } cases[] = {
      {"consultation state",
       &KnowledgeBase::clear_consultation_state,
       {0, 1, 0, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0}},
      {"rule set", &KnowledgeBase::clear_rule_set, {1, 1, 1, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1}},
      {"formula stacks",
       &KnowledgeBase::clear_formula_stacks,
       {1, 0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1}},
      {"all tables", &KnowledgeBase::clear_all_tables, Sizes(13, 0)},
  };
  for (const auto& c : cases) {
    // A new knowledge base for each case, so that one operation's emptying cannot hide what the
    // next leaves out.
    KnowledgeBase kb;
    fill_every_table(kb);
    (kb.*c.clear)();
    EXPECT_EQ(sizes(kb), c.left) << c.name;
    // The lookups by key must agree with the sizes: a cleared table may not still answer for its
    // old keys.
    EXPECT_EQ(kb.is_terminal_node("fever"), c.left[11] == 1) << c.name;
    EXPECT_EQ(kb.voq_by_kind_and_conclusion("s", "flu").any(), c.left[7] == 1) << c.name;
  }
  KnowledgeBase empty;
  // Clearing tables that hold nothing is allowed and leaves them empty. The parentheses in
  // Sizes(13, 0) make thirteen zeros; braces would make the two numbers 13 and 0.
  empty.clear_all_tables();
  EXPECT_EQ(sizes(empty), Sizes(13, 0));
}

TEST(KnowledgeBase, AdjustflagIsPresentOnlyWhileItHasAFact) {
  KnowledgeBase kb;
  EXPECT_FALSE(kb.adjustflag_present());
  kb.adjustflag.add_front({});
  EXPECT_TRUE(kb.adjustflag_present());
  // The match accepts whatever fact comes first, so this takes out the single flag.
  EXPECT_TRUE(kb.adjustflag.remove_first_match([](const AdjustFlag&) { return true; }));
  EXPECT_FALSE(kb.adjustflag_present());
}

}  // namespace
}  // namespace voq
