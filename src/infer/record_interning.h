// Rule records interned in order on a thread of their own while the caller
// goes on, each to be taken as soon as it is done: a network of a million
// rules interns a million records, and the consultation need not wait for
// all of them before its first application.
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
  // The record of each index, called on the interning thread.
  using RecordOf = std::function<VoqRecord(std::size_t index)>;

  // Starts interning the records of the indexes 0 to count - 1, in order; on
  // the caller's thread when the system gives no other. The caller may
  // intern texts meanwhile.
  RecordInterning(std::size_t count, RecordOf record_of);
  RecordInterning(const RecordInterning&) = delete;
  RecordInterning& operator=(const RecordInterning&) = delete;
  // Stops the interning at its next batch and waits for the thread.
  ~RecordInterning();

  // The interned record of the index, waiting for it if need be; throws what
  // the interning threw. One thread takes the records.
  InternedRecord operator[](std::size_t index) {
    if (index < done_.load(std::memory_order_acquire)) return interned_[index];
    return wait_for(index);
  }

 private:
  void run();
  void intern_batches();
  InternedRecord wait_for(std::size_t index);

  std::vector<InternedRecord> interned_;
  RecordOf record_of_;
  std::atomic<std::size_t> done_{0};  // the records interned, from the front
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::condition_variable progressed_;
  std::exception_ptr failure_;  // under mutex_, as are finished_ and awaited_
  bool finished_ = false;
  // The record a caller waits for; the thread wakes it only once that one is
  // done. None while nobody waits.
  static constexpr std::size_t nobody = ~std::size_t{0};
  std::size_t awaited_ = nobody;
  std::thread thread_;  // last, so that it starts with everything above made
};

}  // namespace voq
