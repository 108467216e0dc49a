// The zip container of an .xlsx package, over lib/zip: all parts into memory,
// and parts out to a new file, each produced piece by piece while it is
// compressed.
// Errors: WorkbookError "<path>: файл не является книгой Excel" for a file the
// zip library cannot read, "Не удалось сохранить книгу <path>: <reason>".
// Cost: reading holds every part in memory; writing deflates each part once,
// at the fastest level, the part's pieces made and deflated on the cores the
// process may use, several at a time (a few megabytes held at a time).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "zip/piece_source.h"

namespace kelmo::workbook {

// Makes one piece of a part: appends its text to `piece` (which comes
// empty). It may run on any thread, beside the makers of other pieces.
using PieceMaker = zip::PieceSource::Job;
// Produces a part: each call gives the maker of the part's next piece, or
// an empty one after the last. The calls come in order on one thread; the
// makers may run on others, several at once, and their pieces join in the
// order the calls gave them. Nothing may change the workbook until the last
// piece is made.
using PartProducer = std::function<PieceMaker()>;

struct PackageEntry {
  std::string name;
  PartProducer produce;
};

// A producer that hands over a whole text at once.
PartProducer WholePart(std::string text);
// All the pieces of a part as one text.
std::string WholeText(const PartProducer& produce);

std::map<std::string, std::string> ReadZipParts(const std::string& path);
// Writes the entries in their order ([Content_Types].xml first, where every
// reader looks for it), to a file beside `path` renamed over it at the end.
void WritePackage(const std::string& path, std::vector<PackageEntry> entries);
// The same from whole parts, taken over.
void WriteZipParts(const std::string& path, std::map<std::string, std::string> parts);

}  // namespace kelmo::workbook
