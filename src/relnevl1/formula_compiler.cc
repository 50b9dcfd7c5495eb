// Converting a formula in one pass over the tokens of its sides.
#include "relnevl1/formula_compiler.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

#include "relnevl1/arithmetic_expression.h"
#include "relnevl1/formula_variables.h"
#include "relnevl1/relational_expression.h"
#include "relnevl1/tokenizer.h"
#include "text/cp437_letters.h"
#include "text/number_text.h"

namespace voq {
namespace {

// Names up to this length are put in lower case without taking memory.
constexpr std::size_t short_name = 64;

// A variable step, or an operator one for a token that lower case does not
// make a name of.
PostfixStep name_step(std::string_view token) {
  char buffer[short_name];
  std::string long_name;
  char* lower = buffer;
  if (token.size() > short_name) {
    long_name.resize(token.size());
    lower = long_name.data();
  }
  std::ranges::transform(token, lower, lower_case_of);
  const std::string_view name(lower, token.size());
  // Lower case keeps a name of A to Z, digits and "_" a name.
  const bool ascii =
      std::ranges::all_of(token, [](char byte) { return static_cast<unsigned char>(byte) < 128; });
  if (!ascii && !is_name_text(name)) return operator_step(token);
  return {0.0, Text(name), StepKind::variable};
}

// The step of a token that is not a unary minus. Only a number text begins
// with a digit, and only a name with a letter.
PostfixStep plain_step(std::string_view token) {
  if (is_digit(token.front())) {
    if (auto value = token_number_value(token)) return written_number_step(token, *value);
    return operator_step(token);
  }
  if (!is_letter(static_cast<unsigned char>(token.front()))) return operator_step(token);
  return name_step(token);
}

const PostfixStep negate_step{0.0, Text(), StepKind::negate};
const PostfixStep open_step{0.0, Text(), StepKind::open};
const PostfixStep close_step{0.0, Text(), StepKind::close};

}  // namespace

// A token as written stands for the same wherever it stands, so each is
// classified once.
FormulaCompiler::TokenMeaning FormulaCompiler::meaning_of(std::string_view token) {
  if (const TokenMeaning* known = tokens_.find(token)) return *known;
  return tokens_.add(token, {definition_named(token), plain_step(token)});
}

// The step of a token of a marked side, where the token stands after the
// start of the side or after a token that makes a following minus unary.
PostfixStep FormulaCompiler::marked_step(std::string_view token, bool after_unary_start) {
  if (after_unary_start && token == "-") return negate_step;
  return meaning_of(token).step;
}

namespace {

// The text up to its first byte 0; cut tells whether there was one.
std::string_view up_to_end_byte(std::string_view text, bool& cut) {
  const std::size_t end = text.find('\0');
  cut = end != std::string_view::npos;
  return text.substr(0, end);
}

}  // namespace

FormulaCompiler::FormulaCompiler(const KnowledgeBase& kb) {
  // Front to end: the first fact of a name counts.
  for (const Definer& fact : kb.definer.each()) {
    const std::string_view name = fact.variable;
    if (name.empty()) continue;  // no token is empty
    const auto [definition, added] = definitions_.try_emplace(name);
    if (!added) continue;
    definition->second.expression = fact.expression;
    first_bytes_.set(static_cast<unsigned char>(name.front()));
  }
}

CompiledFormula FormulaCompiler::compile(KnowledgeBase& kb, std::string_view formula) {
  if (kb.convstack.empty()) return compile_unstacked(formula);
  squeeze_blanks_into(squeezed_, formula);
  const RelationParts relation = split_squeezed_relation(squeezed_);
  CompiledFormula compiled;
  compiled.relational_operator = relation.relational_operator;
  compiled.kept_values = &kept_values_;
  compiled.left =
      program_of_postfix(to_postfix(kb, mark_unary_minus(expand_definitions(kb, relation.left))));
  compiled.right = compile_side(relation.right);
  return compiled;
}

// Reads nothing of the knowledge base, so a thread of its own may run it.
CompiledFormula FormulaCompiler::compile_unstacked(std::string_view formula) {
  squeeze_blanks_into(squeezed_, formula);
  const RelationParts relation = split_squeezed_relation(squeezed_);
  CompiledFormula compiled;
  compiled.relational_operator = relation.relational_operator;
  compiled.kept_values = &kept_values_;
  compiled.left = compile_side(relation.left);
  compiled.right = compile_side(relation.right);
  return compiled;
}

// Each job is claimed by whoever converts it, a thread or the caller, and
// marked done when its place holds the formula. The threads take the jobs
// in order, each the next one not taken, with a compiler each: the first
// thread uses this one, the others their own.
struct FormulaCompiler::Ahead {
  enum State : std::uint8_t { pending, claimed, done };

  Ahead(const KnowledgeBase& kb, std::vector<FormulaJob> ahead_jobs)
      : jobs(std::move(ahead_jobs)),
        states(new std::atomic<std::uint8_t>[jobs.size()]()),
        callers(kb) {}

  bool claim(std::size_t job) {
    std::uint8_t expected = pending;
    return states[job].compare_exchange_strong(expected, claimed, std::memory_order_acq_rel);
  }
  void finish(std::size_t job, CompiledFormula compiled) {
    *jobs[job].place = std::make_unique<CompiledFormula>(std::move(compiled));
    states[job].store(done, std::memory_order_release);
  }

  std::vector<FormulaJob> jobs;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states;
  std::atomic<std::size_t> next_job{0};  // the first that no thread has taken
  std::atomic<bool> stopping{false};
  FormulaCompiler callers;                                // converts the jobs the caller claims
  std::vector<std::unique_ptr<FormulaCompiler>> helpers;  // of the threads after the first
  std::vector<std::thread> threads;  // last, so that they start with everything above made
};

FormulaCompiler::~FormulaCompiler() {
  stop_converting_ahead();
}

void FormulaCompiler::stop_converting_ahead() {
  if (!ahead_) return;
  ahead_->stopping = true;
  for (std::thread& thread : ahead_->threads)
    if (thread.joinable()) thread.join();
}

// Converting one formula takes about as long as the evaluation that waits
// for it, so that one thread alone soon has the consultation waiting.
void FormulaCompiler::compile_ahead(const KnowledgeBase& kb, std::vector<FormulaJob> jobs) {
  constexpr std::size_t thread_count = 3;
  ahead_ = std::make_unique<Ahead>(kb, std::move(jobs));
  for (std::size_t helper = 1; helper < thread_count; ++helper)
    ahead_->helpers.push_back(std::make_unique<FormulaCompiler>(kb));
  ahead_->threads.reserve(thread_count);
  try {
    ahead_->threads.emplace_back([this] { convert_ahead(*this); });
    for (const auto& helper : ahead_->helpers)
      ahead_->threads.emplace_back([this, &converter = *helper] { convert_ahead(converter); });
  } catch (const std::system_error&) {
    // Fewer threads convert ahead; with none, the caller converts every
    // formula as it comes to it.
  }
}

// A conversion that throws gives its job back and stops the thread: the
// caller converts it then, and meets the failure itself.
void FormulaCompiler::convert_ahead(FormulaCompiler& converter) {
  Ahead& ahead = *ahead_;
  for (;;) {
    if (ahead.stopping.load(std::memory_order_relaxed)) return;
    const std::size_t job = ahead.next_job.fetch_add(1, std::memory_order_relaxed);
    if (job >= ahead.jobs.size()) return;
    if (!ahead.jobs[job].place || !ahead.claim(job)) continue;
    try {
      CompiledFormula compiled = converter.compile_unstacked(ahead.jobs[job].formula);
      compiled.kept_values = &kept_values_;  // one set of values for all formulas
      ahead.finish(job, std::move(compiled));
    } catch (...) {
      ahead.states[job].store(Ahead::pending, std::memory_order_release);
      return;
    }
  }
}

const CompiledFormula& FormulaCompiler::formula_of_job(std::size_t job) {
  Ahead& ahead = *ahead_;
  for (;;) {
    const std::uint8_t state = ahead.states[job].load(std::memory_order_acquire);
    if (state == Ahead::done) return **ahead.jobs[job].place;
    if (state == Ahead::claimed) {
      std::this_thread::yield();  // one conversion, a microsecond or so
    } else if (ahead.claim(job)) {
      break;
    }
  }
  try {
    CompiledFormula compiled = ahead.callers.compile_unstacked(ahead.jobs[job].formula);
    compiled.kept_values = &kept_values_;  // one set of values for all formulas
    ahead.finish(job, std::move(compiled));
  } catch (...) {
    ahead.states[job].store(Ahead::pending, std::memory_order_release);
    throw;
  }
  return **ahead.jobs[job].place;
}

// side -> { token }, each name of a general purpose formula replaced by
// "(" its expression ")" and each unary minus by "~" on the way to postfix
// order. The side holds no blanks, so its tokens are those of the expanded
// and marked text outside the expressions: none of them joins its neighbour,
// and "(", "~" and ")" end a token as the name or "-" they replace did.
PostfixProgram FormulaCompiler::compile_side(std::string_view side) {
  PostfixConversion& conversion = conversion_;
  bool after_unary_start = true;
  for (auto token = next_token_view(side); token; token = next_token_view(token->rest)) {
    const TokenMeaning meaning = meaning_of(token->text);
    if (Definition* definition = meaning.definition) {
      if (!definition->converted) convert(*definition);
      conversion.place(open_step);
      for (const PostfixStep& step : definition->steps) conversion.place(step);
      if (definition->cut) break;
      conversion.place(close_step);
      after_unary_start = false;
      continue;
    }
    const bool unary_minus = after_unary_start && token->text == "-";
    conversion.place(unary_minus ? negate_step : meaning.step);
    after_unary_start = starts_unary_minus(token->text);
  }
  return conversion.finish();
}

FormulaCompiler::Definition* FormulaCompiler::definition_named(std::string_view token) {
  if (!first_bytes_.test(static_cast<unsigned char>(token.front()))) return nullptr;
  const auto found = definitions_.find(token);
  return found == definitions_.end() ? nullptr : &found->second;
}

// The expression's blanks go as mark_unary_minus squeezes them; a minus is
// unary after the same tokens in the squeezed text as in the one with blanks,
// since a blank never parts a "-" from a number it belongs to.
void FormulaCompiler::convert(Definition& definition) {
  definition.converted = true;
  const std::string squeezed =
      squeeze_blanks(up_to_end_byte(definition.expression, definition.cut));
  bool after_unary_start = true;  // after the "(" put before it
  for (auto token = next_token_view(squeezed); token; token = next_token_view(token->rest)) {
    definition.steps.push_back(marked_step(token->text, after_unary_start));
    after_unary_start = starts_unary_minus(token->text);
  }
}

CompiledFormula compile_formula(KnowledgeBase& kb, std::string_view formula) {
  CompiledFormula compiled = FormulaCompiler(kb).compile(kb, formula);
  compiled.kept_values = nullptr;
  return compiled;
}

}  // namespace voq
