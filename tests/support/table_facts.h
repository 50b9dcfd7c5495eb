// The facts of a table, front to end, as a vector a test can compare.
#pragma once
#include <vector>

namespace voq {

template <class Table>
std::vector<typename Table::value_type> facts(const Table& table) {
  std::vector<typename Table::value_type> all;
  for (const auto& fact : table.each()) all.push_back(fact);
  return all;
}

}  // namespace voq
