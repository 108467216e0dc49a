// An entry's bytes given as pieces that may be made on several threads at
// once (a workbook's sheet, a range of its rows a piece): the writer asks for
// the pieces in order, on the thread that compresses, runs a few of their jobs
// at a time on the cores the process may use, and joins their bytes in the
// order it asked for them (TQorZip::AddFromPieces).
#pragma once

#include <functional>
#include <string>

namespace kelmo::zip {

class PieceSource {
 public:
  // Appends a piece's bytes to `piece`, which comes empty (with the room of
  // an earlier piece, so that it seldom grows). It may run on any thread,
  // beside the jobs of other pieces, and may throw: the entry then fails
  // with that error.
  using Job = std::function<void(std::string& piece)>;

  virtual ~PieceSource() = default;
  // The job of the next piece, or an empty one after the last.
  virtual Job Next() = 0;
};

}  // namespace kelmo::zip
