// Chunks deflated on several threads into one stream (see parallel_deflate.h).
#include "parallel_deflate.h"

#include <sched.h>
#include <zlib.h>

#include <algorithm>

#include "zip_errors.h"

namespace kelmo::zip {

namespace {

constexpr std::size_t kWindow = 32768;

ParallelDeflate::Bytes DeflateChunk(int level, const ParallelDeflate::Bytes& chunk,
                                    const ParallelDeflate::Bytes& dictionary, bool last) {
  z_stream s{};
  if (deflateInit2(&s, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw EZCompressionError();
  struct Ender {
    z_stream* s;
    ~Ender() { deflateEnd(s); }
  } ender{&s};
  if (!dictionary.empty() &&
      deflateSetDictionary(&s, dictionary.data(), static_cast<uInt>(dictionary.size())) != Z_OK)
    throw EZCompressionError();
  // Room for the whole chunk at once, its end marks included.
  ParallelDeflate::Bytes out(deflateBound(&s, static_cast<uLong>(chunk.size())) + 16);
  s.next_in = const_cast<Bytef*>(chunk.data());
  s.avail_in = static_cast<uInt>(chunk.size());
  s.next_out = out.data();
  s.avail_out = static_cast<uInt>(out.size());
  const int r = deflate(&s, last ? Z_FINISH : Z_SYNC_FLUSH);
  if (r != (last ? Z_STREAM_END : Z_OK) || s.avail_in != 0) throw EZCompressionError();
  out.resize(out.size() - s.avail_out);
  return out;
}

}  // namespace

ParallelDeflate::ParallelDeflate(int level, std::size_t ahead)
    : level_(level), ahead_(std::max<std::size_t>(ahead, 1)) {}

// Chunks still in work finish before their inputs go (the futures wait).
ParallelDeflate::~ParallelDeflate() = default;

void ParallelDeflate::Add(Bytes chunk, bool last, const std::function<void(Bytes&)>& out) {
  Bytes dictionary = std::move(dictionary_);
  if (!last) {
    const std::size_t keep = std::min(chunk.size(), kWindow);
    dictionary_.assign(chunk.end() - static_cast<std::ptrdiff_t>(keep), chunk.end());
  }
  work_.push_back(std::async(std::launch::async, [level = level_, chunk = std::move(chunk),
                                                  dictionary = std::move(dictionary), last] {
    return DeflateChunk(level, chunk, dictionary, last);
  }));
  while (!work_.empty() &&
         (last || work_.size() > ahead_ ||
          work_.front().wait_for(std::chrono::seconds(0)) == std::future_status::ready)) {
    Bytes done = work_.front().get();
    work_.pop_front();
    out(done);
  }
}

std::size_t ParallelDeflate::UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  return std::max(1, CPU_COUNT(&set));
}

}  // namespace kelmo::zip
