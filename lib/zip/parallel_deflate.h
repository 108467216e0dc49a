// One raw deflate stream made of chunks compressed on several threads, as
// pigz does it: the input is cut into chunks of a megabyte, each deflated on
// its own, primed with the last 32 KB of the chunk before it (so that little
// of the ratio is lost), and ended on a byte boundary by an empty stored
// block, the last one by the final block. Any inflater reads the joined
// chunks as one stream. Input of a megabyte or less, or a process held to one
// core, is deflated as one plain stream on the caller's thread; the jobs
// of a stream's first megabyte run there too, so that a small stream starts
// no thread.
//
// The input comes as pieces of any size, made here (Add) or by jobs that run
// on the same threads as the chunks (AddJob, a workbook's sheet a range of
// rows a job), so that making the bytes and deflating them share the cores.
// The stream is the same whatever the pieces' sizes: the chunks are cut at
// the same places of the input, and a chunk that spans pieces is fed to zlib
// a piece at a time, which zlib deflates as if it came at once.
//
// Cost: each input byte is deflated once and read once more for its CRC, in
// the chunk's job; pieces are handed over without copying (the 32 KB a chunk
// is primed with are copied only when they lie across two pieces). The
// caller's thread only cuts and orders: two pieces or chunks a thread are in
// work at most (a few megabytes), and the threads' zlib states and buffers
// serve one chunk after another.
// Errors: EZCompressionError when zlib refuses a chunk; a job's own error.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "job_pool.h"
#include "piece_source.h"

namespace kelmo::zip {

class ParallelDeflate {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // Receives the stream's bytes, in order, on the caller's thread.
  using Out = std::function<void(const std::uint8_t* bytes, std::size_t count)>;
  // Told the size of each piece as it joins the stream, in order.
  using Taken = std::function<void(std::size_t count)>;
  // Where the input is cut: the same input gives the same stream whoever
  // deflates it, and the same as this writer has always made.
  static constexpr std::size_t kChunk = 1 << 20;
  struct Totals {
    std::uint64_t read = 0, written = 0;
    std::uint32_t crc = 0;  // CRC-32 of the input, as zlib's crc32 gives it
  };

  // `level` as zlib's; `threads` the threads that make and deflate (1: all
  // on the caller's thread). The threads start at the first job.
  ParallelDeflate(int level, std::size_t threads);
  // Jobs still in work finish before the pieces they use go.
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Starts a stream (after the one before it has finished).
  void Begin(Out out, Taken taken);
  // The next piece of input, made by the caller.
  void Add(std::string piece);
  // The next piece of input, made by a job on the threads.
  void AddJob(PieceSource::Job job);
  // Ends the stream: its last bytes to `out`, and its totals.
  Totals Finish();
  // A room for a piece that the caller makes itself (the room of a piece
  // already deflated, when there is one).
  std::string Room();

  // The cores this process may run on, at least 1.
  static std::size_t UsableCores();

 private:
  class Deflater;
  struct Span {
    std::shared_ptr<const std::string> piece;
    std::size_t at = 0, size = 0;
  };
  // A piece being made, or a chunk being deflated: `done` and `error` are
  // read under the mutex; the rest belongs to the job until it is done.
  struct Slot {
    bool done = false;
    std::exception_ptr error;
    std::string piece;
    Bytes out;
    std::size_t outSize = 0;
    std::uint32_t crc = 0;
    std::size_t size = 0;  // a chunk's input
  };

  void Join(std::string piece);
  void CutChunk(std::size_t size, bool last);
  void DeflateChunk(const std::vector<Span>& input, const std::vector<Span>& primer, bool last,
                    Slot& slot);
  void Deliver(Slot& chunk);
  // Takes in the piece or chunk done at the front; waits for one when
  // `wait` and none is done yet. False when none was taken in.
  bool Pump(bool wait);
  // Takes in what is done and waits until fewer than `ahead_` pieces and
  // chunks are in work.
  void MakeRoom();
  void Start(std::function<void()> job, Slot& slot);
  std::shared_ptr<const std::string> Share(std::string piece);
  void Recycle(const std::string* piece);
  std::unique_ptr<Deflater> TakeDeflater();
  void ReturnDeflater(std::unique_ptr<Deflater> d);

  int level_;
  std::size_t threads_, ahead_;
  Out out_;
  Taken taken_;
  Totals totals_;
  bool chunked_ = false;
  std::deque<Span> pending_;  // input not yet in a chunk
  std::size_t pendingSize_ = 0;
  std::vector<Span> previous_;        // the last chunk's last 32 KB, to prime the next
  std::unique_ptr<Deflater> single_;  // the one plain stream of a single thread

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Slot>> pieces_, chunks_;
  std::vector<std::unique_ptr<Deflater>> idleDeflaters_;
  std::vector<Bytes> idleOut_;
  std::vector<std::string> idlePieces_;
  std::unique_ptr<JobPool> pool_;  // last: it goes first, its jobs finished
};

}  // namespace kelmo::zip
