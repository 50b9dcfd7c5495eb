// Work handed to a thread of its own when one can be made; else it is done
// where its result is first asked for. Either way the result comes through
// the future, exceptions included.
#pragma once
#include <algorithm>
#include <cstddef>
#include <deque>
#include <future>
#include <ostream>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

namespace voq {

template <class Work>
std::future<std::invoke_result_t<Work>> start_beside(Work work) {
  try {
    return std::async(std::launch::async, work);
  } catch (const std::system_error&) {
    return std::async(std::launch::deferred, work);
  }
}

// Parts of a piece of work made one after another beside the caller, up to
// ahead of them at once, and used on the caller's thread in the order they
// were taken. more() says whether a part is left, take() gives the work
// that makes the next one, and use(result) false stops the using: parts
// already started end all the same. A part taken alone, with no other in
// hand or to come, is made where it is used, on no thread of its own.
template <class More, class Take, class Use>
void use_in_order_beside(std::size_t ahead, More more, Take take, Use use) {
  using Part = std::invoke_result_t<Take>;
  std::deque<std::future<std::invoke_result_t<Part>>> parts;
  const auto start = [&] {
    Part part = take();
    if (parts.empty() && !more())
      parts.push_back(std::async(std::launch::deferred, std::move(part)));
    else
      parts.push_back(start_beside(std::move(part)));
  };
  while (more() && parts.size() < ahead) start();
  while (!parts.empty()) {
    auto result = parts.front().get();
    parts.pop_front();
    if (more()) start();
    if (!use(std::move(result))) return;
  }
}

// The texts of items [0, count) written to out in order, a part of them at
// a time: text_of(first, last) makes the text of items [first, last) beside
// the writing, on several threads at once, for output of hundreds of
// thousands of lines.
template <class TextOf>
void write_in_parts_beside(std::ostream& out, std::size_t count, const TextOf& text_of) {
  constexpr std::size_t part_size = std::size_t{1} << 13, parts_ahead = 4;
  std::size_t next = 0;
  use_in_order_beside(
      parts_ahead, [&] { return next < count; },
      [&] {
        const std::size_t first = std::exchange(next, std::min(next + part_size, count));
        return [&text_of, first, last = next]() -> std::string { return text_of(first, last); };
      },
      [&out](const std::string& text) {
        out << text;
        return true;
      });
}

}  // namespace voq
