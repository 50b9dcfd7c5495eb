#include "shell/answers_file.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

TEST(AnswersFile, ReadsTextsAndAnswersSkippingCommentsAndBlankLines) {
  const auto reading = read_answers(
      "# car\r\n\nengine cranks\ty\n$income\t2500\nsmell of\\tpetrol\\n\t-0.5\n", "car.answers");
  ASSERT_TRUE(reading.file) << reading.error;
  const auto& answers = reading.file->answers;
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers.at("engine cranks").answer, "y");
  EXPECT_EQ(answers.at("engine cranks").line, 3);
  EXPECT_EQ(answers.at("$income").answer, "2500");
  EXPECT_EQ(answers.at("smell of\tpetrol\n").answer, "-0.5");
}

TEST(AnswersFile, NamesTheLineThatIsNotAnAnswer) {
  const struct {
    std::string_view name, text, error;
  } cases[] = {
      {"no tab", "a\ty\nb y\n", "x.answers, line 2: expected TEXT<TAB>ANSWER"},
      {"empty text", "\ty\n", "x.answers, line 1: expected TEXT<TAB>ANSWER"},
      {"twice", "a\ty\n#\na\tn\n", "x.answers, line 3: this text is answered twice"},
  };
  for (const auto& c : cases) {
    const auto reading = read_answers(c.text, "x.answers");
    EXPECT_FALSE(reading.file) << c.name;
    EXPECT_EQ(reading.error, c.error) << c.name;
  }
}

TEST(AnswersFile, WritesLinesThatReadBack) {
  const std::string subject = "back\\slash\tand\nbreak";
  const auto reading = read_answers(answer_line(subject, "0.25") + "\n", "r");
  ASSERT_TRUE(reading.file);
  EXPECT_EQ(reading.file->answers.at(subject).answer, "0.25");
}

}  // namespace
}  // namespace voq
