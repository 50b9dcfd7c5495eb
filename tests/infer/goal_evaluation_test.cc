// Backward chaining over small rule sets: question order, contributions,
// infer_summary, the why chain, and the rule sets that stop a consultation.
#include "infer/goal_evaluation.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "infer/consultation_stopped.h"
#include "infer/implication_network.h"
#include "screen/plain_console.h"
#include "support/rule_set_facts.h"
#include "support/table_facts.h"

namespace voq {
namespace {

class GoalEvaluation : public testing::Test, protected RuleSetFacts {
 protected:
  // Evaluates the node with the answers typed in order, one a line.
  std::optional<double> evaluate(const std::string& node, const std::string& keys = "") {
    input.str(keys);
    input.clear();
    return evaluate_node(kb, console, node);
  }
  // The conditions asked, in order, and the formula messages among them.
  std::vector<std::string> questions() const {
    std::vector<std::string> asked;
    std::istringstream lines(output.str());
    std::string line, previous;
    while (std::getline(lines, line)) {
      // Without a window to clear, the message follows the last echoed answer.
      if (line.ends_with("Need to ask some questions to evaluate a formula."))
        asked.push_back("formula");
      if (previous == "For this condition:" && std::getline(lines, line))
        asked.push_back(line.substr(4));
      previous = line;
    }
    return asked;
  }
  // Each infer_summary fact as "conclusion <- premise1 [premise2]: certainty".
  std::vector<std::string> summary() const {
    std::vector<std::string> facts;
    for (const InferSummary& fact : kb.infer_summary.each()) {
      std::string text = fact.rule->conclusion + " <- " + fact.rule->premise1;
      if (fact.rule->premise2 != "dummy") text += " " + fact.rule->premise2;
      facts.push_back(text + ": " + std::to_string(fact.certainty).substr(0, 5));
    }
    return facts;
  }
  bool chain_is_empty() const {
    return kb.dbvoq.empty() && kb.tdbvoq.empty() && !kb.adjustflag_present();
  }
  std::string stop_message(const std::string& node, const std::string& keys = "") {
    try {
      evaluate(node, keys);
    } catch (const ConsultationStopped& stop) {
      return stop.what();
    }
    return "not stopped";
  }

  std::istringstream input;
  std::ostringstream output;
  PlainConsole console{input, output};
};

TEST_F(GoalEvaluation, AppliesSimpleAndOrFormulaThenAsksTheNodeItself) {
  terminal("goal");
  for (const char* text : {"s1", "a1", "a2", "o1", "o2"}) terminal(text);
  formula("goal", "1 > 0", 0.5);
  either("goal", "o1", "o2", 0.5);
  both("goal", "a1", "a2", 0.5);
  simple("goal", "s1", 0.5);
  const auto certainty = evaluate("goal", "y\ny\ny\nn\ny\nc\n0\n");
  EXPECT_EQ(questions(),
            (std::vector<std::string>{"s1", "a1", "a2", "o1", "o2", "formula", "goal"}));
  EXPECT_EQ(summary(), (std::vector<std::string>{"goal <- s1: 0.500", "goal <- a1 a2: 0.500",
                                                 "goal <- o1 o2: 0.500", "goal <- 1 > 0: 0.500"}));
  ASSERT_TRUE(certainty.has_value());
  EXPECT_DOUBLE_EQ(*certainty, 0.9375);
  EXPECT_TRUE(chain_is_empty());
}

// [1, -1, 0.5] gives 0.5 only in the order simple, AND, OR; the stored order
// of the facts would give 0.
TEST_F(GoalEvaluation, CombinesContributionsInGroupOrderNotTableOrder) {
  for (const char* text : {"p", "q", "r", "t", "u"}) terminal(text);
  either("goal", "t", "u", 0.5);
  both("goal", "q", "r", 1.0);
  simple("goal", "p", 1.0);
  EXPECT_EQ(evaluate("goal", "y\nn\nn\ny\nn\n"), 0.5);
  EXPECT_EQ(questions(), (std::vector<std::string>{"p", "q", "r", "t", "u"}));
}

// Kinds interleaved in the table: each kind's implications keep table order.
TEST_F(GoalEvaluation, AppliesEachGroupInTableOrderWhenTheGroupsInterleave) {
  for (const char* text : {"p1", "p2", "p3", "q", "r", "t", "u"}) terminal(text);
  either("goal", "t", "u", 0.5);
  simple("goal", "p1", 0.5);
  both("goal", "q", "r", 0.5);
  simple("goal", "p2", 0.5);
  either("other", "p1", "u", 0.5);
  simple("goal", "p3", 0.5);
  evaluate("goal", "y\ny\ny\ny\ny\ny\ny\n");
  EXPECT_EQ(questions(), (std::vector<std::string>{"p1", "p2", "p3", "q", "r", "t", "u"}));
  EXPECT_EQ(summary(),
            (std::vector<std::string>{"goal <- p1: 0.500", "goal <- p2: 0.500", "goal <- p3: 0.500",
                                      "goal <- q r: 0.500", "goal <- t u: 0.500"}));
}

// The same for a node with many rules, AND and simple ones taking turns.
TEST_F(GoalEvaluation, AppliesEachGroupInTableOrderForANodeWithManyRules) {
  std::vector<std::string> simple_premises, and_premises;
  for (int pair = 0; pair < 20; ++pair) {
    const std::string a = "a" + std::to_string(pair), b = "b" + std::to_string(pair),
                      s = "s" + std::to_string(pair);
    for (const std::string& text : {a, b, s}) terminal(text);
    both("goal", a, b, 0.5);
    simple("goal", s, 0.5);
    simple_premises.push_back(s);
    and_premises.insert(and_premises.end(), {a, b});
  }
  std::string keys;
  for (int answer = 0; answer < 60; ++answer) keys += "y\n";
  evaluate("goal", keys);
  std::vector<std::string> expected = simple_premises;
  expected.insert(expected.end(), and_premises.begin(), and_premises.end());
  EXPECT_EQ(questions(), expected);
}

TEST_F(GoalEvaluation, AsksATerminalNodeOnceAndReevaluatesEverythingElse) {
  terminal("fever");
  simple("flu", "infection", 0.8);
  simple("infection", "fever", 0.5);
  both("rest", "infection", "infection", 1.0);
  EXPECT_DOUBLE_EQ(*evaluate("rest", "y\n"), 0.5);
  EXPECT_DOUBLE_EQ(*evaluate("flu"), 0.4);
  EXPECT_EQ(questions(), (std::vector<std::string>{"fever"}));
  // The premise's implication is recorded before the one that used it, once
  // per application.
  EXPECT_EQ(summary(),
            (std::vector<std::string>{"infection <- fever: 0.500", "infection <- fever: 0.500",
                                      "rest <- infection infection: 0.500",
                                      "infection <- fever: 0.500", "flu <- infection: 0.400"}));
  EXPECT_EQ(kb.evidence.size(), 1u);
}

TEST_F(GoalEvaluation, GivesNoCertaintyWithoutAContribution) {
  EXPECT_FALSE(evaluate("unknown").has_value());
  EXPECT_EQ(output.str(), "");

  terminal("b");
  both("goal", "missing", "b", 1.0);
  simple("goal", "b", 0.5, "R");
  kb.voq.add_end({"S", "r", "goal", "pos", "b", "dummy", "dummy", 1.0});
  kb.voq.add_end({"f", "r", "goal", "pos", "1 > 0", "pos", "b", 1.0});
  // The AND's first premise has no certainty, so its second is not asked;
  // "R" is examined only after its premise was asked.
  EXPECT_FALSE(evaluate("goal", "y\n").has_value());
  EXPECT_EQ(questions(), (std::vector<std::string>{"b"}));
  EXPECT_TRUE(summary().empty());
  EXPECT_TRUE(chain_is_empty());
}

TEST_F(GoalEvaluation, TakesTheNewestEvidenceForATerminalNode) {
  terminal("a");
  terminal("a");
  kb.evidence.add_front({"a", -0.5});
  kb.evidence.add_front({"a", 0.25});
  EXPECT_EQ(evaluate("a"), 0.25);
  EXPECT_EQ(output.str(), "");
}

TEST_F(GoalEvaluation, RecordsSimpleRulesWithADummySecondPremise) {
  terminal("p");
  kb.voq.add_end({"s", "n", "goal", "neg", "p", "pos", "junk", 0.8});
  EXPECT_EQ(evaluate("goal", "0.5\n"), -0.4);
  const InferSummary fact = *kb.infer_summary.each().first();
  EXPECT_EQ(fact.rule, (VoqRecord{"s", "n", "goal", "neg", "p", "dummy", "dummy", 0.8}));
}

TEST_F(GoalEvaluation, ShowsTheFormulaMessageEachTimeAndOffersWhyOnlyAfterAResult) {
  formula("ok", "1 > 0", 0.9);
  formula("ok", "= 5", 0.9);
  both("twice", "ok", "ok", 1.0);
  EXPECT_DOUBLE_EQ(*evaluate("twice", "c\nc\n"), 0.9);
  EXPECT_EQ(questions(), (std::vector<std::string>{"formula", "formula", "formula", "formula"}));
  const std::string prompt = "type w(why).  Otherwise type c(continue).";
  std::size_t prompts = 0;
  for (std::size_t at = output.str().find(prompt); at != std::string::npos;
       at = output.str().find(prompt, at + 1))
    ++prompts;
  EXPECT_EQ(prompts, 2u);
  EXPECT_EQ(summary(), (std::vector<std::string>{"ok <- 1 > 0: 0.900", "ok <- 1 > 0: 0.900",
                                                 "twice <- ok ok: 0.900"}));
}

// 2(3) leaves 2 on the value stack, which "= 5" would take as its left side;
// an operator left on convstack would end up in the next postfix text.
TEST_F(GoalEvaluation, EmptiesTheFormulaStacksBeforeEachFormula) {
  kb.convstack.add_front({"("});
  kb.stackvalue.add_front({7.0});
  formula("goal", "2(3) > 0", 0.5);
  formula("goal", "= 5", 0.9);
  EXPECT_EQ(evaluate("goal", "c\n"), 0.5);
  EXPECT_EQ(summary(), (std::vector<std::string>{"goal <- 2(3) > 0: 0.500"}));
  EXPECT_TRUE(kb.stackvalue.empty());
  EXPECT_TRUE(kb.convstack.empty());
  EXPECT_TRUE(chain_is_empty());
}

TEST_F(GoalEvaluation, AsksAFormulaVariableOnceAndAppliesTheFormulaEachTime) {
  formula("heavy", "weight > 100", 0.8);
  both("check", "heavy", "heavy", 1.0);
  EXPECT_DOUBLE_EQ(*evaluate("check", "120\nc\nc\n"), 0.8);
  EXPECT_EQ(kb.varvalue.size(), 1u);
  EXPECT_EQ(questions(), (std::vector<std::string>{"formula", "formula"}));
}

// The first formula starts converting the others on a thread, which may
// still be at it when the consultation ends; the sanitizer build sees a
// network that frees their places under the thread.
TEST_F(GoalEvaluation, ANetworkEndedWhileItsFormulasAreConvertedAheadStopsSafely) {
  for (int rule = 0; rule < 5000; ++rule)
    formula("f" + std::to_string(rule), "x + " + std::to_string(rule) + " > 0", 1.0);
  input.str("1\nc\n");
  for (int round = 0; round < 3; ++round) {
    kb.varvalue.remove_all();
    ImplicationNetwork network(kb);
    NodeEvaluator evaluator(kb, console, network);
    EXPECT_EQ(evaluator.evaluate("f0"), 1.0);
    input.clear();
    input.seekg(0);
  }
}

// "w" at the innermost question shows the implication that needs the answer,
// then the one that needs that implication's conclusion.
TEST_F(GoalEvaluation, KeepsTheWhyChainInnermostFirst) {
  terminal("t");
  simple("h", "m", 1.0);
  simple("m", "t", 0.5);
  evaluate("h", "w\nxw\nxw\ny\n");
  const std::string transcript = output.str();
  const auto inner = transcript.find("Premise 1 is: t\n");
  const auto outer = transcript.find("Premise 1 is: m\n");
  ASSERT_NE(inner, std::string::npos);
  ASSERT_NE(outer, std::string::npos);
  EXPECT_LT(inner, outer);
  EXPECT_TRUE(chain_is_empty());
}

// Notes, whenever a line is read, what the why chain and infer_summary hold.
class ChainProbe : public PlainConsole {
 public:
  ChainProbe(const KnowledgeBase& kb, std::istream& input, std::ostream& output)
      : PlainConsole(input, output), kb_(kb) {}
  std::optional<std::string> read_line() override {
    std::string chain;
    for (const VoqRecord& record : kb_.tdbvoq.each())
      chain += "[" + record.conclusion + " <- " + record.premise1 + "]";
    if (facts(kb_.dbvoq) != facts(kb_.tdbvoq)) chain += " dbvoq differs";
    seen.push_back(chain + " summary " + std::to_string(kb_.infer_summary.size()));
    return PlainConsole::read_line();
  }
  std::vector<std::string> seen;

 private:
  const KnowledgeBase& kb_;
};

// Every question and prompt has the implication being applied at the front,
// its callers behind it; the formula is recorded before its why pause.
TEST(GoalEvaluationChain, ShowsEveryQuestionWithItsImplicationInFront) {
  KnowledgeBase kb;
  kb.terminal_node.add_end({"t1"});
  kb.terminal_node.add_end({"t2"});
  kb.voq.add_end({"a", "r", "h", "pos", "m", "pos", "t2", 1.0});
  kb.voq.add_end({"s", "r", "m", "pos", "t1", "dummy", "dummy", 1.0});
  kb.voq.add_end({"f", "r", "h", "pos", "x > 0", "dummy", "dummy", 1.0});
  std::istringstream input("y\ny\n5\nc\n");
  std::ostringstream output;
  ChainProbe console(kb, input, output);
  EXPECT_EQ(evaluate_node(kb, console, "h"), 1.0);
  EXPECT_EQ(console.seen, (std::vector<std::string>{
                              "[m <- t1][h <- m] summary 0",
                              "[h <- m] summary 1",
                              "[h <- x > 0] summary 2",
                              "[h <- x > 0] summary 3",
                          }));
  EXPECT_TRUE(kb.dbvoq.empty() && kb.tdbvoq.empty() && !kb.adjustflag_present());
}

// Implications tried and finished between two questions, answered or
// failed, leave no trace on the chain that the next question shows; one
// pending across a question stays behind the inner ones.
TEST(GoalEvaluationChain, ShowsOnlyTheImplicationsStillBeingApplied) {
  KnowledgeBase kb;
  kb.terminal_node.add_end({"t1"});
  kb.terminal_node.add_end({"t2"});
  kb.voq.add_end({"s", "r", "h", "pos", "nothing", "dummy", "dummy", 1.0});
  kb.voq.add_end({"s", "r", "h", "pos", "m", "dummy", "dummy", 1.0});
  kb.voq.add_end({"s", "r", "m", "pos", "t1", "dummy", "dummy", 1.0});
  kb.voq.add_end({"s", "r", "m", "pos", "t1", "dummy", "dummy", 0.5});
  kb.voq.add_end({"s", "r", "m", "pos", "gone", "dummy", "dummy", 1.0});
  kb.voq.add_end({"a", "r", "m", "pos", "t1", "pos", "t2", 1.0});
  std::istringstream input("y\nn\n");
  std::ostringstream output;
  ChainProbe console(kb, input, output);
  EXPECT_TRUE(evaluate_node(kb, console, "h").has_value());
  EXPECT_EQ(console.seen, (std::vector<std::string>{
                              "[m <- t1][h <- m] summary 0",
                              "[m <- t1][h <- m] summary 2",
                          }));
  EXPECT_TRUE(kb.dbvoq.empty() && kb.tdbvoq.empty());
}

// Prepared answers, as a batch consultation has them: "w" walks the chain
// as typed, and a console that refuses to ask leaves the tables as they
// stood at the question.
class PreparedThenRefused : public PlainConsole {
 public:
  PreparedThenRefused(std::vector<std::string> answers, std::istream& input, std::ostream& output)
      : PlainConsole(input, output), answers_(std::move(answers)) {}
  std::optional<std::string> prepared_answer(std::string_view) override {
    if (next_ == answers_.size()) throw EndOfInput{};
    return answers_[next_++];
  }

 private:
  std::vector<std::string> answers_;
  std::size_t next_ = 0;
};

TEST(GoalEvaluationChain, IsInTheTablesForAPreparedWhyAndWhenTheConsoleRefuses) {
  const struct {
    std::vector<std::string> answers;
    std::vector<std::string> dbvoq, tdbvoq;
    bool explained;
  } cases[] = {
      {{}, {"m", "h"}, {"m", "h"}, false},
      {{"w"}, {"h"}, {"m", "h"}, true},
      {{"y"}, {"h"}, {"h"}, false},  // t answered, u refused
  };
  for (const auto& c : cases) {
    KnowledgeBase kb;
    kb.terminal_node.add_end({"t"});
    kb.terminal_node.add_end({"u"});
    kb.voq.add_end({"s", "r", "h", "pos", "m", "dummy", "dummy", 1.0});
    kb.voq.add_end({"s", "r", "m", "pos", "t", "dummy", "dummy", 1.0});
    kb.voq.add_end({"s", "r", "h", "pos", "u", "dummy", "dummy", 1.0});
    std::istringstream input;
    std::ostringstream output;
    PreparedThenRefused console(c.answers, input, output);
    EXPECT_THROW(evaluate_node(kb, console, "h"), EndOfInput);
    std::vector<std::string> dbvoq, tdbvoq;
    for (const VoqRecord& record : kb.dbvoq.each()) dbvoq.push_back(record.conclusion);
    for (const VoqRecord& record : kb.tdbvoq.each()) tdbvoq.push_back(record.conclusion);
    EXPECT_EQ(dbvoq, c.dbvoq);
    EXPECT_EQ(tdbvoq, c.tdbvoq);
    EXPECT_EQ(output.str().find("Premise 1 is: t\n") != std::string::npos, c.explained);
  }
}

TEST_F(GoalEvaluation, StopsOnANodeThatNeedsItself) {
  terminal("t");
  simple("a", "t", 0.5);
  simple("a", "b", 0.5);
  both("b", "t", "a", 0.5);
  simple("self", "self", 1.0);
  EXPECT_EQ(stop_message("a", "y\n"), "The rule set is circular: a needs b needs a.");
  EXPECT_EQ(stop_message("self"), "The rule set is circular: self needs self.");
}

// A consultation evaluates all its hypotheses with one evaluator: what an
// evaluation that stopped left on its path must not reach the next one.
TEST_F(GoalEvaluation, AnEvaluatorGoesOnCleanAfterAnEvaluationThatStopped) {
  terminal("t");
  simple("a", "b", 0.5);
  simple("b", "a", 0.5);
  simple("c", "b", 0.5);
  simple("c", "t", 0.5);
  simple("d", "t", 0.5);
  ImplicationNetwork network(kb);
  NodeEvaluator evaluator(kb, console, network);
  const std::pair<const char*, const char*> stops[] = {{"a", "a needs b needs a."},
                                                       {"c", "b needs a needs b."}};
  for (const auto& [node, cycle] : stops) {
    try {
      evaluator.evaluate(node);
      ADD_FAILURE() << node << " was not stopped";
    } catch (const ConsultationStopped& stop) {
      EXPECT_EQ(std::string(stop.what()), std::string("The rule set is circular: ") + cycle);
    }
  }
  input.str("y\n");
  EXPECT_EQ(evaluator.evaluate("d"), 0.5);
  EXPECT_EQ(summary(), std::vector<std::string>{"d <- t: 0.500"});
}

TEST_F(GoalEvaluation, ShortensTheMessageForALongCycle) {
  for (int node = 0; node < 20; ++node)
    simple("n" + std::to_string(node), "n" + std::to_string((node + 1) % 20), 1.0);
  EXPECT_EQ(stop_message("n0"),
            "The rule set is circular: n0 needs n1 needs n2 needs n3 needs ... 13 more ... needs "
            "n17 needs n18 needs n19 needs n0.");
}

TEST_F(GoalEvaluation, StopsWhenCertaintiesWouldDivideByZero) {
  terminal("p");
  terminal("q");
  simple("h", "p", 1.5);
  simple("h", "q", 1.0);
  EXPECT_EQ(stop_message("h", "y\nn\n"),
            "The certainties 1.5 and -1 cannot be combined: that would divide by zero.");
}

TEST_F(GoalEvaluation, EvaluatesAChainDeeperThanTheCallStackCouldHold) {
  constexpr int depth = 100000;
  for (int node = 0; node < depth; ++node)
    simple("n" + std::to_string(node), "n" + std::to_string(node + 1), 1.0);
  terminal("n" + std::to_string(depth));
  EXPECT_EQ(evaluate("n0", "0.5\n"), 0.5);
  EXPECT_EQ(kb.infer_summary.size(), static_cast<std::size_t>(depth));
  EXPECT_TRUE(chain_is_empty());
}

}  // namespace
}  // namespace voq
