// Pieces joined and deflated in chunks on several threads into one stream
// (see parallel_deflate.h).
#include "parallel_deflate.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>
#include <utility>

#include "zip_errors.h"

namespace kelmo::zip {

namespace {

constexpr std::size_t kWindow = 32768;
// zlib counts in 32 bits: a larger piece is fed a gigabyte at a time.
constexpr std::size_t kLargestFeed = std::size_t{1} << 30;

const std::uint8_t* BytesOf(const std::string& text) {
  return reinterpret_cast<const std::uint8_t*>(text.data());
}

}  // namespace

// A zlib deflate state kept from one chunk to the next (its tables are a
// quarter of a megabyte, which every chunk would otherwise allocate and
// touch anew).
class ParallelDeflate::Deflater {
 public:
  explicit Deflater(int level) {
    if (deflateInit2(&s_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EZCompressionError();
  }
  ~Deflater() { deflateEnd(&s_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // As a new state: zlib's reset deflates as deflateInit2 would.
  void Reset() {
    if (deflateReset(&s_) != Z_OK) throw EZCompressionError();
  }
  void Prime(const std::uint8_t* bytes, std::size_t count) {
    if (deflateSetDictionary(&s_, bytes, static_cast<uInt>(count)) != Z_OK)
      throw EZCompressionError();
  }
  // Deflates `count` bytes with `flush`, the output going to `out` from
  // `used` on (the buffer grows when it is full).
  void Feed(const std::uint8_t* bytes, std::size_t count, int flush, Bytes& out,
            std::size_t& used) {
    for (;;) {
      const std::size_t part = std::min(count, kLargestFeed);
      const int step = part == count ? flush : Z_NO_FLUSH;
      FeedPart(bytes, part, step, out, used);
      if (part == count) return;
      bytes += part;
      count -= part;
    }
  }

 private:
  void FeedPart(const std::uint8_t* bytes, std::size_t count, int flush, Bytes& out,
                std::size_t& used) {
    s_.next_in = const_cast<Bytef*>(bytes);
    s_.avail_in = static_cast<uInt>(count);
    for (;;) {
      if (used == out.size()) out.resize(std::max<std::size_t>(out.size() * 2, 65536));
      const auto room = static_cast<uInt>(std::min(out.size() - used, kLargestFeed));
      s_.next_out = out.data() + used;
      s_.avail_out = room;
      const int r = deflate(&s_, flush);
      used += room - s_.avail_out;
      if (r == Z_STREAM_END) return;
      if (r != Z_OK && r != Z_BUF_ERROR) throw EZCompressionError();
      // Done when the input is in and the flush, if any, is complete.
      if (flush != Z_FINISH && s_.avail_in == 0 && s_.avail_out != 0) return;
      // No progress with room left would loop for ever.
      if (r == Z_BUF_ERROR && s_.avail_out != 0) throw EZCompressionError();
    }
  }

  z_stream s_{};
};

ParallelDeflate::ParallelDeflate(int level, std::size_t threads)
    : level_(level), threads_(std::max<std::size_t>(threads, 1)), ahead_(2 * threads_) {}

ParallelDeflate::~ParallelDeflate() {
  // The threads first: the jobs that still run use the pieces, and a
  // dropped job's pieces come back to the lists below.
  pool_.reset();
  pending_.clear();
  previous_.clear();
  pieces_.clear();
  chunks_.clear();
}

void ParallelDeflate::Begin(Out out, Taken taken) {
  out_ = std::move(out);
  taken_ = std::move(taken);
  totals_ = Totals{};
  totals_.crc = static_cast<std::uint32_t>(crc32(0, nullptr, 0));
  chunked_ = false;
  pending_.clear();
  pendingSize_ = 0;
  previous_.clear();
  if (threads_ == 1) {
    if (!single_) single_ = std::make_unique<Deflater>(level_);
    single_->Reset();
  }
}

std::string ParallelDeflate::Room() {
  const std::lock_guard lock(mutex_);
  if (idlePieces_.empty()) return {};
  std::string room = std::move(idlePieces_.back());
  idlePieces_.pop_back();
  return room;
}

void ParallelDeflate::Add(std::string piece) {
  if (threads_ > 1) MakeRoom();
  {
    const std::lock_guard lock(mutex_);
    if (!pieces_.empty()) {
      // After pieces still in work: it waits its turn, already made.
      auto slot = std::make_unique<Slot>();
      slot->done = true;
      slot->piece = std::move(piece);
      pieces_.push_back(std::move(slot));
      return;
    }
  }
  Join(std::move(piece));
}

void ParallelDeflate::AddJob(PieceSource::Job job) {
  // The pieces of a stream's first megabyte are made here: a small stream
  // (every part of a small workbook) is then deflated without the threads
  // ever starting, which took longer than the part did; a large one makes
  // only its first megabyte without overlap. Nothing is in work before the
  // first megabyte is in, so the pieces keep their order.
  if (threads_ == 1 || totals_.read < kChunk) {
    std::string piece = Room();
    job(piece);
    Join(std::move(piece));
    return;
  }
  MakeRoom();
  auto slot = std::make_unique<Slot>();
  slot->piece = Room();
  Slot& made = *slot;
  {
    const std::lock_guard lock(mutex_);
    pieces_.push_back(std::move(slot));
  }
  Start([&made, job = std::move(job)] { job(made.piece); }, made);
}

void ParallelDeflate::MakeRoom() {
  while (Pump(false)) {
  }
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (pieces_.size() + chunks_.size() < ahead_) return;
    }
    Pump(true);
  }
}

ParallelDeflate::Totals ParallelDeflate::Finish() {
  while (Pump(true)) {
  }
  if (threads_ == 1) {
    Bytes out;
    std::size_t used = 0;
    single_->Feed(nullptr, 0, Z_FINISH, out, used);
    out_(out.data(), used);
    totals_.written += used;
  } else if (!chunked_) {
    // A megabyte or less: one plain stream, here.
    std::unique_ptr<Deflater> d = TakeDeflater();
    d->Reset();
    Bytes out;
    std::size_t used = 0;
    uLong crc = totals_.crc;
    for (std::size_t i = 0; i < pending_.size(); ++i) {
      const std::uint8_t* bytes = BytesOf(*pending_[i].piece) + pending_[i].at;
      crc = crc32_z(crc, bytes, pending_[i].size);
      d->Feed(bytes, pending_[i].size, i + 1 == pending_.size() ? Z_FINISH : Z_NO_FLUSH, out, used);
    }
    if (pending_.empty()) d->Feed(nullptr, 0, Z_FINISH, out, used);
    ReturnDeflater(std::move(d));
    totals_.crc = static_cast<std::uint32_t>(crc);
    out_(out.data(), used);
    totals_.written += used;
  } else {
    CutChunk(pendingSize_, true);
    while (Pump(true)) {
    }
  }
  pending_.clear();
  pendingSize_ = 0;
  previous_.clear();
  return totals_;
}

void ParallelDeflate::Join(std::string piece) {
  const std::size_t size = piece.size();
  if (taken_) taken_(size);
  totals_.read += size;
  if (size == 0) return;
  if (threads_ == 1) {
    totals_.crc = static_cast<std::uint32_t>(crc32_z(totals_.crc, BytesOf(piece), size));
    Bytes out;
    std::size_t used = 0;
    single_->Feed(BytesOf(piece), size, Z_NO_FLUSH, out, used);
    if (used) out_(out.data(), used);
    totals_.written += used;
    piece.clear();
    const std::lock_guard lock(mutex_);
    if (idlePieces_.empty()) idlePieces_.push_back(std::move(piece));
    return;
  }
  pending_.push_back({Share(std::move(piece)), 0, size});
  pendingSize_ += size;
  // A chunk is cut only once input follows it, so that the last one is
  // known to be last when it is cut.
  while (pendingSize_ > kChunk) {
    CutChunk(kChunk, false);
    chunked_ = true;
  }
}

void ParallelDeflate::CutChunk(std::size_t size, bool last) {
  std::vector<Span> input;
  std::size_t taken = 0;
  while (taken < size) {
    Span& front = pending_.front();
    const std::size_t n = std::min(front.size, size - taken);
    input.push_back({front.piece, front.at, n});
    taken += n;
    if (n == front.size) {
      pending_.pop_front();
    } else {
      front.at += n;
      front.size -= n;
    }
  }
  pendingSize_ -= size;
  // The chunk after this one is primed with this one's last 32 KB.
  std::vector<Span> primer = std::move(previous_);
  previous_.clear();
  std::size_t kept = 0;
  for (auto s = input.rbegin(); s != input.rend() && kept < kWindow; ++s) {
    const std::size_t n = std::min(s->size, kWindow - kept);
    previous_.insert(previous_.begin(), {s->piece, s->at + s->size - n, n});
    kept += n;
  }
  auto slot = std::make_unique<Slot>();
  slot->size = size;
  Slot& chunk = *slot;
  {
    const std::lock_guard lock(mutex_);
    chunks_.push_back(std::move(slot));
  }
  Start([this, &chunk, input = std::move(input), primer = std::move(primer),
         last] { DeflateChunk(input, primer, last, chunk); },
        chunk);
}

void ParallelDeflate::DeflateChunk(const std::vector<Span>& input, const std::vector<Span>& primer,
                                   bool last, Slot& slot) {
  std::unique_ptr<Deflater> d = TakeDeflater();
  d->Reset();
  if (primer.size() == 1) {
    d->Prime(BytesOf(*primer[0].piece) + primer[0].at, primer[0].size);
  } else if (!primer.empty()) {
    Bytes joined;
    for (const Span& s : primer)
      joined.insert(joined.end(), BytesOf(*s.piece) + s.at, BytesOf(*s.piece) + s.at + s.size);
    d->Prime(joined.data(), joined.size());
  }
  uLong crc = crc32(0, nullptr, 0);
  {
    const std::lock_guard lock(mutex_);
    if (!idleOut_.empty()) {
      slot.out = std::move(idleOut_.back());
      idleOut_.pop_back();
    }
  }
  std::size_t used = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::uint8_t* bytes = BytesOf(*input[i].piece) + input[i].at;
    crc = crc32_z(crc, bytes, input[i].size);
    const int flush = i + 1 < input.size() ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
    d->Feed(bytes, input[i].size, flush, slot.out, used);
  }
  slot.crc = static_cast<std::uint32_t>(crc);
  slot.outSize = used;
  ReturnDeflater(std::move(d));
}

void ParallelDeflate::Deliver(Slot& chunk) {
  out_(chunk.out.data(), chunk.outSize);
  totals_.written += chunk.outSize;
  totals_.crc = static_cast<std::uint32_t>(
      crc32_combine(totals_.crc, chunk.crc, static_cast<z_off_t>(chunk.size)));
  const std::lock_guard lock(mutex_);
  if (idleOut_.size() < ahead_) idleOut_.push_back(std::move(chunk.out));
}

bool ParallelDeflate::Pump(bool wait) {
  std::unique_lock lock(mutex_);
  const auto frontDone = [this] {
    return (!pieces_.empty() && pieces_.front()->done) ||
           (!chunks_.empty() && chunks_.front()->done);
  };
  if (pieces_.empty() && chunks_.empty()) return false;
  if (!frontDone()) {
    if (!wait) return false;
    changed_.wait(lock, frontDone);
  }
  // Chunks first: their bytes go out and their pieces come free.
  const bool chunk = !chunks_.empty() && chunks_.front()->done;
  auto& line = chunk ? chunks_ : pieces_;
  std::unique_ptr<Slot> slot = std::move(line.front());
  line.pop_front();
  lock.unlock();
  if (slot->error) std::rethrow_exception(slot->error);
  if (chunk)
    Deliver(*slot);
  else
    Join(std::move(slot->piece));
  return true;
}

void ParallelDeflate::Start(std::function<void()> job, Slot& slot) {
  if (!pool_) pool_ = std::make_unique<JobPool>(threads_);
  pool_->Run([this, &slot, job = std::move(job)] {
    std::exception_ptr error;
    try {
      job();
    } catch (...) {
      error = std::current_exception();
    }
    {
      const std::lock_guard lock(mutex_);
      slot.error = error;
      slot.done = true;
    }
    changed_.notify_all();
  });
}

std::shared_ptr<const std::string> ParallelDeflate::Share(std::string piece) {
  return std::shared_ptr<const std::string>(new std::string(std::move(piece)),
                                            [this](const std::string* p) { Recycle(p); });
}

void ParallelDeflate::Recycle(const std::string* piece) {
  std::unique_ptr<std::string> owned(const_cast<std::string*>(piece));
  // A piece far over a chunk (a workbook part handed over whole) is freed
  // rather than kept as room for the pieces after it.
  if (owned->capacity() > 2 * kChunk) return;
  owned->clear();
  const std::lock_guard lock(mutex_);
  if (idlePieces_.size() < ahead_) idlePieces_.push_back(std::move(*owned));
}

std::unique_ptr<ParallelDeflate::Deflater> ParallelDeflate::TakeDeflater() {
  {
    const std::lock_guard lock(mutex_);
    if (!idleDeflaters_.empty()) {
      std::unique_ptr<Deflater> d = std::move(idleDeflaters_.back());
      idleDeflaters_.pop_back();
      return d;
    }
  }
  return std::make_unique<Deflater>(level_);
}

void ParallelDeflate::ReturnDeflater(std::unique_ptr<Deflater> d) {
  const std::lock_guard lock(mutex_);
  idleDeflaters_.push_back(std::move(d));
}

std::size_t ParallelDeflate::UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace kelmo::zip
