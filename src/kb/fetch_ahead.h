// Asking the processor to fetch memory ahead of its use.
#pragma once

namespace voq {

// Asks the processor to bring the cache line of the address in, so that a
// later read of it waits less. The empty volatile statement keeps the
// request where it is written: GCC takes a loop that only prefetches for a
// loop without effect and removes it whole.
inline void fetch_ahead(const void* address) {
  __builtin_prefetch(address);
  asm volatile("" : : "r"(address));
}

}  // namespace voq
