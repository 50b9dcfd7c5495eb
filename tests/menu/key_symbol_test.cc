// Key symbols from raw key codes.
#include "menu/key_symbol.h"

#include <gtest/gtest.h>

#include "support/screen_session.h"

namespace voq {
namespace {

TEST(KeySymbol, ClassifiesOrdinaryAndExtendedKeys) {
  const struct {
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

}  // namespace
}  // namespace voq
