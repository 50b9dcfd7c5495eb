// The explanation tree on the results page: escaped whatever the rule set's
// texts hold, and nested as the explanation is.
#include "web/pages.h"

#include <gtest/gtest.h>

#include <string>

namespace voq {
namespace {

// A hypothesis concluded from a terminal node by one simple implication,
// both with texts that would be markup as they stand, and a code page 437
// letter (0x82, e acute).
NodeExplanation unsafe_explanation() {
  NodeExplanation premise;
  premise.text = "caf\x82 <b>&amp;</b>";
  premise.answer = NodeExplanation::Answer{1.0, true};
  premise.certainty = 1.0;
  static const VoqRecord rule{
      "s", "r", "<script>x</script>", "pos", "caf\x82 <b>&amp;</b>", "dummy", "dummy", 0.5};
  ApplicationExplanation application;
  application.rule = &rule;
  application.premises.push_back(premise);
  ContributionSteps steps;
  steps.signs[0] = 1.0;
  steps.tested = 1.0;
  steps.factor = 1.0;
  steps.contribution = 0.5;
  application.steps = steps;
  NodeExplanation hypothesis;
  hypothesis.text = "<script>x</script>";
  hypothesis.applications.push_back(application);
  hypothesis.certainty = 0.5;
  return hypothesis;
}

TEST(ExplanationDetails, EscapesTheTextsAndNestsTheTree) {
  const std::string html = explanation_details("How?", unsafe_explanation());
  EXPECT_EQ(html,
            "<details><summary>How?</summary>\n"
            "<ul class=\"explanation\"><li>&quot;&lt;script&gt;x&lt;/script&gt;&quot;: 0.5\n"
            "<ul><li>simple implication, reversible, certainty 0.5: IF &quot;caf\xC3\xA9 "
            "&lt;b&gt;&amp;amp;&lt;/b&gt;&quot; THEN &quot;&lt;script&gt;x&lt;/script&gt;&quot;\n"
            "<ul><li>&quot;caf\xC3\xA9 &lt;b&gt;&amp;amp;&lt;/b&gt;&quot;: 1\n"
            "<ul><li>answer 1\n</li></ul></li>"
            "<li>sign 1, reversibility factor 1 for 1\n"
            "</li><li>contribution ((1 x 0.5) x 1) x 1 = 0.5\n"
            "</li></ul></li></ul></li></ul></details>\n");
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("<b>"), std::string::npos);
}

}  // namespace
}  // namespace voq
