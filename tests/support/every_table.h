// The thirteen tables at once: one plain fact in each, and every table of
// two knowledge bases compared.
#pragma once
#include <gtest/gtest.h>

#include "kb/knowledge_base.h"
#include "support/table_facts.h"

namespace voq {

// One fact in every table; "fever" is a terminal node.
inline void fill_every_table(KnowledgeBase& kb) {
  const VoqRecord rule{"s", "r", "flu", "pos", "fever", "dummy", "dummy", 0.8};
  kb.adjustflag.add_end({});
  kb.convstack.add_end({"+"});
  kb.danswer.add_end({"flu", 0.8});
  kb.dbvoq.add_end(rule);
  kb.definer.add_end({"bmi", "weight / height"});
  kb.evidence.add_end({"fever", 1});
  kb.hypothesis_node.add_end({"flu"});
  kb.voq.add_end(rule);
  kb.infer_summary.add_end({rule, 0.8});
  kb.stackvalue.add_end({2});
  kb.tdbvoq.add_end(rule);
  kb.terminal_node.add_end({"fever"});
  kb.varvalue.add_end({"weight", 80});
}

// Every table holds the same facts in the same order (adjustflag: as many).
inline void expect_same_tables(const KnowledgeBase& actual, const KnowledgeBase& expected) {
  EXPECT_EQ(actual.adjustflag.size(), expected.adjustflag.size());
  EXPECT_EQ(facts(actual.convstack), facts(expected.convstack));
  EXPECT_EQ(facts(actual.danswer), facts(expected.danswer));
  EXPECT_EQ(facts(actual.dbvoq), facts(expected.dbvoq));
  EXPECT_EQ(facts(actual.definer), facts(expected.definer));
  EXPECT_EQ(facts(actual.evidence), facts(expected.evidence));
  EXPECT_EQ(facts(actual.hypothesis_node), facts(expected.hypothesis_node));
  EXPECT_EQ(facts(actual.voq), facts(expected.voq));
  EXPECT_EQ(facts(actual.infer_summary), facts(expected.infer_summary));
  EXPECT_EQ(facts(actual.stackvalue), facts(expected.stackvalue));
  EXPECT_EQ(facts(actual.tdbvoq), facts(expected.tdbvoq));
  EXPECT_EQ(facts(actual.terminal_node), facts(expected.terminal_node));
  EXPECT_EQ(facts(actual.varvalue), facts(expected.varvalue));
}

}  // namespace voq
