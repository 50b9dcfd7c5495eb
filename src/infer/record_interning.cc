// Interning rule records a batch at a time on threads of their own.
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
// The store takes that many side by side without their waiting for each
// other much, and a consultation waiting for records gains from each.
constexpr unsigned most_threads = 3;

}  // namespace

RecordInterning::RecordInterning(std::size_t count, RecordOf record_of)
    : interned_(count),
      batch_done_((count + batch_size - 1) / batch_size, false),
      record_of_(std::move(record_of)) {
  const unsigned processors = std::thread::hardware_concurrency();
  const unsigned wanted = std::clamp(processors, 2u, most_threads + 1) - 1;
  while (threads_.size() < wanted && start_thread()) continue;
  if (!threads_.empty()) return;
  running_ = 1;
  run();
}

// A thread that ends before the next one starts has found no batch left, or
// the interning stopping.
bool RecordInterning::start_thread() {
  {
    const std::lock_guard lock(mutex_);
    ++running_;
  }
  try {
    threads_.emplace_back([this] { run(); });
    return true;
  } catch (const std::system_error&) {
    const std::lock_guard lock(mutex_);
    --running_;
    return false;
  }
}

RecordInterning::~RecordInterning() {
  stopping_ = true;
  for (std::thread& thread : threads_) thread.join();
}

void RecordInterning::run() {
  try {
    intern_batches();
  } catch (...) {
    stopping_ = true;
    const std::lock_guard lock(mutex_);
    if (!failure_) failure_ = std::current_exception();
  }
  {
    const std::lock_guard lock(mutex_);
    finished_ = --running_ == 0;
  }
  progressed_.notify_all();
}

// Each thread takes the next batch nobody has taken; the records count as
// done from the front, up to the first batch not yet done.
void RecordInterning::intern_batches() {
  std::vector<VoqRecord> records(batch_size);
  for (std::size_t batch; !stopping_ && (batch = next_batch_++) < batch_done_.size();) {
    const std::size_t first = batch * batch_size;
    const std::size_t count = std::min(batch_size, interned_.size() - first);
    for (std::size_t index = 0; index < count; ++index) records[index] = record_of_(first + index);
    TextInterner intern;
    InternedRecord::intern_all(std::span(records).first(count), &interned_[first], intern);
    bool wake;
    {
      const std::lock_guard lock(mutex_);
      batch_done_[batch] = true;
      std::size_t done_batches = done_.load() / batch_size;
      while (done_batches < batch_done_.size() && batch_done_[done_batches]) ++done_batches;
      done_.store(std::min(done_batches * batch_size, interned_.size()), std::memory_order_release);
      wake = awaited_ < done_.load();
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
