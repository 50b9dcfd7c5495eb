// Formulas converted once: the steps are those of the postfix texts that the
// text stages (expand_definitions, mark_unary_minus, to_postfix) make, read
// back as the evaluator reads a postfix text.
#include "relnevl1/formula_compiler.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "relnevl1/formula_session.h"
#include "relnevl1/formula_variables.h"

namespace voq {
namespace {

PostfixProgram side_by_text(KnowledgeBase& kb, std::string_view side) {
  return program_of_postfix(to_postfix(kb, mark_unary_minus(expand_definitions(kb, side))));
}

CompiledFormula formula_by_text(KnowledgeBase& kb, std::string_view formula) {
  const Relation relation = split_relation(formula);
  return {side_by_text(kb, relation.left), relation.relational_operator,
          side_by_text(kb, relation.right)};
}

std::string shown(const PostfixProgram& program) {
  std::string text;
  for (const PostfixStep& step : program.steps) {
    text += step_text(step);
    if (step.kind == StepKind::number) text += "=" + std::to_string(step.value);
    text += " ";
  }
  return text + "|" + program.left_over;
}

void expect_converted_as_by_text(KnowledgeBase& kb, std::string_view formula) {
  const CompiledFormula expected = formula_by_text(kb, formula);
  const CompiledFormula compiled = FormulaCompiler(kb).compile(kb, formula);
  EXPECT_EQ(compiled.left, expected.left) << '"' << formula << "\" left: " << shown(compiled.left)
                                          << " by text " << shown(expected.left);
  EXPECT_EQ(compiled.relational_operator, expected.relational_operator) << formula;
  EXPECT_EQ(compiled.right, expected.right)
      << '"' << formula << "\" right: " << shown(compiled.right) << " by text "
      << shown(expected.right);
  EXPECT_TRUE(kb.convstack.empty()) << formula;
}

TEST(FormulaCompiler, ConvertsAsTheTextStagesDo) {
  KnowledgeBase kb;
  for (const auto& [name, expression] :
       std::initializer_list<std::pair<std::string_view, std::string_view>>{
           {"bmi", "w / (h * h)"},
           {"bmi", "never used: the first definition counts"},
           {"Neg", "- w"},               // a leading minus is unary after the "("
           {"spaced", "3 e-5 + 2 . 5"},  // blanks go before the tokens are read
           {"cut", std::string_view("w +\0 h", 6)},
           {"+", "1"},  // a definition may have any name a token has
           {"loop", "loop * 2"},
       })
    kb.definer.add_end({std::string(name), std::string(expression)});
  for (std::string_view formula : {
           "bmi >= 25",
           "BMI >= 25",  // a definition's name is matched letter case and all
           "-bmi < -Neg",
           "2 * - spaced = Neg",
           "cut > 1 + w",
           "1 + 2 = 3",
           "loop < 1",
           "-x + 2 * (y - -1) < 10",
           "?-x = 2 ? - 3",
           "x > (y",
           "2+3) <= ((",
           "x ^ 2 > y ~ ~ 3",
           "1 000 + 12345.678901234 = 0.333333333333333",
           "1e9 + 2.E3 + 1.5e10 > 40000e-3",
           "32768e+4 < 3e+4",
           "1e999 > 1.7976931348623157e308",
           "4.9e-324 < 2.2250738585072014e-308",
           "99999999999 < 999999999999",
           "\x8e\x90x < \x84",
           "x = 5 = 6",
           "",
           "x + 1",
       })
    expect_converted_as_by_text(kb, formula);
}

// Formulas and definitions put together from pieces that meet in every way
// the token rules tell apart: names and numbers that blanks keep apart or
// let join, exponents, minus signs after every kind of token, byte 0.
TEST(FormulaCompiler, ConvertsAnyFormulaAsTheTextStagesDo) {
  static constexpr std::string_view pieces[] = {
      "x",     "Weight", "bmi",  "Bmi", "e",  "E",  "e5",     "2", "3", "0",     "40000",
      "99999", "1.5",    ".",    "-",   "+",  "*",  "/",      "~", "?", "(",     ")",
      "^",     " ",      " ",    "  ",  "\t", "=",  "<",      ">", "_", "1e999", "12345678901234",
      "0.1",   "\x8e",   "\x90", "-5",  "e-", "5e", "7.25E+3"};
  std::mt19937 random(3);
  const auto text_of = [&random](std::size_t most_pieces) {
    std::string text;
    for (std::size_t count = random() % most_pieces; count > 0; --count)
      text += pieces[random() % std::size(pieces)];
    return text;
  };
  for (int rule_set = 0; rule_set < 40; ++rule_set) {
    KnowledgeBase kb;
    for (std::string_view name : {"bmi", "e", "x", "2", "-"}) {
      if (random() % 2 != 0) continue;
      std::string expression = text_of(8);
      if (random() % 10 == 0) expression.insert(random() % (expression.size() + 1), 1, '\0');
      kb.definer.add_end({std::string(name), expression});
    }
    for (int formula = 0; formula < 100; ++formula) expect_converted_as_by_text(kb, text_of(14));
  }
}

// With an operator left on convstack, the left side converts on the table as
// to_postfix does, which takes the operator in and empties the table.
TEST(FormulaCompiler, ConvertsTheLeftSideOnAConvstackThatIsNotEmpty) {
  for (std::string_view formula : {"2 + 3 > 1", "(2 > 1", "2 * 3 > 1 + 1"}) {
    KnowledgeBase kb, by_text;
    for (KnowledgeBase* each : {&kb, &by_text}) {
      each->convstack.add_front({"+"});
      each->convstack.add_front({"("});
    }
    const CompiledFormula expected = formula_by_text(by_text, formula);
    EXPECT_EQ(FormulaCompiler(kb).compile(kb, formula).left, expected.left) << formula;
    EXPECT_TRUE(kb.convstack.empty()) << formula;
  }
}

TEST(FormulaCompiler, UsesTheDefinitionsAsTheyWereWhenItWasMade) {
  FormulaSession session("2\n3\n");
  session.define("bmi", "w * 10");
  FormulaCompiler compiler(session.kb);
  session.define("late", "w");
  const CompiledFormula formula = compiler.compile(session.kb, "bmi > late");
  EXPECT_EQ(evaluate_compiled_formula(session.kb, session.console, formula), 1.0);
  EXPECT_EQ(session.variables_asked(), (std::vector<std::string>{"w", "late"}));
}

// Formulas converted ahead are the ones compile gives, whether the thread or
// the caller converts each (the caller takes them from the back, so it meets
// both), and all read their variables through the same kept values.
TEST(FormulaCompiler, ConvertsAheadWhatItConvertsWhenAsked) {
  KnowledgeBase kb;
  kb.definer.add_end({"bmi", "w / (h * h)"});
  kb.definer.add_end({"Neg", "- w"});
  static constexpr std::string_view formulas[] = {"bmi >= 25",
                                                  "-bmi < -Neg",
                                                  "x ^ 2 > y ~ ~ 3",
                                                  "1e999 > 1.7976931348623157e308",
                                                  "Weight * 2 = 0.333333333333333",
                                                  "x > (y",
                                                  "",
                                                  "2+3) <= (("};
  std::vector<Text> texts;
  for (int copy = 0; copy < 300; ++copy)
    texts.emplace_back(std::string(formulas[copy % std::size(formulas)]) + " + v" +
                       std::to_string(copy % 7));
  std::vector<std::unique_ptr<CompiledFormula>> places(texts.size());
  std::vector<FormulaJob> jobs(texts.size());
  for (std::size_t job = 0; job < texts.size(); ++job)
    if (job % 3 != 1) jobs[job] = {texts[job], &places[job]};
  FormulaCompiler ahead(kb), asked(kb);
  ahead.compile_ahead(kb, jobs);
  const KeptVariableValues* kept = nullptr;
  for (std::size_t job = texts.size(); job-- > 0;) {
    if (!jobs[job].place) continue;
    const CompiledFormula& converted = ahead.formula_of_job(job);
    const CompiledFormula expected = asked.compile(kb, texts[job]);
    EXPECT_EQ(converted.left, expected.left) << texts[job];
    EXPECT_EQ(converted.relational_operator, expected.relational_operator) << texts[job];
    EXPECT_EQ(converted.right, expected.right) << texts[job];
    if (!kept) kept = converted.kept_values;
    EXPECT_EQ(converted.kept_values, kept) << texts[job];
    EXPECT_EQ(&converted, places[job].get());
  }
  EXPECT_NE(kept, nullptr);
}

}  // namespace
}  // namespace voq
