// Key symbols from raw key codes.
#include "menu/key_symbol.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "screen/plain_console.h"
#include "support/screen_session.h"

namespace voq {
namespace {

// Feeds keys to read_key and compares the KeySymbol it returns, a kind plus, for function keys and
// characters, a number. The first test goes through a ScreenSession, whose script names keys in
// angle brackets. The second puts raw bytes in a stream under a PlainConsole, which reaches codes
// that have no name in a script. Both build a new console for each case, so bytes left unread by
// one case cannot change the next.
TEST(KeySymbol, ClassifiesOrdinaryAndExtendedKeys) {
  const struct {
    // Names in angle brackets stand for one key, so a literal "<" has to be written "<lt>". The
    // two UTF-8 bytes of the last case arrive as the single code 130, which is é in code page 437.
    std::string_view keys;
    KeySymbol symbol;
  } cases[] = {
      {"<Enter>", {KeyKind::cr}},
      {"<Esc>", {KeyKind::esc}},
      {"<CtrlC>", {KeyKind::break_}},
      {"<Tab>", {KeyKind::tab}},
      {"<BS>", {KeyKind::bdel}},
      {"<BTab>", {KeyKind::btab}},
      {"<Del>", {KeyKind::del}},
      {"<Ins>", {KeyKind::ins}},
      {"<Up>", {KeyKind::up}},
      {"<Down>", {KeyKind::down}},
      {"<Left>", {KeyKind::left}},
      {"<Right>", {KeyKind::right}},
      {"<Home>", {KeyKind::home}},
      {"<End>", {KeyKind::end}},
      {"<F1>", {KeyKind::ftast, 1}},
      {"<F10>", {KeyKind::ftast, 10}},
      {"<PgUp>", {KeyKind::otherspec}},
      {"<PgDn>", {KeyKind::otherspec}},
      {"a", {KeyKind::tegn, 'a'}},
      {"<lt>", {KeyKind::tegn, '<'}},
      {"\xc3\xa9", {KeyKind::tegn, 130}},
  };
  for (const auto& c : cases) {
    testing::ScreenSession session(c.keys);
    EXPECT_EQ(read_key(session.console), c.symbol) << c.keys;
  }
}

// Raw codes as the keyboard delivers them, including scan codes that no named
// key of a script produces.
TEST(KeySymbol, ClassifiesRawCodesAtTheEdgesOfTheTables) {
  const struct {
    const char* name;
    // A std::string built from a character list keeps the leading zero byte that announces an
    // extended key; a C string would end there. Function keys count from scan code 59, so 68 gives
    // 10 and 69 gives 11.
    std::string codes;
    KeySymbol symbol;
  } cases[] = {
      {"scan 58, just below F1", {'\0', 58}, {KeyKind::otherspec}},
      {"scan 59 is F1", {'\0', 59}, {KeyKind::ftast, 1}},
      {"scan 68 is F10", {'\0', 68}, {KeyKind::ftast, 10}},
      {"scan 69 is function key 11", {'\0', 69}, {KeyKind::ftast, 11}},
      {"scan 70, just above", {'\0', 70}, {KeyKind::otherspec}},
      {"scan 13 is no Enter", {'\0', 13}, {KeyKind::otherspec}},
      {"line feed is an ordinary character", "\n", {KeyKind::tegn, 10}},
      {"code 127", "\x7f", {KeyKind::tegn, 127}},
      {"code 255", "\xff", {KeyKind::tegn, 255}},
  };
  for (const auto& c : cases) {
    std::istringstream input(c.codes);
    std::ostringstream output;
    PlainConsole console(input, output);
    EXPECT_EQ(read_key(console), c.symbol) << c.name;
    // An extended key is two bytes. If its scan code stayed in the stream, the next read would
    // take it for an ordinary character.
    EXPECT_EQ(input.peek(), std::char_traits<char>::eof()) << c.name << ": the whole key is read";
  }
}

}  // namespace
}  // namespace voq
