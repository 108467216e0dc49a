// A select walked a few batches ahead of its reader (see rows_ahead.h).
#include "rows_ahead.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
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

using RowCopies = std::vector<std::vector<char>>;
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
void FetchInto(FbStatement& statement, BatchQueue<RowCopies>& copies, BatchQueue<ValueRows>& values,
               std::atomic<bool>& makesValues) {
  std::exception_ptr error;
  bool copying = true;
  try {
    RowCopies copied;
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
void Convert(const FbStatement& statement, BatchQueue<RowCopies>& copies,
             BatchQueue<ValueRows>& values, const std::atomic<bool>& fetcherMakesValues) {
  std::exception_ptr error;
  try {
    RowCopies copied;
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

// Fetches the rows into batches of copies; the first error ends them.
void FetchCopies(FbStatement& statement, size_t rowSize, BatchQueue<CopiedRows>& copies) {
  std::exception_ptr error;
  try {
    CopiedRows batch(rowSize, kBatchRows);
    bool reading = true;
    while (reading && statement.Fetch()) {
      statement.Row().CopyInto(batch.Append());
      if (batch.full()) {
        reading = copies.Put(std::move(batch));
        batch = CopiedRows(rowSize, kBatchRows);
      }
    }
    if (reading && batch.size() > 0) copies.Put(std::move(batch));
    statement.CloseCursor();
  } catch (...) {
    error = std::current_exception();
  }
  copies.End(error);
}

// Hands the copies to `make` in order, and then the end, unless the fetch
// failed or the reader stopped.
void MakeBatches(BatchQueue<CopiedRows>& copies, BatchQueue<rows_ahead::Made>& made,
                 const std::function<void(const CopiedRows*, const rows_ahead::Hand&)>& make) {
  std::exception_ptr error;
  try {
    bool reading = true;
    const rows_ahead::Hand hand = [&](rows_ahead::Made batch) {
      reading = reading && made.Put(std::move(batch));
      return reading;
    };
    CopiedRows rows;
    while (reading && copies.Take(rows)) make(&rows, hand);
    if (reading) {
      error = copies.Error();
      if (!error) make(nullptr, hand);
    }
    if (!reading) copies.Stop();
  } catch (...) {
    error = std::current_exception();
    copies.Stop();
  }
  made.End(error);
}

// Runs the walk's two threads and hands what they give to `take` on this
// one; stops both and joins them whatever ends the walk.
template <typename Batch>
void RunWalk(BatchQueue<Batch>& last, std::thread& fetching, std::thread& making,
             const std::function<void(Batch&)>& take, const std::function<void()>& stopAll) {
  const auto join = [&] {
    making.join();
    fetching.join();
  };
  try {
    Batch batch;
    while (last.Take(batch)) take(batch);
  } catch (...) {
    stopAll();
    join();
    throw;
  }
  join();
  if (const std::exception_ptr error = last.Error()) std::rethrow_exception(error);
}

}  // namespace

namespace rows_ahead {

void Walk(FbStatement& statement, const std::function<void(const CopiedRows*, const Hand&)>& make,
          const std::function<void(void*)>& use) {
  const size_t rowSize = statement.Row().CopySize();
  if (rowSize == 0)
    throw std::invalid_argument("a statement with a blob column is not walked as copied rows");
  statement.OpenCursor();
  BatchQueue<CopiedRows> copies;
  BatchQueue<Made> made;
  std::thread fetching([&] { FetchCopies(statement, rowSize, copies); });
  std::thread making([&] { MakeBatches(copies, made, make); });
  RunWalk<Made>(
      made, fetching, making, [&use](Made& batch) { use(batch.get()); },
      [&] {
        made.Stop();
        copies.Stop();
      });
}

}  // namespace rows_ahead

void ForEachRowAhead(FbStatement& statement, const std::function<void(const RowValues&)>& use) {
  statement.OpenCursor();
  BatchQueue<RowCopies> copies;
  BatchQueue<ValueRows> values;
  // Fetching and making the values of the rows take about as long as each
  // other: each has a thread of its own.
  std::atomic<bool> fetcherMakesValues = false;
  std::thread fetching([&] { FetchInto(statement, copies, values, fetcherMakesValues); });
  std::thread converting([&] { Convert(statement, copies, values, fetcherMakesValues); });
  RunWalk<ValueRows>(
      values, fetching, converting,
      [&use](ValueRows& batch) {
        for (const RowValues& row : batch) use(row);
      },
      [&] {
        values.Stop();
        copies.Stop();
      });
}

}  // namespace kelmo
