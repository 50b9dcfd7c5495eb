/*
 * Checks the helpers that make text and bytes fit for a page: markup escaped, code page 437 shown
 * as UTF-8, bytes put into a data URI, broken UTF-8 repaired.
 */
#include "web/html.h"

#include <gtest/gtest.h>

namespace voq {
namespace {

TEST(Html, EscapesEverythingThatCouldOpenMarkup) {
  EXPECT_EQ(escaped("<script>alert(\"a&b\")</script> it's"),
            "&lt;script&gt;alert(&quot;a&amp;b&quot;)&lt;/script&gt; it&#39;s");
  EXPECT_EQ(escaped("&amp;"), "&amp;amp;");
}

TEST(Html, ShowsCodePage437AsUtf8) {
  EXPECT_EQ(shown("caf\x82 <\x9B>"), "caf\xC3\xA9 &lt;\xC2\xA2&gt;");
}

TEST(Html, PutsBytesIntoADataUriInBase64) {
  // Lengths 0 to 4 reach both paddings; the last case states its length, 4, because its zero byte
  // would otherwise end the literal.
  const struct {
    std::string_view bytes, uri;
  } cases[] = {{"", "data:t/x;base64,"},
               {"f", "data:t/x;base64,Zg=="},
               {"fo", "data:t/x;base64,Zm8="},
               {"foo", "data:t/x;base64,Zm9v"},
               {"foob", "data:t/x;base64,Zm9vYg=="},
               {std::string_view("\xFF\xFE\x00<", 4), "data:t/x;base64,//4APA=="}};
  for (const auto& c : cases) EXPECT_EQ(data_uri("t/x", c.bytes), c.uri) << c.bytes;
}

TEST(Html, ReplacesBytesThatAreNotUtf8) {
  EXPECT_EQ(valid_utf8("r\xE9gles caf\xC3\xA9"), "r\xEF\xBF\xBDgles caf\xC3\xA9");
}

}  // namespace
}  // namespace voq
