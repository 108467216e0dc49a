// The writer component and one run of it: expanding the file list, carrying
// the entries of an existing archive over, zipping each file (store or
// deflate, traditional encryption), the central directory and end records,
// and replacing the old archive only once the new one is complete.
#include "zip_writer.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <unordered_set>

#include "bytes/little_endian.h"
#include "dir_search.h"
#include "file_helpers.h"
#include "parallel_deflate.h"
#include "wildcard_match.h"
#include "zip_crypt.h"

namespace fs = std::filesystem;

namespace kelmo::zip {

namespace {
// Folds only the letters A to Z and leaves every other byte as it is, so the name comparisons
// built on it ignore case for ASCII letters only.
std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
// Strips spaces and tabs from both ends, so "  a.zip\t" gives "a.zip"; an empty or all-blank
// string gives an empty string because find_first_not_of returns npos.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}
// Each read into a deflate chunk asks for at most this many bytes; the last read of a chunk is cut
// shorter so the chunk never passes ParallelDeflate::kChunk.
constexpr std::size_t kDeflateBuffer = 65535;
// Read size for stored entries; kCopyBlock is the block for carrying old entries over and for
// moving a temporary file onto the disks.
constexpr std::size_t kStoreBlock = 32768;
constexpr std::size_t kCopyBlock = 16384;
}  // namespace

TQorZip::TQorZip() = default;
TQorZip::~TQorZip() = default;

// Copies the reader's settings through the base, then each writer option and the event set; queued
// memory sources are not among the fields copied.
void TQorZip::Assign(const TQorZip& o) {
  TQorUnZip::Assign(o);
  pack_level_ = o.pack_level_;
  recurse_ = o.recurse_;
  dispose_ = o.dispose_;
  store_paths_ = o.store_paths_;
  relative_paths_ = o.relative_paths_;
  store_volumes_ = o.store_volumes_;
  zip_action_ = o.zip_action_;
  multi_zip_info_ = o.multi_zip_info_;
  store_83_names_ = o.store_83_names_;
  temp_path_ = o.temp_path_;
  skip_if_archive_bit_not_set_ = o.skip_if_archive_bit_not_set_;
  reset_archive_bit_on_zip_ = o.reset_archive_bit_on_zip_;
  exclude_list_ = o.exclude_list_;
  no_compress_list_ = o.no_compress_list_;
  add_dir_entries_ = o.add_dir_entries_;
  zip_events = o.zip_events;
}

void TQorZip::SetZipName(const std::string& name) {
  // A name of the same length that differs only in ASCII letter case counts as the same archive,
  // and the base setter is not called for it.
  if (name.size() == zip_name_.size() && LowerAscii(name) == LowerAscii(zip_name_)) return;
  TQorUnZip::SetZipName(name);
}

void TQorZip::SetStorePaths(bool v) {
  store_paths_ = v;
  // Volumes and relative paths only shape a stored folder, so turning stored paths off turns both
  // off as well; turning it on changes nothing else.
  if (!v) {
    store_volumes_ = false;
    relative_paths_ = false;
  }
}

void TQorZip::SetRelativePaths(bool v) {
  relative_paths_ = v;
  // Relative paths need stored folders and a recursive search, so both are switched on; switching
  // relative paths off leaves them as they are.
  if (v) {
    store_paths_ = true;
    recurse_ = true;
  }
}

void TQorZip::SetStoreVolumes(bool v) {
  store_volumes_ = v;
  if (v) store_paths_ = true;
}

// Sources are only queued here; Run zips them after all the listed files. A date_time of 0 means
// the time of the call.
void TQorZip::AddFromMemory(const std::string& name, std::vector<std::uint8_t> data,
                            std::time_t date_time) {
  memory_sources_.push_back(
      {name, std::move(data), date_time ? date_time : std::time(nullptr), nullptr, nullptr});
}

void TQorZip::AddFromStream(const std::string& name, std::unique_ptr<TStream> stream,
                            std::time_t date_time) {
  memory_sources_.push_back(
      {name, {}, date_time ? date_time : std::time(nullptr), std::move(stream), nullptr});
}

void TQorZip::AddFromPieces(const std::string& name, std::unique_ptr<PieceSource> pieces,
                            std::time_t date_time) {
  memory_sources_.push_back(
      {name, {}, date_time ? date_time : std::time(nullptr), nullptr, std::move(pieces)});
}

namespace {

// An entry's pieces read as a stream, each made when the one before it has
// been read: for an entry that is stored or encrypted rather than deflated
// on the threads. It reads forward only.
class PiecesInOrder : public TStream {
 public:
  // Holds the source by reference, so the PieceSource must outlive this stream.
  explicit PiecesInOrder(PieceSource& source) : source_(source) {}
  // Copies from the current piece; when it is used up, the next job from the source fills a fresh
  // piece, and an empty job marks the end. With pieces of 5 and 3 bytes, Read of 6 copies 5, runs
  // the second job, copies 1 more and returns 6 with offset_ at 1.
  std::int64_t Read(void* buffer, std::int64_t count) override {
    auto* to = static_cast<char*>(buffer);
    std::int64_t done = 0;
    while (done < count) {
      if (offset_ == piece_.size()) {
        if (ended_) break;
        const PieceSource::Job job = source_.Next();
        piece_.clear();
        offset_ = 0;
        if (!job) {
          ended_ = true;
          break;
        }
        // A job may leave the piece empty; the loop then finds offset_ equal to its size and asks
        // for the next job.
        job(piece_);
        continue;
      }
      const auto n = static_cast<std::size_t>(
          std::min<std::int64_t>(count - done, static_cast<std::int64_t>(piece_.size() - offset_)));
      std::memcpy(to + done, piece_.data() + offset_, n);
      offset_ += n;
      done += static_cast<std::int64_t>(n);
      position_ += static_cast<std::int64_t>(n);
    }
    return done;
  }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
  std::int64_t Seek(std::int64_t offset, int origin) override {
    // Only the query for the current position is answered; any real move throws.
    if (offset == 0 && origin == soCurrent) return position_;
    throw EStreamError("Stream seek error");
  }
  std::int64_t Size() override { return 0; }  // not known before the end
  void SetSize(std::int64_t) override { throw EStreamError("Stream write error"); }

 private:
  PieceSource& source_;
  std::string piece_;
  std::size_t offset_ = 0;
  std::int64_t position_ = 0;
  bool ended_ = false;
};

}  // namespace

// One Compress.
class ZipRun {
 public:
  // Every piece of state below belongs to a single Compress; the component is reached through z_.
  explicit ZipRun(TQorZip& z) : z_(z) {}
  int Run();

 private:
  void ExpandFileList();
  bool IsExcluded(const std::string& path) const { return MatchList(z_.exclude_list_, path); }
  bool IsNoCompress(const std::string& name) const { return MatchList(z_.no_compress_list_, name); }
  static bool MatchList(const std::vector<std::string>& list, const std::string& path);
  std::string StoredPathOf(const std::string& path) const;
  void ProcessExistingEntries();
  int MatchesEntry(const TZipHeaderInfo& e) const;
  void CopyExistingEntry(TZipHeaderInfo& e);
  // Zips one source into entry; false when no entry was made.
  bool ZipFile(const std::string& path, TZipHeaderInfo& e, const TQorZip::MemorySource* memory);
  void AddNewEntry(const TZipHeaderInfoRef& e, const std::string& path);
  std::uint64_t StoreFile(TStream& in, std::uint64_t& bytes_read);
  std::uint64_t DeflateFile(TStream& in, std::uint64_t& bytes_read);
  std::uint64_t DeflatePieces(PieceSource& pieces, std::uint64_t& bytes_read);
  // The deflation of the entry being zipped, begun.
  ParallelDeflate& Deflation(ParallelDeflate::Taken taken);
  // Counts bytes taken in for the progress events.
  void Taken(std::int64_t count);
  std::int64_t ReadInput(TStream& in, std::uint8_t* buf, std::int64_t count);
  void WriteOutput(std::uint8_t* buf, std::int64_t count);
  void WriteEncryptionHeader(std::uint32_t crc);
  std::string TempFolder() const;
  bool InNewArchive(const TZipHeaderInfo& e) const;

  TQorZip& z_;
  // Multi-disk output (split parts, spanned disks).
  void StartMultiDisk();
  void NextOutputDisk();
  // Bytes still writable on the current disk or part: room_ is set to that disk's usable size when
  // it is opened and compared with how far the output has got.
  std::int64_t RoomLeft() const { return room_ - out_->Position(); }
  void CopyTempToArchive(TZipHeaderInfo& e);
  void FinishMultiDisk();
  void SaveZipInfo();

  std::unique_ptr<TLFNFileStream> out_;
  std::string out_name_;
  TStream* sink_ = nullptr;  // where entry data goes: the archive or a temporary file
  bool multi_ = false;
  std::int64_t room_ = 0;
  std::unique_ptr<TLFNFileStream> temp_;
  std::string temp_name_;
  // True when an existing single-file archive is rebuilt with its entries carried over; a
  // multi-disk run always starts from nothing.
  bool updating_ = false;
  // Folder + name of every entry, ASCII letters folded: a second entry of one
  // name is refused (a hash set, so that large archives stay linear).
  std::unordered_set<std::string> names_;
  static std::string NameKey(const TZipHeaderInfo& e) { return LowerAscii(e.FullName()); }
  std::unique_ptr<TSortedZip> order_;  // archive order; becomes the reader's list
  // End record of the new archive; its entry counts rise with each entry kept or added and are set
  // again to the final totals before it is written.
  TEndCentral end_;
  std::vector<std::string> dispose_list_;
  std::int64_t total_bytes_ = 0, done_bytes_ = 0;
  std::int64_t file_size_ = 0, file_read_ = 0;
  // Kept in the inverted form: it starts at all ones and is complemented when stored in the
  // entry's crc32.
  std::uint32_t crc_ = 0xFFFFFFFF;
  ZipKeys keys_;
  bool encrypt_ = false;
  // New entries made in this run, returned by Run; entries carried over unchanged are not counted.
  int added_ = 0;
  std::unique_ptr<ParallelDeflate> deflation_;  // made at the first deflated entry
};

bool ZipRun::MatchList(const std::vector<std::string>& list, const std::string& path) {
  std::string lower = LowerAscii(path);
  std::string name = ExtractFileName(lower);
  for (const std::string& p : list) {
    std::string lp = LowerAscii(p);
    bool whole = lp.find('/') != std::string::npos || lp.find('\\') != std::string::npos;
    if (WildcardMatch(lp, whole ? lower : name)) return true;
  }
  return false;
}

// Gives the folder stored before the file name, or nothing when paths are not stored. With
// relative paths the first root_dir_.size() characters are cut, so root "/home/u/" and
// "/home/u/docs/a.txt" give "docs/"; otherwise, without volumes, leading slashes go, giving
// "home/u/docs/".
std::string ZipRun::StoredPathOf(const std::string& path) const {
  if (!z_.store_paths_) return {};
  std::string folder = ExtractFilePath(path);
  if (z_.relative_paths_) {
    std::size_t n = std::min(folder.size(), z_.root_dir_.size());
    folder.erase(0, n);
  } else if (!z_.store_volumes_) {
    while (!folder.empty() && folder[0] == '/') folder.erase(0, 1);
  }
  return folder;
}

// The configured temporary folder when it exists, else the system's temporary folder, else the
// current folder when even that lookup fails.
std::string ZipRun::TempFolder() const {
  if (FolderExists(z_.temp_path_)) return z_.temp_path_;
  std::error_code ec;
  auto t = fs::temp_directory_path(ec);
  return ec ? std::string(".") : t.string();
}

// Rewrites files_list_ as concrete paths: folder lines (trailing '/') are kept, plain names are
// checked and sized, and wildcard lines are searched only after every plain line. total_bytes_
// gathers the sizes for the progress events.
void ZipRun::ExpandFileList() {
  total_bytes_ = done_bytes_ = 0;
  auto& ev = z_.zip_events;
  // The retry answer of the event is ignored here: a file skipped while the list is built stays
  // skipped.
  auto skipping = [&](TSkipReason reason, const std::string& name) {
    bool retry = false;
    if (z_.events.OnSkippingFile) z_.events.OnSkippingFile(reason, name, -1, retry);
  };
  // A linear scan of the old entries for each file; entries_ is only there when Run opened the
  // archive for a freshen.
  auto in_archive = [&](const std::string& path) {
    if (!z_.entries_) return false;
    std::string full = LowerAscii(StoredPathOf(path) + ExtractFileName(path));
    for (int i = 0; i < z_.entries_->Count(); ++i)
      if (LowerAscii(z_.entries_->Entry(i).FullName()) == full) return true;
    return false;
  };
  std::vector<std::string> kept, patterns;
  // Each line is a copy, so backslashes become slashes only in what is kept, and the list is
  // replaced as a whole at the end.
  for (std::string line : z_.files_list_) {
    for (char& c : line)
      if (c == '\\') c = '/';
    if (!line.empty() && line.back() == '/') {
      kept.push_back(line);
      continue;
    }
    if (HasWildcardChars(line)) {
      patterns.push_back(line);
      continue;
    }
    // A bare name with no folder is taken as relative to root_dir_.
    if (line.find('/') == std::string::npos) line = z_.root_dir_ + line;
    if (IsExcluded(line)) {
      skipping(TSkipReason::srExcludeList, line);
      continue;
    }
    std::uint32_t attrs = FileAttributesOf(line);
    // A file passes only if it exists (non-zero attributes), is not a folder, and each attribute
    // other than archive and folder is allowed by attribute_mask_; anything else is reported as
    // missing.
    bool visible = attrs != 0 && !(attrs & kAttrDirectory) &&
                   ((attrs & ~(kAttrArchive | kAttrDirectory)) & ~z_.attribute_mask_) == 0;
    if (!visible) {
      if (ev.OnNoSuchFile) ev.OnNoSuchFile(line);
      continue;
    }
    // Freshen only refreshes files whose stored name is already in the archive.
    if (z_.zip_action_ == TZipAction::zaFreshen && !in_archive(line)) {
      skipping(TSkipReason::srNoFileToFreshen, line);
      continue;
    }
    std::error_code ec;
    total_bytes_ += static_cast<std::int64_t>(fs::file_size(line, ec));
    kept.push_back(line);
  }
  for (std::string pattern : patterns) {
    bool recurse = z_.recurse_;
    // A leading '|' turns recursion off for this pattern alone and a leading '>' turns it on,
    // whatever recurse_ says.
    if (!pattern.empty() && pattern[0] == '|') {
      pattern.erase(0, 1);
      recurse = false;
    } else if (!pattern.empty() && pattern[0] == '>') {
      pattern.erase(0, 1);
      recurse = true;
    }
    std::string folder = ExtractFilePath(pattern);
    if (folder.empty()) folder = z_.root_dir_;
    std::string file_pattern = ExtractFileName(pattern);
    if (file_pattern == "*.*") file_pattern = "*";
    // A folder that holds wildcards is handed to the search even though it does not exist as
    // written.
    if (!FolderExists(folder.empty() ? "." : folder) && !HasWildcardChars(folder)) {
      if (ev.OnNoSuchFile) ev.OnNoSuchFile(pattern);
      continue;
    }
    TDirSearch walk(folder.empty() ? "./" : folder, file_pattern, recurse, z_.attribute_mask_);
    std::string path;
    std::error_code ec;
    // The archive's own canonical path, so the search never zips the archive into itself.
    fs::path archive = fs::weakly_canonical(z_.zip_name_, ec);
    while (walk.NextFile(path)) {
      if (ev.OnRecursingFile) ev.OnRecursingFile(path);
      // With no folder the search ran from "./"; that prefix is taken off so stored paths do not
      // start with it.
      if (folder.empty() && path.rfind("./", 0) == 0) path.erase(0, 2);
      // The search gives folders with a trailing '/'; they become folder entries only when
      // recursing and add_dir_entries_ is set.
      if (path.back() == '/') {
        if (recurse && z_.add_dir_entries_) kept.push_back(path);
        continue;
      }
      if (IsExcluded(path)) {
        skipping(TSkipReason::srExcludeList, path);
        continue;
      }
      z_.ProcessMessages();
      if (fs::weakly_canonical(path, ec) == archive) continue;
      if (z_.zip_action_ == TZipAction::zaFreshen && !in_archive(path)) {
        skipping(TSkipReason::srNoFileToFreshen, path);
        continue;
      }
      total_bytes_ += static_cast<std::int64_t>(fs::file_size(path, ec));
      kept.push_back(path);
    }
  }
  z_.files_list_ = std::move(kept);
}

// Returns the index of the first list line whose stored name equals the entry's full name, ASCII
// case folded, or -1. A folder line compares its stored folder alone, as a folder entry has an
// empty file name.
int ZipRun::MatchesEntry(const TZipHeaderInfo& e) const {
  std::string full = LowerAscii(e.FullName());
  for (std::size_t i = 0; i < z_.files_list_.size(); ++i) {
    const std::string& line = z_.files_list_[i];
    std::string name = LowerAscii(StoredPathOf(line) + ExtractFileName(line));
    if (!line.empty() && line.back() == '/') name = LowerAscii(StoredPathOf(line));
    if (name == full) return static_cast<int>(i);
  }
  return -1;
}

bool ZipRun::InNewArchive(const TZipHeaderInfo& e) const {
  return names_.count(NameKey(e)) != 0;
}

// Records a new entry in archive order and under its name for the duplicate check, and counts it
// in the end record; its source file is queued for disposal when dispose_ is set.
void ZipRun::AddNewEntry(const TZipHeaderInfoRef& e, const std::string& path) {
  order_->Add(e);
  names_.insert(NameKey(*e));
  ++added_;
  end_.SetEntryCount(end_.GetEntryCount() + 1);
  end_.SetEntriesThisDisk(end_.GetEntriesThisDisk() + 1);
  if (z_.dispose_ && !path.empty()) dispose_list_.push_back(path);
}

// Walks the old entries in order. An entry matched by a list line is zipped afresh or kept, and
// that line is taken off the list either way so the later loop in Run does not zip it again; an
// entry named by a memory source is dropped; any other is copied raw.
void ZipRun::ProcessExistingEntries() {
  TSortedZip& old = *z_.entries_;
  for (int i = 0; i < old.Count(); ++i) {
    auto e = z_.NewHeaderInfo();
    TZipHeaderInfo& src = old.Entry(i);
    if (src.comment_length && !src.comment) {
      // Comments are read on demand; fetch it before the copy.
      std::int64_t pos = z_.stream_->Position();
      z_.stream_->SetPosition(src.central_header_position + 46);
      std::uint8_t raw[46];
      // Reads the fixed 46-byte central header again, then skips its name and extra field, which
      // leaves the stream at the comment.
      z_.stream_->SetPosition(src.central_header_position);
      if (z_.stream_->Read(raw, 46) == 46) {
        CentralDirHeader h;
        h.Read(raw);
        z_.stream_->Seek(h.name_length + h.extra_length, soCurrent);
        std::string text(src.comment_length, '\0');
        text.resize(static_cast<std::size_t>(z_.stream_->Read(text.data(), src.comment_length)));
        src.SetFileComment(text);
      }
      // The caller's stream position is put back, as the entry copy seeks on its own.
      z_.stream_->SetPosition(pos);
    }
    e->Assign(src);
    int line = MatchesEntry(*e);
    if (line >= 0) {
      const std::string path = z_.files_list_[line];
      // Compares the file's modification time with the entry's stored DOS time turned into a
      // time_t.
      bool newer = FileDateTimeOf(path) > [&] {
        std::time_t t = 0;
        DosDateTimeToTime(e->date_time, t);
        return t;
      }();
      // Replace always zips the file again; otherwise only a newer file does. When ZipFile makes
      // no entry, the old entry is not kept either, because continue passes over the copy below.
      if (z_.zip_action_ == TZipAction::zaReplace || newer) {
        if (z_.zip_events.OnUpdate) z_.zip_events.OnUpdate(TUpdateAction::uaReplacing, i);
        auto fresh = z_.NewHeaderInfo();
        if (ZipFile(path, *fresh, nullptr)) AddNewEntry(fresh, path);
        z_.files_list_.erase(z_.files_list_.begin() + line);
        continue;
      }
      // The entry is kept as it is: the file's size leaves the progress total and the compressed
      // size, which the raw copy will count, takes its place.
      if (z_.dispose_) dispose_list_.push_back(path);
      std::error_code ec;
      total_bytes_ -= static_cast<std::int64_t>(fs::file_size(path, ec));
      total_bytes_ += static_cast<std::int64_t>(e->GetCompressedSize());
      z_.files_list_.erase(z_.files_list_.begin() + line);
    }
    // An entry that a memory source of the same name replaces is dropped.
    bool replaced = false;
    for (const auto& m : z_.memory_sources_) {
      std::string name = m.name;
      for (char& c : name)
        if (c == '\\') c = '/';
      if (LowerAscii(name) == LowerAscii(e->FullName())) replaced = true;
    }
    if (replaced) continue;
    if (z_.zip_events.OnUpdate) z_.zip_events.OnUpdate(TUpdateAction::uaKeeping, i);
    CopyExistingEntry(*e);
    order_->Add(e);
    names_.insert(NameKey(*e));
    end_.SetEntryCount(end_.GetEntryCount() + 1);
    end_.SetEntriesThisDisk(end_.GetEntriesThisDisk() + 1);
  }
}

void ZipRun::CopyExistingEntry(TZipHeaderInfo& e) {
  // The old archive may be a split set (read as one): each entry is read
  // from its own part, and its data may run on into the next ones.
  const bool old_multi = z_.GetMultiMode() != TMultiMode::mmNone;
  // current_disk_ and the entry's disk start are zero-based; SwitchToDisk is given one more here
  // and at the run-on below.
  if (old_multi && static_cast<std::uint32_t>(z_.current_disk_) != e.GetDiskStart())
    z_.SwitchToDisk(static_cast<int>(e.GetDiskStart()) + 1);
  TStream& in = *z_.stream_;
  in.SetPosition(static_cast<std::int64_t>(e.GetLocalHeaderOffset()));
  std::uint8_t raw[30];
  in.ReadBuffer(raw, 30);
  LocalFileHeader h;
  h.Read(raw);
  if (h.signature != Signatures().local) throw EBadZipFile();
  // Skips the name: the copied header already carries it, and writing the local header from it
  // follows.
  in.Seek(h.name_length, soCurrent);
  // Old extra fields are dropped: a Zip64 block among them would contradict
  // the one written here, and the rest (time stamps, owners) is optional.
  in.Seek(h.extra_length, soCurrent);
  // No extra field is written into the new local header.
  e.local_extra_length = 0;
  bool keep_descriptor = e.IsEncrypted() && e.HasDataDescriptor();
  // An encrypted entry made with a descriptor checks its password against
  // the time, not the CRC: it keeps the flag and gets a descriptor again.
  if (!keep_descriptor) e.flags &= static_cast<std::uint16_t>(~kFlagDataDescriptor);
  // Updating only happens for a single-file output, so every copied entry starts on disk 0.
  e.SetDiskStart(0);
  e.WriteLocalHeader(*out_);
  std::uint64_t left = e.GetCompressedSize();
  std::vector<std::uint8_t> buf(kCopyBlock);
  std::uint64_t total = left, copied = 0;
  while (left > 0) {
    std::int64_t n = static_cast<std::int64_t>(std::min<std::uint64_t>(left, buf.size()));
    std::int64_t got = z_.stream_->Read(buf.data(), n);
    // A short read at the end of one part of an old split set goes on in the next parts while
    // there are any.
    while (got < n && old_multi && z_.current_disk_ + 1 < z_.disk_count_) {
      z_.SwitchToDisk(z_.current_disk_ + 2);
      got += z_.stream_->Read(buf.data() + got, n - got);
    }
    // Still short after all parts: the old entry's data is shorter than its compressed size.
    if (got != n) throw EFatalUnzipError();
    if (out_->Write(buf.data(), n) != n) throw ENotEnoughRoom();
    left -= static_cast<std::uint64_t>(n);
    copied += static_cast<std::uint64_t>(n);
    done_bytes_ += n;
    if (z_.events.OnFilePercentDone)
      z_.events.OnFilePercentDone(
          PercentOf(static_cast<std::int64_t>(copied), static_cast<std::int64_t>(total)));
    if (z_.events.OnTotalPercentDone)
      z_.events.OnTotalPercentDone(PercentOf(done_bytes_, total_bytes_));
    z_.ProcessMessages();
  }
  // The 16-byte descriptor: signature, CRC, then the 32-bit compressed and uncompressed sizes, all
  // little-endian.
  if (keep_descriptor) {
    std::uint8_t d[16];
    bytes::PutLE32(d, kDataDescriptorSignature);
    bytes::PutLE32(d + 4, e.crc32);
    bytes::PutLE32(d + 8, e.compressed_size);
    bytes::PutLE32(d + 12, e.uncompressed_size);
    out_->WriteBuffer(d, 16);
  }
}

// Every source read that goes through here is counted for progress; the CRC pass of an encrypted
// entry reads directly and is not counted.
std::int64_t ZipRun::ReadInput(TStream& in, std::uint8_t* buf, std::int64_t count) {
  std::int64_t n = in.Read(buf, count);
  if (n > 0) Taken(n);
  return n;
}

// Sets the file and total progress; for pieces file_size_ is 0, since their size is not known
// ahead.
void ZipRun::Taken(std::int64_t count) {
  file_read_ += count;
  done_bytes_ += count;
  if (z_.events.OnFilePercentDone) z_.events.OnFilePercentDone(PercentOf(file_read_, file_size_));
  if (z_.events.OnTotalPercentDone)
    z_.events.OnTotalPercentDone(PercentOf(done_bytes_, total_bytes_));
}

// Each byte of entry data passes through here to sink_. With encryption on, buf is changed in
// place, either by the OnEncrypt event or by the keys, so callers must take the CRC before
// calling.
void ZipRun::WriteOutput(std::uint8_t* buf, std::int64_t count) {
  if (count <= 0) return;
  if (encrypt_) {
    if (z_.zip_events.OnEncrypt)
      z_.zip_events.OnEncrypt(buf, static_cast<int>(count), z_.password_);
    else
      keys_.EncryptBuffer(buf, static_cast<std::size_t>(count));
  }
  if (sink_->Write(buf, count) != count) throw ENotEnoughRoom();
  z_.ProcessMessages();
}

std::uint64_t ZipRun::StoreFile(TStream& in, std::uint64_t& bytes_read) {
  std::vector<std::uint8_t> buf(kStoreBlock);
  std::uint64_t written = 0;
  for (;;) {
    std::int64_t n = ReadInput(in, buf.data(), static_cast<std::int64_t>(buf.size()));
    if (n <= 0) break;
    // The CRC is taken before WriteOutput because WriteOutput may encrypt buf in place.
    crc_ = UpdateCrc(crc_, buf.data(), static_cast<std::size_t>(n));
    WriteOutput(buf.data(), n);
    bytes_read += static_cast<std::uint64_t>(n);
    written += static_cast<std::uint64_t>(n);
  }
  return written;
}

// One ParallelDeflate serves every deflated entry of the run; it is made with the pack level at
// the first one and begun again for each entry with WriteOutput as its writer. taken is null when
// the caller counts input itself.
ParallelDeflate& ZipRun::Deflation(ParallelDeflate::Taken taken) {
  if (!deflation_)
    deflation_ = std::make_unique<ParallelDeflate>(z_.pack_level_, ParallelDeflate::UsableCores());
  ParallelDeflate& d = *deflation_;
  d.Begin(
      [this](const std::uint8_t* bytes, std::size_t count) {
        // WriteOutput may encrypt the bytes in place, so the const is cast away here.
        WriteOutput(const_cast<std::uint8_t*>(bytes), static_cast<std::int64_t>(count));
      },
      std::move(taken));
  return d;
}

std::uint64_t ZipRun::DeflateFile(TStream& in, std::uint64_t& bytes_read) {
  // The input a megabyte at a time (the size the stream is cut into chunks
  // at), read in blocks of 64 KB.
  ParallelDeflate& d = Deflation(nullptr);  // ReadInput counts
  for (;;) {
    // The chunk grows a block at a time: a small entry (most of a
    // workbook's) never clears a megabyte it does not fill.
    std::string chunk = d.Room();
    std::size_t filled = 0;
    // A chunk is full at kChunk; a shorter chunk means the input ran out, so the outer loop stops
    // after handing it over.
    while (filled < ParallelDeflate::kChunk) {
      chunk.resize(filled + std::min(kDeflateBuffer, ParallelDeflate::kChunk - filled));
      const std::int64_t n = ReadInput(in, reinterpret_cast<std::uint8_t*>(chunk.data()) + filled,
                                       static_cast<std::int64_t>(chunk.size() - filled));
      if (n <= 0) break;
      filled += static_cast<std::size_t>(n);
    }
    chunk.resize(filled);
    // Input ending exactly on a chunk boundary gives one more pass that reads nothing and adds no
    // chunk.
    const bool more = filled == ParallelDeflate::kChunk;
    if (filled > 0) d.Add(std::move(chunk));
    if (!more) break;
  }
  const ParallelDeflate::Totals totals = d.Finish();
  bytes_read += totals.read;
  // The deflater's CRC is final; it is stored inverted so the ~crc_ in ZipFile gives it back.
  crc_ = ~totals.crc;
  return totals.written;
}

// The source's jobs go to the deflater as they are, and the deflater reports the bytes they
// produce through Taken. ZipFile takes this path only when not encrypting.
std::uint64_t ZipRun::DeflatePieces(PieceSource& pieces, std::uint64_t& bytes_read) {
  ParallelDeflate& d =
      Deflation([this](std::size_t count) { Taken(static_cast<std::int64_t>(count)); });
  for (PieceSource::Job job = pieces.Next(); job; job = pieces.Next()) d.AddJob(std::move(job));
  const ParallelDeflate::Totals totals = d.Finish();
  bytes_read += totals.read;
  crc_ = ~totals.crc;
  return totals.written;
}

void ZipRun::WriteEncryptionHeader(std::uint32_t crc) {
  // The keys start from the password; encrypting the 12 header bytes advances them, so the entry's
  // data must be encrypted right after, with the same keys.
  keys_.Init(z_.password_);
  // The ten random bytes only need to be unpredictable, not reproducible.
  std::random_device gen;
  std::uint8_t header[12];
  for (int i = 0; i < 10; ++i) header[i] = static_cast<std::uint8_t>(gen() >> 7);
  // The last two header bytes are the top two bytes of the CRC, which a reader checks after
  // decrypting the header to test a password.
  header[10] = static_cast<std::uint8_t>(crc >> 16);
  header[11] = static_cast<std::uint8_t>(crc >> 24);
  keys_.EncryptBuffer(header, 12);
  if (sink_->Write(header, 12) != 12) throw ENotEnoughRoom();
}

// Fills e from one source (a file, a folder line ending in '/', or a memory source), writes its
// local header and data, then gives the header its final sizes. Returns false for a missing or
// unopenable file, a duplicate name, or a skip in OnStartZip.
bool ZipRun::ZipFile(const std::string& path, TZipHeaderInfo& e,
                     const TQorZip::MemorySource* memory) {
  auto& ev = z_.zip_events;
  bool folder_entry = !memory && !path.empty() && path.back() == '/';
  std::unique_ptr<TStream> source;
  std::unique_ptr<TMemoryStream> mem;
  std::uint64_t size = 0;
  if (memory) {
    std::string name = memory->name;
    for (char& c : name)
      if (c == '\\') c = '/';
    while (!name.empty() && name[0] == '/') name.erase(0, 1);
    e.date_time = TimeToDosDateTime(memory->date_time);
    e.external_attributes = kAttrArchive;
    e.SetDirectory(ExtractFilePath(name));
    e.SetFileName(ExtractFileName(name));
    // A stream's size comes from the stream, with a negative one taken as 0; pieces report 0, and
    // the real size comes from the bytes read.
    size = memory->stream
               ? static_cast<std::uint64_t>(std::max<std::int64_t>(0, memory->stream->Size()))
               : (memory->pieces ? 0 : memory->data.size());  // pieces: not known before
  } else if (folder_entry) {
    std::string p = WithoutTrailingBackslash(path);
    e.date_time = FolderExists(p) ? FileDosDateTimeOf(p) : TimeToDosDateTime(std::time(nullptr));
    e.compression_method = 0;
    e.internal_attributes = 0;
    e.crc32 = 0;
    e.SetCompressedSize(0);
    e.SetUncompressedSize(0);
    if (FolderExists(p)) e.external_attributes = FileAttributesOf(p);
    std::string folder = StoredPathOf(path);
    e.SetDirectory(folder);
    e.SetFileName("");
  } else {
    if (!IsExistingFile(path)) {
      if (ev.OnNoSuchFile) ev.OnNoSuchFile(path);
      return false;
    }
    e.external_attributes = FileAttributesOf(path);
    // The event may ask for a retry; the open is tried again until it works or no retry is asked.
    for (;;) {
      try {
        source = std::make_unique<TLFNFileStream>(path, fmOpenRead, false, 65536);
        break;
      } catch (const EStreamError&) {
        bool retry = false;
        if (z_.events.OnSkippingFile)
          z_.events.OnSkippingFile(TSkipReason::srFileOpenError, path, -1, retry);
        if (!retry) return false;
      }
    }
    e.date_time = FileDosDateTimeOf(path);
    size = static_cast<std::uint64_t>(source->Size());
    e.SetDirectory(StoredPathOf(path));
    e.SetFileName(ExtractFileName(path));
  }
  if (memory && memory->pieces)
    source = std::make_unique<PiecesInOrder>(*memory->pieces);
  else if (memory && !memory->stream)
    mem = std::make_unique<TMemoryStream>(memory->data);
  TStream* in = memory && memory->stream ? memory->stream.get()
                                         : (mem ? static_cast<TStream*>(mem.get()) : source.get());
  e.internal_attributes = 0;
  // Set again below when a multi-disk run moves to a fresh disk before the header.
  e.SetDiskStart(static_cast<std::uint32_t>(z_.current_disk_));
  if (!folder_entry) {
    e.SetUncompressedSize(size);
    e.SetCompressedSize(0);
    // 0xF0000000 is 4026531840 bytes, 256 MiB short of 4294967296; a file at least that big gets
    // its Zip64 sizes now, since the local header is written before the compressed size is known.
    if (size >= 0xF0000000ull && e.uncompressed_size != kMark32) {
      // Deflate may grow such a file past 4 GiB: the local header reserves
      // its Zip64 sizes now, as it cannot grow later.
      e.Zip64().uncompressed_size = size;
      e.uncompressed_size = kMark32;
    }
  }
  // A second entry of the same folder and name, ASCII case folded, is refused, and its size leaves
  // the progress total.
  if (InNewArchive(e)) {
    bool retry = false;
    total_bytes_ -= static_cast<std::int64_t>(size);
    if (z_.events.OnSkippingFile)
      z_.events.OnSkippingFile(TSkipReason::srNoOverwrite, path, -1, retry);
    return false;
  }
  // The event sees the prepared header and may skip the entry; its size then leaves the progress
  // total.
  if (ev.OnStartZip) {
    bool skip = false;
    ev.OnStartZip(path, e, skip);
    if (skip) {
      bool retry = false;
      total_bytes_ -= static_cast<std::int64_t>(size);
      if (z_.events.OnSkippingFile)
        z_.events.OnSkippingFile(TSkipReason::srSkippedInStartZip, path, -1, retry);
      return false;
    }
  }
  encrypt_ = !folder_entry && !z_.password_.empty();
  if (encrypt_) e.flags |= kFlagEncrypted;
  // The header needs its own size plus 20 bytes on the current disk; otherwise a new disk is
  // opened first.
  if (multi_) {
    // A local header never straddles two disks or parts.
    if (RoomLeft() <= e.LocalHeaderSize() + 20) NextOutputDisk();
    e.SetDiskStart(static_cast<std::uint32_t>(z_.current_disk_));
  }
  // Without multi-disk output this header is a placeholder at the entry's final offset, written
  // again with real sizes below, so its length must not change.
  if (!multi_ || folder_entry) e.WriteLocalHeader(*out_);
  if (multi_ && !folder_entry) {
    // The data goes to a temporary file first; its size then decides how it
    // is spread over the disks.
    temp_name_ = TempFileNameIn(TempFolder());
    temp_ = std::make_unique<TLFNFileStream>(temp_name_, fmCreate, false, 65536);
    sink_ = temp_.get();
  } else {
    sink_ = out_.get();
  }
  if (folder_entry) {
    if (ev.OnEndZip) ev.OnEndZip(path, 0, 0, 0);
    return true;
  }
  // Whether the header holds Zip64 sizes; the second header write must match it.
  bool local_zip64 = e.uncompressed_size == kMark32;
  file_size_ = static_cast<std::int64_t>(size);
  file_read_ = 0;
  if (encrypt_) {
    // The encryption header carries the CRC, so the source is read twice.
    std::vector<std::uint8_t> buf(8192);
    std::uint32_t crc = 0xFFFFFFFF;
    for (;;) {
      std::int64_t n = in->Read(buf.data(), static_cast<std::int64_t>(buf.size()));
      if (n <= 0) break;
      crc = UpdateCrc(crc, buf.data(), static_cast<std::size_t>(n));
    }
    in->SetPosition(0);
    WriteEncryptionHeader(~crc);
  }
  crc_ = 0xFFFFFFFF;
  std::uint64_t bytes_read = 0, compressed = 0;
  std::string name_for_lists = e.file_name;
  // Stored when the pack level is 0 or the file name matches the no-compress list.
  if (z_.pack_level_ == 0 || IsNoCompress(name_for_lists)) {
    StoreFile(*in, bytes_read);
    compressed = size;
    e.compression_method = 0;
  } else if (memory && memory->pieces && !encrypt_) {
    compressed = DeflatePieces(*memory->pieces, bytes_read);
    e.compression_method = 8;
  } else {
    compressed = DeflateFile(*in, bytes_read);
    e.compression_method = 8;
  }
  if (bytes_read < size) z_.DoHandleMessage(kMsgShortRead, "", kMbOk, path);
  // For a stored entry, the output length is the number of bytes actually read.
  if (e.compression_method == 0) compressed = bytes_read;
  e.SetUncompressedSize(bytes_read);
  e.crc32 = ~crc_;
  if (z_.pack_level_ <= 2) e.flags |= kFlagFast;
  if (z_.pack_level_ >= 8) e.flags |= kFlagMaximum;
  // The 12-byte encryption header is part of the compressed size.
  if (encrypt_) compressed += 12;
  e.SetCompressedSize(compressed);
  if (local_zip64 && e.uncompressed_size != kMark32) {
    // The placeholder had room for Zip64 sizes; the header keeps its length.
    e.Zip64().uncompressed_size = bytes_read;
    e.uncompressed_size = kMark32;
  }
  if (!local_zip64 && (e.uncompressed_size == kMark32 || e.compressed_size == kMark32)) {
    // Grew past 4 GiB after the placeholder was written: the header has no
    // room for Zip64 sizes, so the entry cannot be described.
    throw ENotEnoughRoom();
  }
  encrypt_ = false;
  std::int64_t here = 0;
  // Multi-disk: the header goes to the archive now, and the data follows from the temporary file,
  // possibly across disks.
  if (multi_) {
    sink_ = out_.get();
    e.WriteLocalHeader(*out_);
    CopyTempToArchive(e);
    here = out_->Position();
  } else {
    // Single output: the header is written again at its offset, and the output returns to the end
    // for the next entry.
    here = out_->Position();
    std::uint64_t offset = e.GetLocalHeaderOffset();
    out_->SetPosition(static_cast<std::int64_t>(offset));
    e.WriteLocalHeader(*out_);
    out_->SetPosition(here);
  }
  source.reset();
  if (ev.OnEndZip)
    ev.OnEndZip(path, static_cast<std::int64_t>(bytes_read), static_cast<std::int64_t>(compressed),
                here);
  return true;
}

// Returns the count of new entries. On an exception, partial output and temporary files are
// removed, the saved component settings are restored, and the exception is passed on.
int ZipRun::Run() {
  if (Trim(z_.zip_name_).empty()) return 0;
  z_.current_disk_ = 0;
  // Sort mode, keep-open and directory reading are changed for the run and restored by restore on
  // both exits; entries must stay in archive order while being written.
  TZipSortMode old_sort = z_.sort_mode_;
  bool old_keep = z_.keep_zip_open_;
  bool old_reading = z_.reading_directory_;
  z_.sorted_view_.reset();
  z_.sort_mode_ = TZipSortMode::ByNone;
  z_.keep_zip_open_ = true;
  z_.reading_directory_ = false;
  auto restore = [&] {
    z_.sort_mode_ = old_sort;
    z_.keep_zip_open_ = old_keep;
    z_.CloseZipStream();
    z_.files_list_.clear();
    z_.memory_sources_.clear();
    z_.reading_directory_ = old_reading;
  };
  bool opened = false;
  try {
    // With an empty list only memory sources are zipped.
    if (!z_.files_list_.empty()) {
      // Freshen needs the old entries while the list is built, to see which files are already in
      // the archive.
      if (z_.zip_action_ == TZipAction::zaFreshen && IsExistingFile(z_.zip_name_)) {
        z_.OpenZipStream();
      }
      ExpandFileList();
      if (!z_.files_list_.empty() && z_.zip_events.OnStartZipInfo) {
        bool stop = false;
        z_.zip_events.OnStartZipInfo(static_cast<int>(z_.files_list_.size()), total_bytes_, nullptr,
                                     stop);
        if (stop) throw EUserCanceled("User canceled Zip operation");
      }
    }
    multi_ = z_.GetMultiMode() != TMultiMode::mmNone;
    if (multi_) {
      // A multi-disk run always writes a new archive.
      updating_ = false;
      opened = true;
      StartMultiDisk();
    } else {
      // Updating applies whenever the archive file exists, whatever the action.
      updating_ = IsExistingFile(z_.zip_name_);
      // A new archive is written beside its name and renamed once whole: a
      // run that stops (or is stopped) never leaves a part under the name.
      out_name_ = TempFileNameIn(updating_ ? TempFolder() : ExtractFilePath(z_.zip_name_));
      out_ = std::make_unique<TLFNFileStream>(out_name_, fmCreate, z_.flush_files_on_close_, 65536);
      opened = true;
    }
    sink_ = out_.get();
    names_.clear();
    // Archive order, without sorting; duplicate entries count as an error in the list.
    order_ = std::make_unique<TSortedZip>(TDuplicates::Error, TZipSortMode::ByNone);
    end_.Clear();
    end_.DropZip64();
    // The old end record, comment included, is carried over with its counts at zero; they rise
    // again as ProcessExistingEntries keeps or replaces entries.
    if (updating_) {
      z_.OpenZipStream();
      // The comment is loaded first so that Assign carries its text.
      if (z_.end_.HasComment()) z_.GetArchiveComment();
      end_.Assign(z_.end_);
      end_.SetEntryCount(0);
      end_.SetEntriesThisDisk(0);
      end_.modified = false;
      z_.OpenZipStream();
      ProcessExistingEntries();
      // Everything of the old archive is copied: the output is one file, and
      // whatever part of an old split set is open is done with.
      z_.stream_.reset();
      z_.current_disk_ = 0;
    } else if (z_.end_.modified) {
      end_.Assign(z_.end_);
      end_.SetEntryCount(0);
      end_.SetEntriesThisDisk(0);
    }
    // Runs over a copy of the list, which ProcessExistingEntries has already cut down.
    std::vector<std::string> lines = z_.files_list_;
    for (const std::string& line : lines) {
      auto e = z_.NewHeaderInfo();
      if (ZipFile(line, *e, nullptr)) AddNewEntry(e, line);
    }
    for (const auto& m : z_.memory_sources_) {
      auto e = z_.NewHeaderInfo();
      if (ZipFile(m.name, *e, &m)) AddNewEntry(e, {});
    }
    // The central directory (spread over disks when it must be).
    std::uint64_t central_offset = static_cast<std::uint64_t>(out_->Position());
    std::uint32_t start_disk = static_cast<std::uint32_t>(z_.current_disk_);
    std::uint64_t central_size = 0, on_this_disk = 0;
    std::int64_t disk_start = out_->Position();
    for (int i = 0; i < order_->Count(); ++i) {
      TZipHeaderInfo& e = order_->Entry(i);
      if (multi_ && RoomLeft() < e.CentralHeaderSize()) {
        central_size += static_cast<std::uint64_t>(out_->Position() - disk_start);
        NextOutputDisk();
        disk_start = 0;
        on_this_disk = 0;
        // When even the first header moves, the directory starts at offset 0 of the new disk.
        if (i == 0) {
          central_offset = 0;
          start_disk = static_cast<std::uint32_t>(z_.current_disk_);
        }
      }
      e.WriteCentralHeader(*out_);
      ++on_this_disk;
    }
    central_size += static_cast<std::uint64_t>(out_->Position() - disk_start);
    // The end records, with 76 bytes more, must fit on the last disk, or a new disk is opened for
    // them.
    if (multi_ && RoomLeft() < end_.EndRecordSize() + 76) {
      NextOutputDisk();
      on_this_disk = 0;
    }
    end_.SetThisDisk(static_cast<std::uint32_t>(z_.current_disk_));
    end_.SetCentralStartDisk(start_disk);
    end_.SetEntryCount(static_cast<std::uint64_t>(order_->Count()));
    // A single file holds every entry on its one disk; a multi-disk run counts only the headers on
    // the last disk.
    end_.SetEntriesThisDisk(multi_ ? on_this_disk : static_cast<std::uint64_t>(order_->Count()));
    end_.SetCentralSize(central_size);
    end_.SetCentralOffset(central_offset);
    end_.WriteEndRecords(*out_);
    std::int64_t final_size = out_->Position();
    // Cuts the file at the end records, so nothing left beyond them stays.
    out_->SetSize(final_size);
    out_.reset();
    if (multi_) FinishMultiDisk();
    z_.stream_.reset();
    // The finished archive takes the archive's name; the temporary file is then removed in case
    // the move left it.
    if (!multi_) {
      std::string name = z_.zip_name_;
      MoveOrCopyFile(out_name_, name);
      std::error_code ec;
      fs::remove(out_name_, ec);
    }
  } catch (...) {
    // In multi-disk output out_name_ is the disk or part being written, so only that one is
    // removed here.
    out_.reset();
    if (temp_) {
      temp_.reset();
      std::error_code ec;
      fs::remove(temp_name_, ec);
    }
    if (opened) {
      std::error_code ec;
      fs::remove(out_name_, ec);
    }
    restore();
    throw;
  }
  // Source files are deleted only once the archive is complete; the event can spare any single
  // file.
  if (z_.dispose_) {
    for (const std::string& path : dispose_list_) {
      bool skip = false;
      if (z_.zip_events.OnDisposeFile) z_.zip_events.OnDisposeFile(path, skip);
      std::error_code ec;
      if (!skip) fs::remove(path, ec);
    }
  }
  // The component now describes the archive just written: its end record, Zip64 end included, and
  // the entries in archive order.
  z_.end_.Clear();
  z_.end_.DropZip64();
  z_.end_.Assign(end_);
  if (end_.HasZip64End()) z_.end_.Zip64End() = end_.Zip64End();
  z_.entries_ = std::move(order_);
  z_.recorded_date_ = z_.ArchiveDate();
  z_.rebuild_mark_ = false;
  // A run that was not multi-disk wrote one file, so a split set that was updated is now one file.
  if (!multi_) z_.SetMultiMode(TMultiMode::mmNone);  // an updated split set is one file now
  z_.disk_count_ = multi_ ? z_.current_disk_ + 1 : 1;
  z_.current_disk_ = multi_ ? z_.current_disk_ : 0;
  restore();
  z_.ApplySortMode(old_sort);
  if (z_.events.OnTotalPercentDone) z_.events.OnTotalPercentDone(100);
  return added_;
}

// Reserves room on the first disk when the directory is to be saved there: 10 lines of stored
// paths averaging 30 characters, no comment, give 10*(28+46)+0+22+2048 = 2810 bytes more in
// SaveOnFirstDisk.
void ZipRun::StartMultiDisk() {
  TMultiZipInfo& info = z_.multi_zip_info_;
  if (info.SaveZipInfoOnFirstDisk) {
    // Room for the directory on the first disk, from the average stored path.
    std::int64_t lines =
        static_cast<std::int64_t>(z_.files_list_.size() + z_.memory_sources_.size());
    std::int64_t average = 0;
    if (z_.store_paths_ && lines > 0) {
      for (const std::string& l : z_.files_list_)
        average += static_cast<std::int64_t>(l.size()) - 2;
      average /= lines;
    }
    info.SaveOnFirstDisk += lines * (average + 46) + z_.end_.record.comment_length + 22 + 2048;
    if (info.MultiMode == TMultiMode::mmSpan) info.SaveOnFirstDisk += 4096;
  }
  z_.current_disk_ = 0;
  // Split parts: the first part's size (BlockSize when FirstBlockSize is 0), less what is
  // reserved.
  if (info.MultiMode == TMultiMode::mmBlocks) {
    out_name_ = z_.DoFileNameForSplitPart(1, TSplitPartType::spFirst);
    room_ = (info.FirstBlockSize ? info.FirstBlockSize : info.BlockSize) - info.SaveOnFirstDisk;
  } else {
    out_name_ = z_.DoGetNextDisk(1);
    if (out_name_.empty()) throw EUserCanceled("User canceled Zip operation");
    std::error_code ec;
    fs::remove(out_name_, ec);
    if (z_.zip_events.OnPrepareNextDisk) z_.zip_events.OnPrepareNextDisk(1);
    room_ = DiskFreeOf(out_name_) - info.SaveOnFirstDisk;
  }
  // Never less than 64 bytes of room, even when the reserve is larger than the disk.
  if (room_ < 64) room_ = 64;
  out_ = std::make_unique<TLFNFileStream>(out_name_, fmCreate, z_.flush_files_on_close_, 65536);
  // Each byte is counted twice in multi-disk output: once read into the temporary file and once
  // copied onto the disks.
  total_bytes_ *= 2;
  std::uint8_t sig[4];
  bytes::PutLE32(sig, kSpanSignature);
  // The first part starts with the span signature; FinishMultiDisk overwrites it when only one
  // part was needed.
  out_->WriteBuffer(sig, 4);
}

// Closes the current disk and opens the next, whose number given to the callbacks is one-based;
// the entry count for the new disk starts at zero.
void ZipRun::NextOutputDisk() {
  out_.reset();
  TMultiZipInfo& info = z_.multi_zip_info_;
  if (info.MultiMode == TMultiMode::mmSpan) {
    std::string name = z_.DoGetNextDisk(z_.current_disk_ + 2);
    if (name.empty()) throw EUserCanceled("User canceled Zip operation");
    ++z_.current_disk_;
    out_name_ = name;
    std::error_code ec;
    fs::remove(out_name_, ec);
    if (z_.zip_events.OnPrepareNextDisk) z_.zip_events.OnPrepareNextDisk(z_.current_disk_ + 1);
    // A spanned disk's room is the free space found on it.
    room_ = DiskFreeOf(out_name_);
  } else {
    out_name_ = z_.DoFileNameForSplitPart(z_.current_disk_ + 2, TSplitPartType::spMiddle);
    ++z_.current_disk_;
    room_ = info.BlockSize;
  }
  if (room_ < 64) room_ = 64;
  out_ = std::make_unique<TLFNFileStream>(out_name_, fmCreate, z_.flush_files_on_close_, 65536);
  sink_ = out_.get();
  end_.SetEntriesThisDisk(0);
}

// Fills whatever room is left on each disk, then opens the next. With 1000 bytes left, a 2500-byte
// temporary file and 2000 bytes on a new disk, 1000 are written, a disk is opened and 1500 follow
// with 500 to spare.
void ZipRun::CopyTempToArchive(TZipHeaderInfo& e) {
  std::int64_t size = temp_->Size();
  if (z_.zip_events.OnStartSpanCopy) z_.zip_events.OnStartSpanCopy(e.file_name, size);
  temp_->SetPosition(0);
  std::vector<std::uint8_t> buf(kCopyBlock);
  std::int64_t left = size;
  if (left > 0 && RoomLeft() <= 0) NextOutputDisk();
  while (left > 0) {
    std::int64_t step = std::min(left, RoomLeft());
    while (step > 0) {
      std::int64_t n = std::min<std::int64_t>(step, static_cast<std::int64_t>(buf.size()));
      temp_->ReadBuffer(buf.data(), n);
      if (out_->Write(buf.data(), n) != n) throw ENotEnoughRoom();
      step -= n;
      left -= n;
      done_bytes_ += n;
      if (z_.events.OnTotalPercentDone)
        z_.events.OnTotalPercentDone(PercentOf(done_bytes_, total_bytes_));
    }
    // A disk filled exactly is left for a new one, so the next write has room.
    if (left > 0 || RoomLeft() <= 0) NextOutputDisk();
  }
  temp_.reset();
  std::error_code ec;
  fs::remove(temp_name_, ec);
}

void ZipRun::FinishMultiDisk() {
  TMultiZipInfo& info = z_.multi_zip_info_;
  // Only one part was written: its first four bytes become the single-part marker.
  if (z_.current_disk_ == 0) {
    // One part after all: the marker of a single-part set, as other tools
    // write it, so readers take it as an ordinary archive.
    TFileStream f(out_name_, fmOpenReadWrite);
    std::uint8_t sig[4];
    bytes::PutLE32(sig, kSpanMarker);
    f.WriteBuffer(sig, 4);
  }
  // Split parts: the last part takes its name as last part, and zip_name_ follows it.
  if (info.MultiMode == TMultiMode::mmBlocks) {
    std::string last = z_.DoFileNameForSplitPart(z_.current_disk_ + 1, TSplitPartType::spLast);
    if (last != out_name_) {
      std::error_code ec;
      fs::rename(out_name_, last, ec);
      if (ec) throw EStreamError("Cannot rename \"" + out_name_ + "\" to \"" + last + "\"");
    }
    z_.zip_name_ = last;
  }
  if (info.SaveZipInfoOnFirstDisk && z_.current_disk_ > 0) SaveZipInfo();
}

// Writes a second copy of the central directory and end records beside the archive, with the
// ".zfc" extension; a stream error becomes EConfigFileSaveError.
void ZipRun::SaveZipInfo() {
  std::string name = fs::path(z_.zip_name_).replace_extension(".zfc").string();
  try {
    TLFNFileStream f(name, fmCreate, false, 65536);
    for (int i = 0; i < order_->Count(); ++i) order_->Entry(i).WriteCentralHeader(f);
    end_.WriteEndRecords(f);
  } catch (const EStreamError&) {
    throw EConfigFileSaveError();
  }
}

// OnZipComplete gets the count of new entries; it is not called when Run throws.
int TQorZip::Compress() {
  ZipRun run(*this);
  int n = run.Run();
  if (zip_events.OnZipComplete) zip_events.OnZipComplete(n);
  return n;
}

}  // namespace kelmo::zip
