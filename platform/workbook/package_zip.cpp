// The zip container of .xlsx packages, over lib/zip (see package_zip.h).
#include "package_zip.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <utility>

#include "workbook_error.h"
#include "zip/zip_errors.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

namespace kelmo::workbook {

namespace {

constexpr const char* kContentTypes = "[Content_Types].xml";

// A produced part as the zip writer asks for its pieces.
class ProducedPieces : public zip::PieceSource {
 public:
  explicit ProducedPieces(PartProducer produce) : produce_(std::move(produce)) {}
  Job Next() override { return produce_(); }

 private:
  PartProducer produce_;
};

// Why a save failed, in the program's words: the system's cause of a write
// the system refused (a full disk), not the zip writer's text, which names
// its own scratch file.
std::string SaveFailureCause(const std::exception& e) {
  if (const auto* stream = dynamic_cast<const zip::EStreamError*>(&e);
      stream != nullptr && stream->SystemError() != 0)
    return std::strerror(stream->SystemError());
  if (const auto* own = dynamic_cast<const WorkbookError*>(&e)) return own->Cause();
  return e.what();
}

}  // namespace

PartProducer WholePart(std::string text) {
  auto held = std::make_shared<std::string>(std::move(text));
  return [held, given = false]() mutable -> PieceMaker {
    if (std::exchange(given, true)) return {};
    return [held](std::string& piece) {
      piece.swap(*held);
      std::string().swap(*held);
    };
  };
}

std::string WholeText(const PartProducer& produce) {
  std::string text, piece;
  for (PieceMaker make = produce(); make; make = produce()) {
    piece.clear();
    make(piece);
    text += piece;
  }
  return text;
}

std::map<std::string, std::string> ReadZipParts(const std::string& path) {
  std::map<std::string, std::string> parts;
  try {
    zip::TQorUnZip unzip;
    unzip.SetZipName(path);
    unzip.ReadDirectory();
    for (int i = 0; i < unzip.EntryCount(); ++i) {
      const std::string name = unzip.Entry(i).FullName();
      if (name.empty() || name.back() == '/') continue;
      const std::vector<std::uint8_t> bytes = unzip.ExtractToMemory(i);
      parts[name].assign(bytes.begin(), bytes.end());
    }
  } catch (const std::exception& e) {
    throw WorkbookError(path + ": файл не является книгой Excel (" + e.what() + ")");
  }
  return parts;
}

void WritePackage(const std::string& path, std::vector<PackageEntry> entries) {
  namespace fs = std::filesystem;
  // The new package is written beside the target and renamed over it, so a
  // failed save leaves an older file of that name as it was.
  std::random_device random;
  const fs::path target(path);
  const fs::path temp = target.parent_path() / (".~" + target.filename().string() + "." +
                                                std::to_string(random() % 1000000) + ".tmp");
  std::stable_partition(entries.begin(), entries.end(),
                        [](const PackageEntry& e) { return e.name == kContentTypes; });
  try {
    zip::TQorZip zip;
    // Sheet XML compresses well at the fastest level; a large register saves
    // in well under half the time of the default level for a third more bytes.
    zip.SetPackLevel(1);
    zip.SetZipName(temp.string());
    for (PackageEntry& e : entries)
      zip.AddFromPieces(e.name, std::make_unique<ProducedPieces>(std::move(e.produce)));
    zip.Compress();
    std::error_code ec;
    fs::rename(temp, target, ec);
    if (ec) throw WorkbookError(ec.message());
  } catch (const std::exception& e) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    const std::string cause = SaveFailureCause(e);
    throw WorkbookError("Не удалось сохранить книгу " + path + ": " + cause, cause);
  }
}

void WriteZipParts(const std::string& path, std::map<std::string, std::string> parts) {
  std::vector<PackageEntry> entries;
  entries.reserve(parts.size());
  while (!parts.empty()) {
    auto node = parts.extract(parts.begin());
    entries.push_back({std::move(node.key()), WholePart(std::move(node.mapped()))});
  }
  WritePackage(path, std::move(entries));
}

}  // namespace kelmo::workbook
