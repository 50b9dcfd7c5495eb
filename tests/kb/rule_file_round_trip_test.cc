// Saving random tables and loading them again gives back the same tables,
// whatever texts and reals they hold: no file is written that the reader
// refuses.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "kb/rule_file.h"
#include "screen/plain_console.h"
#include "support/every_table.h"
#include "support/scratch_directory.h"
#include "support/table_facts.h"

namespace voq {
namespace {

class RandomTables {
 public:
  explicit RandomTables(std::uint64_t seed) : random_(seed) {}

  void fill(KnowledgeBase& kb) {
    repeat([&] { kb.adjustflag.add_front({}); });
    repeat([&] { kb.convstack.add_front({text()}); });
    repeat([&] { kb.danswer.add_end({text(), real()}); });
    repeat([&] { kb.dbvoq.add_front(rule()); });
    repeat([&] { kb.definer.add_end({text(), text()}); });
    repeat([&] { kb.evidence.add_front({text(), real()}); });
    repeat([&] { kb.hypothesis_node.add_end({text()}); });
    repeat([&] { kb.voq.add_end(rule()); });
    repeat([&] { kb.infer_summary.add_end({rule(), real()}); });
    repeat([&] { kb.stackvalue.add_front({real()}); });
    repeat([&] { kb.tdbvoq.add_front(rule()); });
    repeat([&] { kb.terminal_node.add_end({text()}); });
    repeat([&] { kb.varvalue.add_end({text(), real()}); });
  }

 private:
  template <class Add>
  void repeat(Add add) {
    for (int count = pick(3); count > 0; --count) add();
  }
  int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(random_); }

  // Every byte but the carriage return, which a rule file does not carry;
  // the escaped ones and the separators often.
  std::string text() {
    static constexpr char awkward[] = {'"', '\\', '\n', ',', '(', ')', 'n', ' '};
    std::string made;
    for (int length = pick(8); length > 0; --length) {
      char byte = pick(2) ? awkward[pick(sizeof awkward)] : static_cast<char>(pick(256));
      made += byte == '\r' ? 'r' : byte;
    }
    return made;
  }

  // Reals from every part of the range, the edges most of all.
  double real() {
    switch (pick(8)) {
      case 0:
        return DBL_MAX * (pick(2) ? 1 : -1);
      case 1:
        return std::nextafter(DBL_MAX, 0) / (1 + pick(4) * 1e-11);
      case 2:
        return std::ldexp(DBL_MIN, -pick(53));  // subnormal
      case 3:
        return pick(2) ? -0.0 : 1.0 / (1 + pick(9));
      case 4:
        return pick(2001) / 1000.0 - 1;
      default: {
        double value;
        do value = std::bit_cast<double>(std::uniform_int_distribution<std::uint64_t>()(random_));
        while (!std::isfinite(value));
        return value;
      }
    }
  }

  VoqRecord rule() { return {text(), text(), text(), text(), text(), text(), text(), real()}; }

  std::mt19937_64 random_;
};

// The reals of a loaded table against those saved: the value at eleven
// digits, so within a relative 1e-10 (subnormals have fewer digits of their
// own), and never an infinity.
void expect_close_reals(const KnowledgeBase& loaded, const KnowledgeBase& saved) {
  const auto loaded_values = facts(loaded.stackvalue), saved_values = facts(saved.stackvalue);
  ASSERT_EQ(loaded_values.size(), saved_values.size());
  for (std::size_t index = 0; index < saved_values.size(); ++index) {
    const double was = saved_values[index].value, is = loaded_values[index].value;
    EXPECT_TRUE(std::isfinite(is));
    EXPECT_LE(std::fabs(is - was), std::fabs(was) * 1e-10 + DBL_MIN) << was << " came back " << is;
  }
}

TEST(RuleFileRoundTrip, SaveThenLoadGivesBackTheTablesForRandomContents) {
  ScratchDirectory directory("voq_round_trip");
  std::istringstream keys;
  std::ostringstream screen;
  PlainConsole console(keys, screen);
  for (std::uint64_t seed = 1; seed <= 3000; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    KnowledgeBase made;
    RandomTables(seed).fill(made);
    ASSERT_TRUE(save_tables(made, console, "first.rul"));
    KnowledgeBase loaded;
    const LoadResult load = load_tables(loaded, "first.rul");
    ASSERT_NE(load.end, LoadEnd::stopped) << load.line << ": " << load.problem;
    expect_close_reals(loaded, made);
    ASSERT_TRUE(save_tables(loaded, console, "second.rul"));
    EXPECT_EQ(file_bytes("second.rul"), file_bytes("first.rul"));
    KnowledgeBase again;
    load_tables(again, "second.rul");
    expect_same_tables(again, loaded);
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace voq
