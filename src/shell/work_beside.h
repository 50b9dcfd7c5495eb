// Work handed to a thread of its own when one can be made; else it is done
// where its result is first asked for. Either way the result comes through
// the future, exceptions included.
#pragma once
#include <future>
#include <system_error>
#include <type_traits>

namespace voq {

template <class Work>
std::future<std::invoke_result_t<Work>> start_beside(Work work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);
  }
}

}  // namespace voq
