// A select walked a few batches ahead of its reader (see rows_ahead.h).
#include "rows_ahead.h"

#include <atomic>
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

// The batches between two threads of the walk.
template <typename Batch>
class BatchQueue {
 public:
  // Hands a batch over once there is room; false when the reader stopped.
  bool Put(Batch&& batch) {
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
  bool Take(Batch& batch) {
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
  std::deque<Batch> ready_;
  bool ended_ = false, stopped_ = false;
  std::exception_ptr error_;
};

using CopiedRows = std::vector<std::vector<char>>;
using ValueRows = std::vector<RowValues>;

// The values of the current row.
RowValues ValuesOf(const FbRow& row) {
  RowValues values(static_cast<size_t>(row.Count()));
  for (int i = 0; i < row.Count(); ++i) values[static_cast<size_t>(i)] = row.Value(i);
  return values;
}

// Fetches the rows: copied out into `copies` for the converting thread, or,
// for a statement with a blob column (read through the engine), made into
// values here and put straight into `values`.
void FetchInto(FbStatement& statement, BatchQueue<CopiedRows>& copies,
               BatchQueue<ValueRows>& values, std::atomic<bool>& makesValues) {
  std::exception_ptr error;
  bool copying = true;
  try {
    CopiedRows copied;
    ValueRows made;
    bool reading = true;
    while (reading && statement.Fetch()) {
      const FbRow row = statement.Row();
      if (copying) {
        std::vector<char>& bytes = copied.emplace_back();
        copying = row.CopyTo(bytes);
        if (!copying) copied.pop_back();
      }
      if (!copying) made.push_back(ValuesOf(row));
      if (copied.size() == kBatchRows) {
        reading = copies.Put(std::move(copied));
        copied.clear();
      }
      if (made.size() == kBatchRows) {
        reading = values.Put(std::move(made));
        made.clear();
      }
    }
    if (reading && !copied.empty()) reading = copies.Put(std::move(copied));
    if (reading && !made.empty()) values.Put(std::move(made));
    statement.CloseCursor();
  } catch (...) {
    error = std::current_exception();
  }
  // The converting thread ends the values once it has passed the copies
  // on, unless they were made here.
  makesValues = !copying;
  copies.End(error);
  if (!copying) values.End(error);
}

// Makes the copied rows into values, in order.
void Convert(const FbStatement& statement, BatchQueue<CopiedRows>& copies,
             BatchQueue<ValueRows>& values, const std::atomic<bool>& fetcherMakesValues) {
  std::exception_ptr error;
  try {
    CopiedRows copied;
    while (copies.Take(copied)) {
      ValueRows made;
      made.reserve(copied.size());
      for (const std::vector<char>& bytes : copied) {
        RowValues& row = made.emplace_back(static_cast<size_t>(statement.ColumnNames().size()));
        for (size_t i = 0; i < row.size(); ++i)
          row[i] = statement.CopiedValue(static_cast<int>(i), bytes);
      }
      if (!values.Put(std::move(made))) {
        copies.Stop();
        break;
      }
    }
    if (fetcherMakesValues) return;
    error = copies.Error();
  } catch (...) {
    error = std::current_exception();
    copies.Stop();
  }
  values.End(error);
}

}  // namespace

void ForEachRowAhead(FbStatement& statement, const std::function<void(const RowValues&)>& use) {
  statement.OpenCursor();
  BatchQueue<CopiedRows> copies;
  BatchQueue<ValueRows> values;
  // Fetching and making the values of the rows take about as long as each
  // other: each has a thread of its own.
  std::atomic<bool> fetcherMakesValues = false;
  std::thread fetching([&] { FetchInto(statement, copies, values, fetcherMakesValues); });
  std::thread converting([&] { Convert(statement, copies, values, fetcherMakesValues); });
  const auto join = [&] {
    converting.join();
    fetching.join();
  };
  try {
    ValueRows batch;
    while (values.Take(batch))
      for (const RowValues& row : batch) use(row);
  } catch (...) {
    values.Stop();
    copies.Stop();
    join();
    throw;
  }
  join();
  if (const std::exception_ptr error = values.Error()) std::rethrow_exception(error);
}

}  // namespace kelmo
