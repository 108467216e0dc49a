// One raw deflate stream made of chunks compressed on several threads, as
// pigz does it: each chunk is deflated on its own, primed with the last
// 32 KB of the chunk before it (so that little of the ratio is lost), and
// ended on a byte boundary by an empty stored block, the last one by the
// final block. Any inflater reads the joined chunks as one stream.
//
// The chunks go in in order and their compressed bytes come out in the same
// order; a few are in work at a time.
// Errors: EZCompressionError when zlib refuses a chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <vector>

namespace kelmo::zip {

class ParallelDeflate {
 public:
  using Bytes = std::vector<std::uint8_t>;
  // `level` as zlib's; `ahead` chunks at most in work at a time (at least 1).
  ParallelDeflate(int level, std::size_t ahead);
  ~ParallelDeflate();
  ParallelDeflate(const ParallelDeflate&) = delete;
  ParallelDeflate& operator=(const ParallelDeflate&) = delete;

  // Queues the next chunk (`last`: the stream ends with it) and hands the
  // compressed bytes of every chunk done by then, in order, to `out`; after
  // the last chunk, all of them.
  void Add(Bytes chunk, bool last, const std::function<void(Bytes&)>& out);

  // The cores this process may run on, at least 1.
  static std::size_t UsableCores();

 private:
  int level_;
  std::size_t ahead_;
  Bytes dictionary_;
  std::deque<std::future<Bytes>> work_;
};

}  // namespace kelmo::zip
