// Rule records interned a batch at a time on threads of their own while the
// caller goes on, each to be taken as soon as it and every one before it is
// done: a network of a million rules interns a million records, and the
// consultation need not wait for all of them before its first application.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "kb/knowledge_base.h"

namespace voq {

class RecordInterning {
 public:
  // The record of each index, called on the interning threads.
  using RecordOf = std::function<VoqRecord(std::size_t index)>;

  // Starts interning the records of the indexes 0 to count - 1, batches of
  // them side by side; on the caller's thread when the system gives no
  // other. record_of is called on several threads at once. The caller may
  // intern texts meanwhile.
  RecordInterning(std::size_t count, RecordOf record_of);
  RecordInterning(const RecordInterning&) = delete;
  RecordInterning& operator=(const RecordInterning&) = delete;
  // Stops the interning at its next batch and waits for the threads.
  ~RecordInterning();

  // The interned record of the index, waiting for it if need be; throws what
  // the interning threw. One thread takes the records.
  InternedRecord operator[](std::size_t index) {
    if (index < done_.load(std::memory_order_acquire)) return interned_[index];
    return wait_for(index);
  }

 private:
  bool start_thread();
  void run();
  void intern_batches();
  InternedRecord wait_for(std::size_t index);

  std::vector<InternedRecord> interned_;
  std::vector<bool> batch_done_;  // under mutex_
  RecordOf record_of_;
  std::atomic<std::size_t> next_batch_{0};  // the first that no thread has taken
  std::atomic<std::size_t> done_{0};        // the records interned, from the front
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable progressed_;
  // Under mutex_, as are finished_, running_ and awaited_.
  std::exception_ptr failure_;  // the first that a batch threw
  bool finished_ = false;       // every thread has ended
  unsigned running_ = 0;
  // The record a caller waits for; the thread wakes it only once that one is
  // done. None while nobody waits.
  static constexpr std::size_t nobody = ~std::size_t{0};
  std::size_t awaited_ = nobody;
  std::vector<std::thread> threads_;  // last, so that they start with everything above made
};

}  // namespace voq
