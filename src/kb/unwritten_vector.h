// Vectors whose growth leaves new elements unwritten.
#pragma once
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace voq {

// An allocator whose vectors make new elements of a trivial type without
// writing them when they grow without values given. The memory of a large
// array is then first written where its values are: by the parts that fill
// it side by side, instead of once more before, on one thread, at a cost of
// a page fault for every page it takes.
template <class T>
struct UnwrittenAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnwrittenAllocator<U>;
  };
  UnwrittenAllocator() = default;
  template <class U>
  UnwrittenAllocator(const UnwrittenAllocator<U>&) noexcept {}  // NOLINT: as std::allocator

  template <class U, class... Values>
  void construct(U* place, Values&&... values) {
    if constexpr (sizeof...(Values) == 0)
      ::new (static_cast<void*>(place)) U;
    else
      ::new (static_cast<void*>(place)) U(std::forward<Values>(values)...);
  }
};

// Every element must be written before it is read, as for a plain array.
template <class T>
using UnwrittenVector = std::vector<T, UnwrittenAllocator<T>>;

}  // namespace voq
