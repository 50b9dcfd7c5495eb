// The stored vocabulary of rule records. Saved rule files rely on these texts.
#pragma once
#include <string_view>

namespace voq {

inline constexpr std::string_view simple_kind = "s";
inline constexpr std::string_view and_kind = "a";
inline constexpr std::string_view or_kind = "o";
inline constexpr std::string_view formula_kind = "f";

inline constexpr std::string_view positive = "pos";
inline constexpr std::string_view negative = "neg";
inline constexpr std::string_view dummy = "dummy";

inline constexpr std::string_view reversible = "r";
inline constexpr std::string_view not_reversible = "n";

}  // namespace voq
