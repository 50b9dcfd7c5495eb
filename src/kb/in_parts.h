// Work on a large table split into parts that run side by side.
#pragma once
#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace voq {

// How many parts to split that many items into: one for every least items,
// up to as many as the processors run side by side and at most eight,
// beyond which the walks of a table wait on memory more than they gain.
inline std::size_t parts_for(std::size_t items, std::size_t least) {
  const std::size_t processors = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  return std::clamp<std::size_t>(items / least, 1, processors);
}

// The first item of the part when that many items are split into parts:
// part parts is the end.
inline std::size_t part_start(std::size_t items, std::size_t parts, std::size_t part) {
  return items / parts * part + std::min(part, items % parts);
}

// Calls visit(item) for every item of the part, in order.
template <class Visit>
void each_in_part(std::size_t items, std::size_t parts, std::size_t part, Visit visit) {
  const std::size_t last = part_start(items, parts, part + 1);
  for (std::size_t item = part_start(items, parts, part); item < last; ++item) visit(item);
}

// Calls work(part) for every part in [0, parts), each on a thread of its
// own but the first, which runs on the calling thread; a part whose thread
// cannot be made runs on the calling thread too, after it. Returns when
// every part is done, rethrowing the first part's exception if one threw.
template <class Work>
void in_parts(std::size_t parts, const Work& work) {
  std::vector<std::exception_ptr> failures(parts);
  const auto run = [&](std::size_t part) {
    try {
      work(part);
    } catch (...) {
      failures[part] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(parts);
  std::size_t started = 1;
  try {
    for (; started < parts; ++started) threads.emplace_back(run, started);
  } catch (const std::system_error&) {
    // The parts from started on run here.
  } catch (const std::bad_alloc&) {
  }
  if (parts > 0) run(0);
  for (std::size_t part = started; part < parts; ++part) run(part);
  for (std::thread& thread : threads) thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

}  // namespace voq
