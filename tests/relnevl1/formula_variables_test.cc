// General purpose formulas and the values the user gives formula variables.
#include "relnevl1/formula_variables.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "relnevl1/formula_session.h"

namespace voq {
namespace {

// Drives formulas through a scripted session and compares the result, the written dialogue and the
// stored values. A name with a definition is replaced once by its text in parentheses; what is
// still a name after that is a variable, looked up in varvalue by its lower case form. A missing
// value is asked at the console and stored only when it reads as a number, while a stored one is
// used with a notice. The later tests put prepared answers in front of typed ones and share one
// compiler between several formulas.
TEST(FormulaVariables, ExpandsEachDefinedNameOnceAndCaseSensitively) {
  FormulaSession session;
  session.define("Area", "len * wid");
  session.define("len", "a + b");
  // The first definition of a name counts, so Area keeps len * wid.
  session.define("Area", "never used");
  // The trailing blank belongs to the stored name, so the token gap finds no definition and stays
  // as it is.
  session.define("gap ", "1");
  // The inserted text is not searched again: Area gives (len * wid) although len is defined too.
  // The parentheses keep it one operand, as in (len * wid)*(len * wid)-1. Area_2 is a single token
  // and so does not match Area.
  const struct {
    std::string_view side, expanded;
  } cases[] = {
      {"Area", "(len * wid)"},
      {"area", "area"},
      {"Area*Area-1", "(len * wid)*(len * wid)-1"},
      {"2*len", "2*(a + b)"},
      {"gap", "gap"},
      {"Area_2", "Area_2"},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(expand_definitions(session.kb, c.side), c.expanded) << c.side;
}

TEST(FormulaVariables, AsksForTheVariablesOfAnInsertedExpressionNotForItsDefinitions) {
  FormulaSession session("2\n4\n");
  session.define("Area", "len * wid");
  session.define("len", "a + b");
  // Expansion stops after one pass, so len is asked as a variable in spite of its definition. The
  // answers are taken in order, and 2 * 4 = 8 is above 5.
  EXPECT_EQ(session.formula("Area > 5"), 1.0);
  EXPECT_EQ(session.transcript(), question("len", "2") + question("wid", "4"));
}

TEST(FormulaVariables, AsksAVariableByItsLowerCaseName) {
  FormulaSession session("70\n");
  EXPECT_EQ(variable_value(session.kb, session.console, "weight"), 70.0);
  // Weight finds the 70 stored under weight, so the formula brings a notice instead of a second
  // question.
  EXPECT_EQ(session.formula("Weight > 60"), 1.0);
  EXPECT_EQ(session.transcript(), question("weight", "70") + reuse_notice);
}

TEST(FormulaVariables, AcceptsWhatNumberValueReads) {
  const struct {
    std::string answer;
    double value;
  } cases[] = {{"-5", -5}, {"5.", 5}, {".5", 0.5}, {"1e3", 1000}, {"  5  ", 5}};
  for (const auto& c : cases) {
    FormulaSession session(c.answer + "\n");
    EXPECT_EQ(variable_value(session.kb, session.console, "x"), c.value) << c.answer;
    // The echo is the answer as typed, blanks included, while varvalue gets the number read from
    // it.
    EXPECT_EQ(session.transcript(), question("x", c.answer)) << c.answer;
    ASSERT_EQ(session.kb.varvalue.size(), 1u);
    EXPECT_EQ(session.kb.varvalue.each().first(), (VarValue{"x", c.value}));
  }
}

TEST(FormulaVariables, RefusesAnythingElseWithoutRecordingOrWritingIt) {
  for (std::string answer : {"", "+5", "5 kg", "0,5", "1e999", "-1e400", "\x1b"}) {
    FormulaSession session(answer + "\n");
    EXPECT_FALSE(variable_value(session.kb, session.console, "x")) << answer;
    // Esc makes the line read fail, so nothing is echoed. Every other answer here is echoed, but
    // without the line end that follows an accepted one.
    const std::string echo = answer == "\x1b" ? "" : answer;
    EXPECT_EQ(session.transcript(), "What is the value of: x\n" + echo) << answer;
    EXPECT_TRUE(session.kb.varvalue.empty()) << answer;
  }
}

TEST(FormulaVariables, AsksARefusedVariableAgainInTheNextFormula) {
  FormulaSession session("1\nlots\n3\n");
  // The 1 for a is kept even though the formula fails at b, so the next formula asks only for b.
  EXPECT_FALSE(session.formula("a + b > 0"));
  EXPECT_EQ(session.formula("b > a"), 1.0);
  EXPECT_EQ(session.transcript(), question("a", "1") + "What is the value of: b\nlots" +
                                      question("b", "3") + reuse_notice);
}

TEST(FormulaVariables, ReusesAValueForTheWholeConsultationOnly) {
  FormulaSession session("4\n9\n");
  // x is asked at its first use and taken from varvalue at the second: 4 * 4 = 16 is above 10.
  EXPECT_EQ(session.formula("x * x > 10"), 1.0);
  EXPECT_EQ(session.formula("x < 5"), 1.0);
  EXPECT_EQ(session.transcript(), question("x", "4") + reuse_notice + reuse_notice);
  // Clearing the consultation state drops the 4, so x is asked again and gets 9. The -1 then means
  // that 9 < 5 does not hold; a formula that fails gives no value at all.
  session.kb.clear_consultation_state();
  EXPECT_EQ(session.formula("x < 5"), -1.0);
  EXPECT_EQ(session.variables_asked(), std::vector<std::string>{"x"});
  EXPECT_EQ(session.kb.varvalue.each().first()->value, 9.0);
}

// Prepared answers come through read_answer, accepted ones go to record_answer.
class AnswerLog : public PlainConsole {
 public:
  AnswerLog(std::istream& input, std::ostream& output) : PlainConsole(input, output) {}
  std::optional<std::string> prepared_answer(std::string_view subject) override {
    // Each request is logged before it is decided, so a subject without a prepared answer appears
    // here too. Subjects carry a $ before the variable's name.
    asked.emplace_back(subject);
    if (subject == "$height") return "1.5";
    return std::nullopt;
  }
  void record_answer(std::string_view subject, std::string_view answer) override {
    recorded.emplace_back(subject, answer);
  }
  std::vector<std::string> asked;
  std::vector<std::pair<std::string, std::string>> recorded;
};

TEST(FormulaVariables, TakesPreparedAnswersAndRecordsAcceptedOnes) {
  std::istringstream input("heavy\n");
  std::ostringstream output;
  AnswerLog console(input, output);
  KnowledgeBase kb;
  // The prepared 1.5 is requested once and reused for the second Height: 1.5 * 1.5 = 2.25 is below
  // 3.
  EXPECT_EQ(evaluate_formula(kb, console, "Height * Height < 3"), 1.0);
  // No answer is prepared for weight, so the line heavy is read. It is not a number, and therefore
  // it is missing from the recorded answers.
  EXPECT_FALSE(evaluate_formula(kb, console, "Weight > 1"));
  EXPECT_EQ(console.asked, (std::vector<std::string>{"$height", "$weight"}));
  EXPECT_EQ(console.recorded,
            (std::vector<std::pair<std::string, std::string>>{{"$height", "1.5"}}));
  EXPECT_EQ(output.str(),
            question("height", "1.5") + reuse_notice + "What is the value of: weight\nheavy");
}

// The formulas of one compiler read their variables through the values it
// keeps: an answer one formula was given serves the next, a refused one is
// asked again, and only a question that reads a line is announced first.
TEST(FormulaVariables, FormulasOfOneCompilerShareTheAnswersTheirVariablesGot) {
  std::istringstream input("lots\n3\n");
  std::ostringstream output;
  AnswerLog console(input, output);
  KnowledgeBase kb;
  // A value already present counts as acquired, so w brings the notice and no question.
  kb.varvalue.add_end({"w", 80});
  FormulaCompiler compiler(kb);
  int reads = 0;
  const std::function<void()> count_read = [&reads] { ++reads; };
  const auto evaluate = [&](std::string_view formula) {
    // Evaluation starts from what the stacks hold. Values left by a formula that failed would
    // become operands of the next one.
    kb.clear_formula_stacks();
    return evaluate_compiled_formula(kb, console, compiler.compile(kb, formula), count_read);
  };
  EXPECT_FALSE(evaluate("w + b > 0"));
  EXPECT_EQ(reads, 1);
  // b is asked again after lots and gets 3; 3 * 1.5 = 4.5 is not above 80.
  EXPECT_EQ(evaluate("b * Height > w"), -1.0);  // height is prepared: no line read
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(evaluate("b * height = 4.5"), 1.0);
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(output.str(), reuse_notice + "What is the value of: b\nlots" + question("b", "3") +
                              question("height", "1.5") + reuse_notice + reuse_notice +
                              reuse_notice);
  // Facts stand in the order they were acquired. b follows w because only its accepted answer was
  // stored.
  std::vector<std::string> recorded;
  for (const VarValue& fact : kb.varvalue.each()) recorded.emplace_back(fact.variable);
  EXPECT_EQ(recorded, (std::vector<std::string>{"w", "b", "height"}));
}

}  // namespace
}  // namespace voq
