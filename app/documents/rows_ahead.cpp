// A select walked a few batches ahead of its reader (see rows_ahead.h).
#include "rows_ahead.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "firebird/fb_statement.h"

namespace kelmo {

namespace {

constexpr size_t kBatchRows = 256;
constexpr size_t kBatchesAhead = 4;

// The batches between the fetching thread and the reader.
class BatchQueue {
 public:
  // Hands a batch over once there is room; false when the reader stopped.
  bool Put(std::vector<RowValues>&& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return ready_.size() < kBatchesAhead || stopped_; });
    if (stopped_) return false;
    ready_.push_back(std::move(batch));
    changed_.notify_all();
    return true;
  }
  // The fetching thread's end, with its error if it failed.
  void End(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    ended_ = true;
    error_ = error;
    changed_.notify_all();
  }
  // The next batch; false after the last.
  bool Take(std::vector<RowValues>& batch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !ready_.empty() || ended_; });
    if (ready_.empty()) return false;
    batch = std::move(ready_.front());
    ready_.pop_front();
    changed_.notify_all();
    return true;
  }
  void Stop() {
    const std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
  }
  std::exception_ptr Error() {
    const std::lock_guard lock(mutex_);
    return error_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::vector<RowValues>> ready_;
  bool ended_ = false, stopped_ = false;
  std::exception_ptr error_;
};

void FetchInto(FbStatement& statement, BatchQueue& queue) {
  std::exception_ptr error;
  try {
    std::vector<RowValues> batch;
    bool reading = true;
    while (reading && statement.Fetch()) {
      const FbRow row = statement.Row();
      RowValues& values = batch.emplace_back(static_cast<size_t>(row.Count()));
      for (int i = 0; i < row.Count(); ++i) values[static_cast<size_t>(i)] = row.Value(i);
      if (batch.size() == kBatchRows) {
        reading = queue.Put(std::move(batch));
        batch.clear();
      }
    }
    if (reading && !batch.empty()) queue.Put(std::move(batch));
    statement.CloseCursor();
  } catch (...) {
    error = std::current_exception();
  }
  queue.End(error);
}

}  // namespace

void ForEachRowAhead(FbStatement& statement, const std::function<void(const RowValues&)>& use) {
  statement.OpenCursor();
  BatchQueue queue;
  std::thread fetching([&statement, &queue] { FetchInto(statement, queue); });
  try {
    std::vector<RowValues> batch;
    while (queue.Take(batch))
      for (const RowValues& values : batch) use(values);
  } catch (...) {
    queue.Stop();
    fetching.join();
    throw;
  }
  fetching.join();
  if (const std::exception_ptr error = queue.Error()) std::rethrow_exception(error);
}

}  // namespace kelmo
