#include "shell/answers_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voq {
namespace {

// The answers of a subject, in the order of their lines.
std::vector<std::string> answers_of(const AnswersFile& file, const AnswerSubject& subject) {
  std::vector<std::string> answers;
  if (auto found = file.answers.find(subject); found != file.answers.end())
    for (const PreparedAnswer& prepared : found->second) answers.push_back(prepared.answer);
  return answers;
}

TEST(AnswersFile, ReadsTextsAndAnswersSkippingCommentsAndBlankLines) {
  const auto reading = read_answers(
      "# car\r\n\nengine cranks\ty\n$income\t2500\nsmell of\\tpetrol\\n\t-0.5\n"
      "engine cranks\tn\n",
      "car.answers");
  ASSERT_TRUE(reading.file) << reading.error;
  const AnswersFile& file = *reading.file;
  ASSERT_EQ(file.answers.size(), 3u);
  EXPECT_EQ(answers_of(file, {false, "engine cranks"}), (std::vector<std::string>{"y", "n"}));
  EXPECT_EQ(file.answers.at({false, "engine cranks"}).front().line, 3);
  EXPECT_EQ(answers_of(file, {true, "income"}), std::vector<std::string>{"2500"});
  EXPECT_EQ(answers_of(file, {false, "smell of\tpetrol\n"}), std::vector<std::string>{"-0.5"});
}

TEST(AnswersFile, NamesTheLineThatIsNotAnAnswer) {
  const auto reading = read_answers("a\ty\nb y\n", "x.answers");
  EXPECT_FALSE(reading.file);
  EXPECT_EQ(reading.error, "x.answers, line 2: expected TEXT<TAB>ANSWER");
}

// A file far longer than the pieces it is read in: the lines keep their
// numbers across the pieces, blank lines and comments counted, and a subject
// answered in two pieces keeps its answers in order.
TEST(AnswersFile, ALongFileKeepsItsLineNumbersAndAnswersAcrossPieces) {
  std::string text = "# long\nsubject 0\tfirst\n";
  int lines = 2;
  for (; text.size() < 700'000; ++lines)
    text += lines % 7 == 0 ? "\n" : "filler " + std::to_string(lines + 1) + "\ty\n";
  text += "subject 0\tsecond\n";
  const int second = ++lines;
  const auto reading = read_answers(text, "long.answers");
  ASSERT_TRUE(reading.file) << reading.error;
  EXPECT_EQ(answers_of(*reading.file, {false, "subject 0"}),
            (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(reading.file->answers.at({false, "subject 0"}).back().line, second);
  EXPECT_EQ(reading.file->answers.at({false, "filler 600"}).front().line, 600);
  const auto bad = read_answers(text + "no tab here\n", "long.answers");
  EXPECT_EQ(bad.error,
            "long.answers, line " + std::to_string(second + 1) + ": expected TEXT<TAB>ANSWER");
  // A fault in the first piece is the one named, whatever the later pieces hold.
  const std::size_t line_1000 = text.find("filler 1000\t");
  const std::string early =
      text.substr(0, line_1000) + "no tab\n" + text.substr(line_1000) + "no tab either\n";
  EXPECT_EQ(read_answers(early, "long.answers").error,
            "long.answers, line 1000: expected TEXT<TAB>ANSWER");
}

// Every text a question can have and every answer a user can type.
TEST(AnswersFile, EveryLineWrittenReadsBackAsItsSubjectAndAnswer) {
  const struct {
    const char* name;
    AnswerSubject subject;
    std::string answer;
  } cases[] = {
      {"plain condition", {false, "fever"}, "y"},
      {"condition beginning with #", {false, "# of wheels > 3"}, "n"},
      {"condition beginning with $", {false, "$x"}, "0.5"},
      {"variable of the same name", {true, "x"}, "12"},
      {"empty condition", {false, ""}, "y"},
      {"line breaks, tabs, backslashes", {false, "a\\b\tc\nd\re\\"}, "\\t"},
      {"blank answer", {false, "cough"}, ""},
      {"answer with a tab and a return", {true, "y"}, "1\t2\r"},
      {"answer left with Esc", {true, "z"}, "\x1b"},
      {"code page bytes", {false, "caf\x82 \xff"}, "\xe9"},
  };
  std::string text;
  for (const auto& c : cases) text += answer_line(c.subject, c.answer) + "\n";
  const auto reading = read_answers(text, "r");
  ASSERT_TRUE(reading.file) << reading.error;
  for (const auto& c : cases)
    EXPECT_EQ(answers_of(*reading.file, c.subject), std::vector<std::string>{c.answer}) << c.name;
  EXPECT_EQ(reading.file->answers.size(), std::size(cases));
}

// Enough subjects to grow the table several times, a condition and a variable
// of the same text among them.
TEST(AnswersFile, TableFindsEverySubjectInTheOrderAdded) {
  SubjectAnswers table;
  for (int index = 0; index < 1000; ++index) {
    table[{false, "s" + std::to_string(index)}].push_back({"c", index});
    table[{true, "s" + std::to_string(index)}].push_back({"v", index});
  }
  EXPECT_FALSE(table.emplace({false, "s7"}, {{"other", 0}}).second);
  table[{false, "s7"}].push_back({"again", 9});
  ASSERT_EQ(table.size(), 2000U);
  int index = 0;
  for (const auto& [subject, answers] : table) {
    EXPECT_EQ(subject, (AnswerSubject{index % 2 == 1, "s" + std::to_string(index / 2)}));
    EXPECT_EQ(table.find(subject)->second.front().line, index / 2);
    ++index;
  }
  EXPECT_EQ(table.at({false, "s7"}).back().answer, "again");
  EXPECT_EQ(table.find({false, "s1000"}), table.end());
  EXPECT_EQ(table.find({true, ""}), table.end());
  EXPECT_THROW(table.at({false, "t"}), std::out_of_range);
}

// One answer is held in the list itself, more beside it: a copy takes them
// all and stays as it was when the list grows on.
TEST(AnswersFile, AnAnswerListCopiesEveryAnswerWhateverItsLength) {
  const auto lines = [](const AnswerList& list) {
    std::vector<int> numbers;
    for (const PreparedAnswer& answer : list) numbers.push_back(answer.line);
    return numbers;
  };
  AnswerList list;
  for (int line = 1; line <= 3; ++line) {
    list.push_back({"y", line});
    AnswerList copy = list;
    list.push_back({"n", 10 * line});
    EXPECT_EQ(lines(copy).size(), static_cast<std::size_t>(2 * line - 1));
    EXPECT_EQ(copy.back().line, line);
    copy = list;
    EXPECT_EQ(lines(copy), lines(list));
    EXPECT_EQ(copy.back().answer, "n");
  }
}

}  // namespace
}  // namespace voq
