// Interning rule records a batch at a time on a thread of its own.
#include "infer/record_interning.h"

#include <algorithm>
#include <span>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace voq {
namespace {

// Enough records for the store's fetches from memory to overlap in each of
// its shards.
constexpr std::size_t batch_size = 512;
// A caller that has to wait waits for this many records more than the one
// it needs, which it will most likely need next: each waking costs far more
// than interning a batch.
constexpr std::size_t waited_ahead = 8 * batch_size;

}  // namespace

RecordInterning::RecordInterning(std::size_t count, RecordOf record_of)
    : interned_(count), record_of_(std::move(record_of)) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    run();
  }
}

RecordInterning::~RecordInterning() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

void RecordInterning::run() {
  try {
    intern_batches();
  } catch (...) {
    const std::lock_guard lock(mutex_);
    failure_ = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  progressed_.notify_all();
}

void RecordInterning::intern_batches() {
  TextInterner().reserve(interned_.size());
  std::vector<VoqRecord> records(batch_size);
  for (std::size_t first = 0; first < interned_.size() && !stopping_; first += batch_size) {
    const std::size_t count = std::min(batch_size, interned_.size() - first);
    for (std::size_t index = 0; index < count; ++index) records[index] = record_of_(first + index);
    TextInterner intern;
    InternedRecord::intern_all(std::span(records).first(count), &interned_[first], intern);
    bool wake;
    {
      const std::lock_guard lock(mutex_);
      done_.store(first + count, std::memory_order_release);
      wake = awaited_ < first + count;
    }
    if (wake) progressed_.notify_all();
  }
}

InternedRecord RecordInterning::wait_for(std::size_t index) {
  std::unique_lock lock(mutex_);
  awaited_ = std::min(index + waited_ahead, interned_.size() - 1);
  progressed_.wait(lock, [&] { return awaited_ < done_.load() || finished_; });
  awaited_ = nobody;
  if (index < done_.load()) return interned_[index];
  if (failure_) std::rethrow_exception(failure_);
  throw std::out_of_range("no record of that index is interned");
}

}  // namespace voq
