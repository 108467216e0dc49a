// The reader component: names and folders, entry queries, comments, sorted
// views, and reading the directory (end record, central directory, the ".zfc"
// copy, rebuilding from local headers, multi-disk sets). Extraction is in
// extraction.cpp.
#include "zip_reader.h"

#include <algorithm>
#include <cstring>

#include "bytes/little_endian.h"
#include "file_helpers.h"

namespace fs = std::filesystem;

namespace kelmo::zip {

namespace {
// Compares two names byte by byte, ignoring ASCII case; a length difference ends it at once. Each
// char goes through unsigned char before tolower, so bytes above 127 stay valid arguments.
bool SameTextNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}
}  // namespace

TQorUnZip::TQorUnZip() {
  end_.Clear();
}

TQorUnZip::~TQorUnZip() = default;

// Copies only the settings and event handlers. The loaded directory, the open stream, the sorted
// view and the end record stay as they were in this object.
void TQorUnZip::Assign(const TQorUnZip& o) {
  zip_name_ = o.zip_name_;
  split_base_ = o.split_base_;
  dest_dir_ = o.dest_dir_;
  root_dir_ = o.root_dir_;
  sort_mode_ = o.sort_mode_;
  recreate_dirs_ = o.recreate_dirs_;
  overwrite_mode_ = o.overwrite_mode_;
  files_list_ = o.files_list_;
  relative_path_list_ = o.relative_path_list_;
  do_all_ = o.do_all_;
  incomplete_mode_ = o.incomplete_mode_;
  keep_zip_open_ = o.keep_zip_open_;
  do_process_messages_ = o.do_process_messages_;
  retain_attributes_ = o.retain_attributes_;
  replace_read_only_ = o.replace_read_only_;
  limits_ = o.limits_;
  events = o.events;
}

void TQorUnZip::SetZipName(const std::string& name_in) {
  std::string name = name_in;
  // A name that differs only in case counts as the same archive, so the loaded directory is kept.
  if (SameTextNoCase(name, zip_name_)) return;
  // A trailing '?' asks for the file through the interaction. The text before it, reduced to its
  // folder, is where the dialog starts, or "/" when that folder does not exist.
  if (!name.empty() && name.back() == '?') {
    std::string folder = ExtractFilePath(name.substr(0, name.size() - 1));
    if (!FolderExists(folder)) folder = "/";
    std::string chosen;
    if (!interaction_ ||
        !interaction_->ChooseZipFile("Open a Zip File",
                                     "Zip Files (*.ZIP)|*.zip|SFX Files (*.EXE)|*.exe|Jar Files "
                                     "(*.JAR)|*.jar|All Files (*.*)|*.*",
                                     folder, chosen))
      throw EUserCanceled("User canceled setting zip file name.");
    name = chosen;
  }
  zip_name_ = name;
  std::string folder = ExtractFilePath(name), file = ExtractFileName(name);
  // The split-part base is the folder plus the file name up to its first dot: "backup.part.zip"
  // gives "backup", and part names are built on that.
  split_base_ = folder + file.substr(0, file.find('.'));
  // A new name drops everything loaded from the old one. This includes the rebuild mark, so the
  // new archive may be rebuilt from local headers once.
  sorted_view_.reset();
  entries_.reset();
  recorded_date_.reset();
  end_.Clear();
  end_.DropZip64();
  stream_.reset();
  rebuild_mark_ = false;
}

void TQorUnZip::SetDestDir(const std::string& dir_in) {
  std::string dir = dir_in;
  // "?" opens a folder chooser. It starts at the current destination when that exists, else at the
  // process's working directory; a refusal throws.
  if (dir == "?") {
    std::string start = FolderExists(dest_dir_) ? dest_dir_ : fs::current_path().string();
    std::string chosen;
    if (!interaction_ || !interaction_->ChooseFolder(start, chosen))
      throw EUserCanceled("User canceled Set Desination Directory");
    dir = chosen;
  }
  // Only one trailing separator goes, and only when something is left, so "/" stays "/".
  if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  dest_dir_ = dir;
}

void TQorUnZip::SetRootDir(const std::string& dir) {
  if (dir.empty()) {
    root_dir_.clear();
  } else {
    root_dir_ = dir;
    // The root always ends in '/', and it becomes the only relative path.
    if (root_dir_.back() != '/') root_dir_ += '/';
  }
  relative_path_list_ = {root_dir_};
}

// Precondition: entries_ is loaded (CheckIndex ensures it). The sorted view, when present, decides
// the order of every index given to the entry queries.
TSortedZip& TQorUnZip::View() const {
  if (sorted_view_) return *sorted_view_;
  return *entries_;
}

void TQorUnZip::CheckIndex(int index) const {
  // Throws for any index while no directory is loaded, since EntryCount is then 0.
  if (!entries_ || index < 0 || index >= EntryCount())
    throw EListError("Index " + std::to_string(index) + " is out of range");
}

TZipHeaderInfo& TQorUnZip::ViewEntry(int index) const {
  CheckIndex(index);
  return View().Entry(index);
}

int TQorUnZip::EntryCount() const {
  return entries_ ? View().Count() : 0;
}

std::string TQorUnZip::EntryName(int index) const {
  return ViewEntry(index).file_name;
}

const TZipHeaderInfo& TQorUnZip::Entry(int index) const {
  return ViewEntry(index);
}

// A linear, case-insensitive search over the view. The result is an index in the view's order, or
// -1 when no entry's full name matches.
int TQorUnZip::FindEntry(const std::string& full_name) const {
  for (int i = 0; i < EntryCount(); ++i)
    if (SameTextNoCase(View().Entry(i).FullName(), full_name)) return i;
  return -1;
}

std::time_t TQorUnZip::EntryDateTime(int index) const {
  std::time_t t = 0;
  // An entry whose DOS date cannot be converted reports the current time instead.
  if (!DosDateTimeToTime(ViewEntry(index).date_time, t)) t = std::time(nullptr);
  return t;
}

std::string TQorUnZip::EntryComment(int index) {
  TZipHeaderInfo& e = ViewEntry(index);
  // A comment already cached is returned as is. A zero comment length needs no read.
  if (e.comment) return *e.comment;
  if (e.comment_length == 0) return {};
  OpenZipStream();
  std::int64_t pos = stream_->Position();
  // The comment sits in the central header: 46 fixed bytes, then the name and extra field, then
  // the comment. A short read leaves the text shorter.
  stream_->SetPosition(e.central_header_position);
  std::uint8_t raw[46];
  std::string text;
  if (stream_->Read(raw, 46) == 46) {
    CentralDirHeader h;
    h.Read(raw);
    stream_->Seek(h.name_length + h.extra_length, soCurrent);
    text.resize(e.comment_length);
    text.resize(static_cast<std::size_t>(stream_->Read(text.data(), e.comment_length)));
  }
  // Caching the comment goes through SetFileComment, which may set the modified flag. The flag is
  // saved and restored so a mere read does not mark the archive changed.
  bool was = end_.modified;
  e.SetFileComment(text);
  end_.modified = was;
  // The earlier position is restored, and a single-file archive is closed again. A multi-disk set
  // keeps its current disk open.
  stream_->SetPosition(pos);
  if (GetMultiMode() == TMultiMode::mmNone) CloseZipStream();
  return text;
}

void TQorUnZip::SetEntryComment(int index, const std::string& text) {
  TZipHeaderInfo& e = ViewEntry(index);
  // Setting the same text as the cached one changes nothing and leaves the modified flag alone.
  if (e.comment && *e.comment == text) return;
  e.SetFileComment(text);
  end_.modified = true;
}

std::string TQorUnZip::GetArchiveComment() {
  if (end_.comment) return *end_.comment;
  if (end_.record.comment_length == 0) return {};
  OpenZipStream();
  std::int64_t pos = stream_->Position();
  stream_->SetPosition(end_.comment_position);
  std::string text(end_.record.comment_length, '\0');
  // Read from end_.comment_position in the stream. As with entry comments, a short read shortens
  // the text and caching keeps the modified flag.
  text.resize(static_cast<std::size_t>(stream_->Read(text.data(), end_.record.comment_length)));
  bool was = end_.modified;
  end_.SetComment(text);
  end_.modified = was;
  stream_->SetPosition(pos);
  if (GetMultiMode() == TMultiMode::mmNone) CloseZipStream();
  return text;
}

void TQorUnZip::SetArchiveComment(const std::string& text) {
  if (end_.comment && *end_.comment == text) return;
  end_.SetComment(text);
  end_.modified = true;
}

void TQorUnZip::ApplySortMode(TZipSortMode mode) {
  sorted_view_.reset();
  if (mode != TZipSortMode::ByNone && entries_) {
    // The sorted view accepts duplicates and does not own its objects: it holds references to the
    // same entries as entries_, so dropping it frees none.
    sorted_view_ = std::make_unique<TSortedZip>(TDuplicates::Accept, mode);
    sorted_view_->SetOwnsObjects(false);
    std::vector<TObjectRef> all;
    all.reserve(static_cast<std::size_t>(entries_->Count()));
    for (int i = 0; i < entries_->Count(); ++i) all.push_back(entries_->GetItem(i));
    sorted_view_->AddAllAccepting(all);
  }
  sort_mode_ = mode;
}

int TQorUnZip::DoHandleMessage(int id, const std::string& text, unsigned flags,
                               const std::string& caption) {
  // Precedence: the event handler's result, then the interaction's dialog. With neither, a default
  // answer: No for yes/no, Cancel for ok/cancel, Ok otherwise. An unattended run thus declines.
  if (events.OnHandleMessage) {
    int result = 0;
    events.OnHandleMessage(id, text, caption, flags, result);
    return result;
  }
  if (interaction_) return interaction_->ShowMessage(id, text, caption, flags);
  return flags == kMbYesNo ? kIdNo : (flags == kMbOkCancel ? kIdCancel : kIdOk);
}

bool TQorUnZip::ProcessMessages() {
  if (do_process_messages_ && interaction_) return interaction_->ProcessPendingMessages();
  return false;
}

TZipHeaderInfoRef TQorUnZip::NewHeaderInfo() const {
  auto e = std::make_shared<TZipHeaderInfo>();
  // Each new entry takes the component's current OEM conversion mode.
  e->oem_mode = oem_convert_;
  return e;
}

std::optional<fs::file_time_type> TQorUnZip::ArchiveDate() const {
  std::error_code ec;
  // No date when the file cannot be queried. OpenZipStream then reloads the directory, since it
  // only skips a reload for a known, unchanged date.
  auto t = fs::last_write_time(zip_name_, ec);
  if (ec) return std::nullopt;
  return t;
}

// ------------------------------------------------------------ reading

void TQorUnZip::ReadDirectory() {
  // The previous flag is saved, not cleared, so a nested call leaves the outer read still marked.
  bool was = reading_directory_;
  reading_directory_ = true;
  // Size (0 when unknown) and modification date together tell whether the archive changed while
  // the incomplete-zip handler ran.
  auto file_state = [this] {
    std::error_code ec;
    auto size = fs::file_size(zip_name_, ec);
    return std::make_pair(ec ? 0 : size, ArchiveDate());
  };
  try {
    for (;;) {
      auto before = file_state();
      try {
        OpenZipStream();
        break;
      } catch (const EIncompleteZip&) {
        stream_.reset();
        // Without a handler the error propagates at once. With one, the load is retried after the
        // handler has had its say.
        if (!events.OnInCompleteZip) throw;
        // The handler was asked inside the load and is asked again until it
        // changes the mode or the archive changes; one that does neither
        // would be asked for ever, so that ends here.
        if (incomplete_mode_ == TIncompleteZipMode::izAssumeMulti && file_state() == before) throw;
      }
    }
  } catch (const EIncompleteZip&) {
    // An incomplete archive keeps its name and state; any other failure clears the component
    // before rethrowing.
    reading_directory_ = was;
    throw;
  } catch (...) {
    ClearZip();
    reading_directory_ = was;
    throw;
  }
  CloseZipStream();
  reading_directory_ = was;
}

void TQorUnZip::OpenZipStream() {
  if (!stream_) {
    // The stream is made only when none is open; the directory is then checked for staleness
    // either way.
    stream_ = std::make_unique<TLFNFileStream>(zip_name_, fmOpenRead, flush_files_on_close_,
                                               kFileBufferSize);
    current_file_ = zip_name_;
    // Whatever part an earlier run ended on, the disk open now is ZipName's.
    current_disk_ = directory_from_zfc_ ? -1 : static_cast<int>(end_.GetThisDisk());
  }
  // The directory is reused only when it is loaded and the file's date matches the one recorded
  // when it was read. Otherwise it is loaded again.
  if (entries_ && recorded_date_ && ArchiveDate() == recorded_date_) return;
  LoadDirectory(*stream_);
}

void TQorUnZip::CloseZipStream() {
  // With keep_zip_open_ set the stream stays open between operations.
  if (!keep_zip_open_) stream_.reset();
}

void TQorUnZip::ClearZip() {
  stream_.reset();
  sorted_view_.reset();
  entries_.reset();
  end_.Clear();
  end_.DropZip64();
  rebuild_mark_ = false;
  recorded_date_.reset();
  disk_count_ = 1;
  SetMultiMode(TMultiMode::mmNone);
  zip_name_.clear();
}

void TQorUnZip::LoadDirectory(TStream& stream_in) {
  reading_directory_ = true;
  // The date is taken before reading, so a change during the read triggers a reload next time.
  recorded_date_ = ArchiveDate();
  sorted_view_.reset();
  entries_.reset();
  TStream* stream = &stream_in;
  std::unique_ptr<TLFNFileStream> config;
  config_file_mode_ = false;
  end_.Clear();
  end_.DropZip64();

  bool found = end_.LocateAndRead(*stream);
  // An end record that places the central directory on a later disk than itself is treated as not
  // found.
  if (found && end_.GetThisDisk() < end_.GetCentralStartDisk()) found = false;
  if (!found) {
    // Fallback: a ".zfc" file beside the archive may hold a copy of the directory. When read from
    // it, entries start at offset 0 of that copy.
    std::string zfc = fs::path(zip_name_).replace_extension(".zfc").string();
    if (IsExistingFile(zfc)) {
      config = std::make_unique<TLFNFileStream>(zfc, fmOpenRead, false, kFileBufferSize);
      if (end_.LocateAndRead(*config)) {
        found = true;
        config_file_mode_ = true;
        stream = config.get();
      } else {
        config.reset();
      }
    }
  }
  bool rebuilding = false;
  if (found) {
    current_disk_ = config_file_mode_ ? 0 : static_cast<int>(end_.GetThisDisk());
    if (end_.GetThisDisk() != 0) {
      if (GetMultiMode() == TMultiMode::mmNone) {
        // A name with a drive letter ("X:") on a removable drive is read as spanned disks; any
        // other multi-part set as split blocks.
        bool removable = zip_name_.size() >= 3 && zip_name_[1] == ':' &&
                         IsRemovableDrive(zip_name_.substr(0, 3));
        SetMultiMode(removable ? TMultiMode::mmSpan : TMultiMode::mmBlocks);
      }
    } else {
      SetMultiMode(TMultiMode::mmNone);
    }
    if (end_.GetEntryCount() > 0) {
      int start = static_cast<int>(end_.GetCentralStartDisk());
      if (!config_file_mode_ && GetMultiMode() != TMultiMode::mmNone && start != current_disk_)
        stream = &OpenDisk(start + 1);
      std::int64_t offset =
          config_file_mode_ ? 0 : static_cast<std::int64_t>(end_.GetCentralOffset());
      // An offset beyond the stream is clamped to its end, so the header read fails there and the
      // loop falls back to rebuilding.
      if (offset < 0 || offset > stream->Size()) offset = stream->Size();
      stream->SetPosition(offset);
    }
  } else {
    if (events.OnInCompleteZip) events.OnInCompleteZip(incomplete_mode_);
    if (incomplete_mode_ == TIncompleteZipMode::izAssumeNotAZip) throw ENotAZipFile();
    if (incomplete_mode_ == TIncompleteZipMode::izAssumeMulti) throw EIncompleteZip();
    // The remaining mode rebuilds the directory from local headers. The handler may have changed
    // incomplete_mode_ just above.
    if (!RebuildFromLocalHeaders(*stream)) {
      ClearZip();
      throw EBadZipFile();
    }
    rebuilding = true;
  }
  // A rebuild already filled entries_. Otherwise a list that rejects duplicates is made, so two
  // headers for one entry throw EListError.
  if (!entries_) {
    entries_ = std::make_unique<TSortedZip>(TDuplicates::Error);
  }
  // The number of this disk is the last disk's, so the set holds one more disk than that.
  disk_count_ = static_cast<int>(end_.GetThisDisk()) + 1;
  bool multi = GetMultiMode() != TMultiMode::mmNone;

  std::uint64_t total = end_.GetEntryCount();
  std::int64_t previous_extra = 0;
  std::uint64_t i = 0;
  // A central directory that cannot be trusted is rebuilt from the local
  // headers and then read again from its first entry.
  auto restart_from_local_headers = [&] {
    if (multi || !RebuildFromLocalHeaders(*stream)) {
      ClearZip();
      throw EBadZipFile();
    }
    rebuilding = true;
    total = end_.GetEntryCount();
    i = 0;
    previous_extra = 0;
  };
  while (i < total) {
    // Pending messages are processed once every 1024 entries: at i = 0, 1024, 2048 and so on.
    if ((i & 1023) == 0) ProcessMessages();
    auto entry = NewHeaderInfo();
    std::function<TStream*()> next;
    // Only a multi-disk directory read from its central headers may continue onto the next disk
    // mid-header.
    if (multi && !rebuilding) next = [this] { return NextDiskCallback(); };
    bool ok = entry->ReadCentralHeader(*stream, next);
    // The callback replaced stream_ with the next disk, so reading continues there rather than on
    // the closed stream.
    if (multi && stream_ && stream != stream_.get() && !config_file_mode_) stream = stream_.get();
    if (!ok && previous_extra > 0) {
      // The previous header's extra length claimed bytes that are not there:
      // look for this header that many bytes earlier.
      std::int64_t pos = stream->Position();
      if (pos >= previous_extra) {
        // Example: the previous extra claimed 20 bytes. The header is retried 20 bytes back, and
        // the position is restored when that fails too.
        stream->SetPosition(pos - previous_extra);
        ok = entry->ReadCentralHeader(*stream, next);
        if (!ok) stream->SetPosition(pos);
      }
    }
    if (!ok) {
      // While rebuilding, the first unreadable central header ends the read. The local scan's
      // entries stand as they are.
      if (rebuilding) break;
      restart_from_local_headers();
      continue;
    }
    previous_extra = entry->central_extra_length;
    if (!rebuilding) {
      try {
        entries_->Add(entry);
      } catch (const EListError&) {
        // Two central headers for one local header.
        restart_from_local_headers();
        continue;
      }
    } else {
      std::int32_t index = 0;
      // While rebuilding, a central header only updates the entry found by the scan. It keeps the
      // scanned local offset and start disk, which the central copy must not override.
      if (entries_->Find(entry.get(), index)) {
        TZipHeaderInfo& held = entries_->Entry(index);
        std::uint64_t offset = held.GetLocalHeaderOffset();
        std::uint32_t disk = held.GetDiskStart();
        held.Assign(*entry);
        held.SetLocalHeaderOffset(offset);
        held.SetDiskStart(disk);
      }
    }
    if (multi && entry->comment_length) {
      // The comment lies past the extra field from where the header read leaves the stream; the
      // position is restored so the common skip below still works.
      std::string text(entry->comment_length, '\0');
      std::int64_t pos = stream->Position();
      stream->Seek(entry->central_extra_length, soCurrent);
      text.resize(static_cast<std::size_t>(stream->Read(text.data(), entry->comment_length)));
      entry->SetFileComment(text);
      stream->SetPosition(pos);
    }
    // Skips the extra field and comment to reach the next central header.
    stream->Seek(entry->central_extra_length + entry->comment_length, soCurrent);
    ++i;
  }
  if (multi && end_.HasComment()) {
    if (config_file_mode_) {
      config->SetPosition(end_.comment_position);
      std::string text(end_.record.comment_length, '\0');
      text.resize(static_cast<std::size_t>(config->Read(text.data(), end_.record.comment_length)));
      end_.SetComment(text);
    } else {
      int last = static_cast<int>(end_.GetThisDisk());
      // The archive comment is on the last disk; that disk is opened unless it is already the
      // current one.
      TStream& s = current_disk_ == last ? *stream_ : OpenDisk(last + 1);
      s.SetPosition(end_.comment_position);
      std::string text(end_.record.comment_length, '\0');
      text.resize(static_cast<std::size_t>(s.Read(text.data(), end_.record.comment_length)));
      bool was = end_.modified;
      end_.SetComment(text);
      end_.modified = was;
    }
  }
  // After a load from the ".zfc" copy the open file is whatever ZipName
  // named, not a disk whose number is known: the first entry read switches.
  current_disk_ = config_file_mode_ ? -1 : static_cast<int>(end_.GetThisDisk());
  // Remembered so OpenZipStream later treats the open file as an unknown disk.
  directory_from_zfc_ = config_file_mode_;
  ApplySortMode(sort_mode_);
  config_file_mode_ = false;
}

std::int64_t TQorUnZip::FindDataDescriptor(TStream& stream, std::int64_t data,
                                           TZipHeaderInfo& entry) {
  const std::uint32_t sig = kDataDescriptorSignature;
  // Blocks step by 65536 but read 24 bytes more, so a descriptor starting near a block's end is
  // still read whole.
  std::vector<std::uint8_t> buf(65536 + 24);
  std::int64_t size = stream.Size();
  for (std::int64_t base = data; base < size; base += 65536) {
    stream.SetPosition(base);
    std::int64_t got = stream.Read(buf.data(), static_cast<std::int64_t>(buf.size()));
    for (std::int64_t k = 0; k + 16 <= got && k < 65536; ++k) {
      if (bytes::GetLE32(&buf[k]) != sig) continue;
      std::uint64_t distance = static_cast<std::uint64_t>(base + k - data);
      // Each candidate's compressed size must equal its distance from the data start. Example:
      // data at 100 and a signature at 1100 give distance 1000; a 32-bit size of 1000 matches and
      // the result is 1116.
      if (bytes::GetLE32(&buf[k + 8]) == distance && distance < kMark32) {
        entry.crc32 = bytes::GetLE32(&buf[k + 4]);
        entry.SetCompressedSize(distance);
        entry.SetUncompressedSize(bytes::GetLE32(&buf[k + 12]));
        return base + k + 16;
      }
      // The Zip64 form holds 64-bit sizes and is 24 bytes long, so the result is the position
      // after it.
      if (k + 24 <= got && bytes::GetLE64(&buf[k + 8]) == distance) {
        entry.crc32 = bytes::GetLE32(&buf[k + 4]);
        entry.SetCompressedSize(distance);
        entry.SetUncompressedSize(bytes::GetLE64(&buf[k + 16]));
        return base + k + 24;
      }
    }
    // A read shorter than the buffer means the end of the stream; no descriptor was found.
    if (got < static_cast<std::int64_t>(buf.size())) break;
    ProcessMessages();
  }
  return -1;
}

bool TQorUnZip::RebuildFromLocalHeaders(TStream& stream) {
  // Runs once per archive name; the mark is cleared only by SetZipName and ClearZip, so a second
  // attempt fails.
  if (rebuild_mark_) return false;
  rebuild_mark_ = true;
  sorted_view_.reset();
  entries_.reset();
  std::string ext = fs::path(zip_name_).extension().string();
  // For a name ending ".exe" (any case) the scan starts 14000 bytes in; otherwise at the start.
  std::int64_t start = SameTextNoCase(ext, ".exe") ? 14000 : 0;
  std::int64_t size = stream.Size();
  if (start >= size) return false;
  stream.SetPosition(start);
  // Scan for the local-header signature through a block buffer.
  const std::uint32_t sig = Signatures().local;
  std::vector<std::uint8_t> buf(65536);
  std::int64_t found = -1;
  std::int64_t base = start;
  while (found < 0 && base < size) {
    stream.SetPosition(base);
    std::int64_t got = stream.Read(buf.data(), static_cast<std::int64_t>(buf.size()));
    if (got < 4) break;
    for (std::int64_t k = 0; k + 4 <= got; ++k) {
      if (bytes::GetLE32(&buf[k]) != sig) continue;
      // Example: with 65536 bytes read, a signature at 65532 lacks its version bytes. Breaking
      // makes the next block start at base + 65531, which re-reads it.
      if (k + 6 > got) {
        // The version bytes lie in the next block: rescan from here.
        break;
      }
      // Only a signature whose sixth byte is below 10 is taken, so chance matches inside data are
      // skipped.
      if (buf[k + 5] >= 10) continue;
      found = base + k;
      break;
    }
    if (found < 0) {
      if (got < static_cast<std::int64_t>(buf.size())) break;
      // Consecutive blocks overlap by 5 bytes, so a signature cut by a block boundary is still
      // found.
      base += got - 5;
    }
    ProcessMessages();
  }
  if (found < 0) return false;
  stream.SetPosition(found);
  entries_ = std::make_unique<TSortedZip>(TDuplicates::Error);
  for (;;) {
    auto entry = NewHeaderInfo();
    if (!entry->ReadLocalHeader(stream)) break;
    // Sizes come from the file and may claim anything up to 2^64: an entry
    // whose data would end past the archive is marked so (size + 1) rather
    // than added up into an overflow.
    const std::uint64_t room = static_cast<std::uint64_t>(size - stream.Position());
    const std::uint64_t claimed = entry->GetCompressedSize();
    const std::uint64_t tail = static_cast<std::uint64_t>(entry->local_extra_length) +
                               (entry->HasDataDescriptor() ? 16 : 0);
    // Example: size 1000, position 900, room 100, claimed 90, tail 20. The tail exceeds the 10
    // bytes left, so next becomes 1001; the entry is added and the loop then stops.
    std::int64_t next = claimed > room || tail > room - claimed
                            ? size + 1
                            : stream.Position() + static_cast<std::int64_t>(claimed + tail);
    if (entry->HasDataDescriptor() && entry->GetCompressedSize() == 0) {
      // A streamed entry keeps its sizes in the descriptor behind the data:
      // find the descriptor whose compressed size is its distance from the
      // data.
      std::int64_t data = stream.Position() + entry->local_extra_length;
      // Failing to find the descriptor ends the scan before the entry is added.
      std::int64_t found_at = FindDataDescriptor(stream, data, *entry);
      if (found_at < 0) break;
      next = found_at;
    }
    try {
      entries_->Add(entry);
    } catch (const EListError&) {
      // A duplicate entry ends the scan, and the entries gathered so far are kept.
      break;
    }
    // Stops when the next header would lie past the end or not after this one, so the scan always
    // moves forward.
    if (next > size || next <= static_cast<std::int64_t>(entry->GetLocalHeaderOffset())) break;
    if (entry->HasDataDescriptor()) {
      // Descriptors come with and without their signature (12 or 16 bytes)
      // and in Zip64 form (24): take the length after which a header follows.
      for (std::int64_t candidate : {next, next - 4, next + 8}) {
        std::uint8_t sig[4];
        stream.SetPosition(candidate);
        if (stream.Read(sig, 4) == 4 && bytes::GetLE32(sig) == Signatures().local) {
          next = candidate;
          break;
        }
      }
    }
    stream.SetPosition(next);
    ProcessMessages();
  }
  if (entries_->Count() == 0) return false;
  end_.SetThisDisk(0);
  // A single-disk end record is built: the central directory is taken to start where the scan
  // stopped, holding one entry per header found.
  end_.SetCentralOffset(static_cast<std::uint64_t>(stream.Position()));
  end_.SetEntryCount(static_cast<std::uint64_t>(entries_->Count()));
  current_disk_ = 0;
  disk_count_ = 1;
  return true;
}

std::string TQorUnZip::DefaultSplitPartName(const std::string& base, int part,
                                            TSplitPartType type) const {
  char num[16];
  if (block_mode_ == TBlockMode::bmClassic) {
    // Classic blocks are numbered base.001, base.002, and so on. The other scheme names the last
    // part base.zip and earlier ones base.zip.z01, base.zip.z02.
    std::snprintf(num, sizeof num, "%3.3d", part);
    return base + "." + num;
  }
  if (type == TSplitPartType::spLast) return base + ".zip";
  std::snprintf(num, sizeof num, "z%2.2d", part);
  return base + ".zip." + num;
}

std::string TQorUnZip::DoFileNameForSplitPart(int part, TSplitPartType type) {
  std::string name = split_base_;
  // An event handler decides alone; it gets the split base and returns the name it wants.
  if (events.OnFileNameForSplitPart) {
    events.OnFileNameForSplitPart(name, part, type);
    return name;
  }
  name = DefaultSplitPartName(split_base_, part, type);
  // When the default name of a non-last part does not exist, the "base.z01" form is tried before
  // falling back to the default.
  if (type != TSplitPartType::spLast && !IsExistingFile(name)) {
    // Info-ZIP and WinZip name their parts base.z01, base.z02, ...
    char num[16];
    std::snprintf(num, sizeof num, ".z%2.2d", part);
    if (IsExistingFile(split_base_ + num)) return split_base_ + num;
  }
  return name;
}

std::string TQorUnZip::DoGetNextDisk(int n) {
  std::string name = zip_name_;
  if (events.OnGetNextDisk) {
    events.OnGetNextDisk(n, name);
    return name;
  }
  if (GetMultiMode() == TMultiMode::mmSpan) {
    std::string text = "Please insert disk " + std::to_string(n) + " of the multi-disk set.";
    // Spanned disks prompt the user, with the text cut to 255 characters; any answer but Ok
    // returns an empty name, which cancels.
    if (DoHandleMessage(kMsgNextDisk, text.substr(0, 255), kMbOkCancel, "") != kIdOk) return {};
  }
  // With no handler the same archive name is returned; for spanned disks the user has swapped the
  // disk behind it.
  return name;
}

TStream& TQorUnZip::OpenDisk(int n) {
  // The current disk's stream is dropped first, so callers must not keep the old stream after
  // calling this.
  stream_.reset();
  std::string name = zip_name_;
  if (GetMultiMode() == TMultiMode::mmBlocks) {
    // Part n equal to disk_count_ is named as the last part, part 1 as the first, any other as a
    // middle part.
    TSplitPartType type = (reading_directory_ && n == disk_count_) ? TSplitPartType::spLast
                          : n == 1                                 ? TSplitPartType::spFirst
                                                                   : TSplitPartType::spMiddle;
    if (n == disk_count_) type = TSplitPartType::spLast;
    name = DoFileNameForSplitPart(n, type);
  } else {
    // Asks until the named file exists; an empty answer, or more than 1001 attempts, throws
    // EUserCanceled.
    for (int attempt = 0;; ++attempt) {
      name = DoGetNextDisk(n);
      if (name.empty()) throw EUserCanceled("User canceled loading new disk.");
      if (IsExistingFile(name)) break;
      if (attempt > 1000) throw EUserCanceled("User canceled loading new disk.");
    }
  }
  stream_ = std::make_unique<TLFNFileStream>(name, fmOpenRead, false, kFileBufferSize);
  current_file_ = name;
  // OpenDisk takes disk numbers from 1, while current_disk_ counts from 0.
  current_disk_ = n - 1;
  return *stream_;
}

TStream* TQorUnZip::NextDiskCallback() {
  // Returns null on the last disk. Otherwise, from current disk 0 it opens part 2, which becomes
  // current disk 1.
  if (current_disk_ + 1 >= disk_count_) return nullptr;
  return &OpenDisk(current_disk_ + 2);
}

}  // namespace kelmo::zip
