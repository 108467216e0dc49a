// Dataset layer: TDbfDataSet and its table object.
#include "dbf_dataset.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>

#include "bytes/code_pages.h"
#include "date_values.h"
#include "dbf_data_source.h"
#include "dbf_errors.h"
#include "engine_tools.h"
#include "field_decoding.h"
#include "sys_dbf_text.h"
#include "table_index_list.h"

namespace kelmo::dbf {

DBFObject::DBFObject(TDbfDataSet& owner, const std::string& fileName, bool shared, bool readWrite,
                     const std::string& password, OsLayer& os)
    : DFO_dBHandler(fileName, shared, readWrite, password, os), owner_(owner) {}

bool DBFObject::AcceptRecord() {
  // Every record passes when no filter is on or no handler is set.
  if (!owner_.filtered_ || !owner_.OnFilterRecord) return true;
  // The event reads the record under test through the dataset's fields.
  const TDataSetState was = owner_.state_;
  owner_.state_ = TDataSetState::dsFilter;
  // The Restore guard puts the earlier state back even if the handler throws. Without it the
  // dataset would stay in dsFilter.
  struct Restore {
    TDataSetState& state;
    TDataSetState value;
    ~Restore() { state = value; }
  } restore{owner_.state_, was};
  return owner_.OnFilterRecord(*this);
}

void DBFObject::ReportStatus(int stage, int count, int total) {
  if (owner_.OnStatus) owner_.OnStatus(stage, count, total);
}

namespace {

// Only blanks and tabs are stripped; other whitespace stays in the text.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The lines of section "Alias" of the engine configuration file in the folder.
std::vector<std::string> ReadAliasSection(const std::string& folder) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  path = ResolveFileNameNoCase(path + kDbfConfigFileName);
  std::error_code ec;
  // symlink_status does not follow links, so a configuration file that is a symbolic link reads as
  // no file. A file over the size bound, or any filesystem error, also yields an empty list.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(path, ec)) ||
      std::filesystem::file_size(path, ec) > kMaxDbfConfigBytes || ec) {
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  // The buffer is one byte larger than the bound, so a read that fills it shows that the file
  // grew.
  std::string text(kMaxDbfConfigBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  // A file that grew past the bound since its size was taken is not read.
  if (in.gcount() > static_cast<std::streamsize>(kMaxDbfConfigBytes)) return {};
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseAliasSection(text);
}

}  // namespace

std::vector<std::string> ParseAliasSection(std::string_view text) {
  std::vector<std::string> lines;
  if (text.size() > kMaxDbfConfigBytes) return lines;
  bool inSection = false;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // When no newline is left, the whole rest of the text is consumed, so the last line needs no
    // terminator.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = Trimmed(line);
    if (!line.empty() && line.front() == '[') {
      const size_t close = line.find(']');
      // A header without "]" ends the section as well. The name between the brackets is compared
      // by LocaleCompareText, so "[alias]" may match too.
      inSection = close != std::string_view::npos &&
                  LocaleCompareText(line.substr(1, close - 1), "Alias") == 0;
      continue;
    }
    // Entries are kept only inside the section. Blank lines and lines starting with ";" are
    // skipped.
    if (!inSection || line.empty() || line.front() == ';') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // As an ini reader gives them: the name and the value without the
    // blanks around "=", so that the name is found by itself.
    std::string entry(Trimmed(line.substr(0, eq)));
    entry += '=';
    entry += Trimmed(line.substr(eq + 1));
    // Example: "  Data = /srv/x " becomes "Data=/srv/x". Duplicate names are all kept, and
    // look-ups find the first one.
    lines.push_back(std::move(entry));
  }
  return lines;
}

std::vector<std::string>& DbfAliasList() {
  // Made at start-up from the configuration file in the data folder, the
  // folder the program starts in.
  static std::vector<std::string> list = ReadAliasSection(".");
  return list;
}

// Returns the value of the first entry whose name matches. An entry with an empty value cannot be
// told apart from no entry.
std::string DbfAliasValue(const std::string& name) {
  for (const auto& line : DbfAliasList()) {
    size_t eq = line.find('=');
    if (eq != std::string::npos && LocaleCompareText(line.substr(0, eq), name) == 0) {
      return line.substr(eq + 1);
    }
  }
  return {};
}

void LoadAliasFile(const std::string& folder) {
  // Replaces the whole list, which also drops the self-mapping entries that SetDatabaseName added.
  DbfAliasList() = ReadAliasSection(folder);
}

TDbfDataSet::TDbfDataSet(OsLayer& os) : os_(os) {}

TDbfDataSet::~TDbfDataSet() {
  try {
    // Close runs before the links are cut, so a follower still hears the close through this
    // dataset's sources.
    Close();
  } catch (const EDbfError&) {
    // Closed all the same: only a follower's range could not be cleared.
  }
  // The links go with the dataset: its sources name no dataset any more,
  // its master source no longer counts it among its details.
  for (TDbfDataSource* source : sources_) source->dataSet_ = nullptr;
  sources_.clear();
  // Takes this dataset off its master source's details list, so the source never calls back into a
  // destroyed dataset.
  SetMasterSource(nullptr);
}

void TDbfDataSet::SetDatabaseName(const std::string& value) {
  if (value == databaseName_) return;
  std::string name = value;
  if (LocaleCompareText(name, kDefaultDirectory) != 0) {
    // One trailing "/" or "\" is removed: "/data/" becomes "/data". The name is then compared
    // again, since it may now equal the current one.
    if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name.pop_back();
    if (name == databaseName_) return;
    // An unknown name is registered as an alias of itself in the shared list. The entry is added
    // before the active check below.
    if (DbfAliasValue(name).empty()) DbfAliasList().push_back(name + "=" + name);
  }
  if (Active()) RaiseDbf(msg::kOpenDataset, {});
  databaseName_ = name;
}

void TDbfDataSet::SetTableName(const std::string& value) {
  if (Active()) RaiseDbf(msg::kOpenDataset, {});
  tableName_ = value;
}

bool TDbfDataSet::ReadOnly() const {
  return readOnly_ || (table_ && !table_->IsReadWrite());
}

void TDbfDataSet::SetEncryptionKey(const std::string& key) {
  // A key given while the dataset is open is ignored without an error; it takes effect only at the
  // next Open.
  if (!Active()) encryptionKey_ = key;
}

void TDbfDataSet::SetAutoFlush(bool v) {
  // The value is kept for the next Open, at which point it is applied to the new table, and is
  // also passed to a table that is already open. The two setters below work the same way.
  autoFlush_ = v;
  if (table_) table_->SetAutoFlush(v);
}

void TDbfDataSet::SetUseDeleted(bool v) {
  useDeleted_ = v;
  if (table_) table_->SetUseDeleted(v);
}

void TDbfDataSet::SetLockProtocol(TdfLokProtocol p) {
  lockProtocol_ = p;
  if (table_) table_->SetLockProtocol(p);
}

std::string TDbfDataSet::TableFolder() const {
  std::string folder;
  if (LocaleCompareText(databaseName_, kDefaultDirectory) == 0) {
    std::error_code ec;
    // The default directory is the folder of the running executable. If the link cannot be read,
    // the folder is empty and table paths become relative to the working directory.
    folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
  } else {
    folder = DbfAliasValue(databaseName_);
    if (folder.empty()) folder = databaseName_;
  }
  // The folder ends in "/" unless it is empty, so the table name can simply be appended.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// ---------------------------------------------------------------------------
// Record buffers

struct TDbfDataSet::BufferGuard {
  // For the guard's scope the table reads and writes the caller's buffer. The destructor also runs
  // on exceptions.
  BufferGuard(DBFObject& table, uint8_t* buffer) : table_(table) { table_.SetRecordBuffer(buffer); }
  // This always returns to the table's own buffer, not to whatever buffer was set before the
  // guard. A guard therefore ends a buffer set by Edit or Insert.
  ~BufferGuard() { table_.UseOwnRecordBuffer(); }
  BufferGuard(const BufferGuard&) = delete;
  BufferGuard& operator=(const BufferGuard&) = delete;
  DBFObject& table_;
};

void TDbfDataSet::FillRecordInfo(std::vector<uint8_t>& buffer, int32_t record, uint8_t flag) const {
  // The bookmark text is made from the number when it is asked for, not on
  // every move of a scan.
  uint8_t* info = buffer.data() + layout_.recordInfoOffset;
  // The record number is stored in native byte order at recordInfoOffset, and the flag at offset
  // 5. Example: a 100-byte record has its number at bytes 100 to 103, its flag at 105, its
  // bookmark at 108, and a buffer of 119 bytes.
  std::memcpy(info, &record, 4);
  info[5] = flag;
}

namespace {

// A record's bookmark: its number right-aligned in 10 characters, then a
// zero byte.
TDbfDataSet::TBookmark BookmarkText(int32_t record) {
  char text[TDbfDataSet::kBookmarkSize];
  std::memset(text, ' ', TDbfDataSet::kBookmarkSize - 1);
  text[TDbfDataSet::kBookmarkSize - 1] = '\0';
  int64_t value = record;
  const bool negative = value < 0;
  if (negative) value = -value;
  int at = TDbfDataSet::kBookmarkSize - 1;
  do {
    // Digits are written leftward from the zero byte and blanks fill the left side, so record 42
    // gives eight blanks, "42" and the zero byte.
    text[--at] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && at > 0);
  if (negative && at > 0) text[--at] = '-';
  // The returned text includes the zero byte. BookmarkNumber stops at that byte through c_str().
  return TDbfDataSet::TBookmark(text, TDbfDataSet::kBookmarkSize);
}

}  // namespace

int32_t TDbfDataSet::BufferRecNo(const std::vector<uint8_t>& buffer) const {
  int32_t record = 0;
  // Returns 0 for a record being inserted, since Insert stores 0.
  std::memcpy(&record, buffer.data() + layout_.recordInfoOffset, 4);
  return record;
}

TDbfDataSet::GetResult TDbfDataSet::GetRecord(std::vector<uint8_t>& buffer, GetMode mode,
                                              bool check) {
  GetResult result = FetchInto(buffer, mode, check);
  // The table's own record shows the fetched one too, for callers that read
  // the table itself (memo streams, locate).
  if (result == GetResult::Ok) ShowInTable(buffer);
  return result;
}

void TDbfDataSet::ShowInTable(const std::vector<uint8_t>& buffer) {
  std::memcpy(table_->RecordBuffer(), buffer.data(), static_cast<size_t>(layout_.recordSize));
}

TDbfDataSet::GetResult TDbfDataSet::FetchInto(std::vector<uint8_t>& buffer, GetMode mode,
                                              bool check) {
  // Through the guard, the table's movement reads the record straight into the caller's buffer.
  BufferGuard guard(*table_, buffer.data());
  try {
    switch (mode) {
      case GetMode::Current:
        if (bofCrack_) return GetResult::Bof;
        if (eofCrack_) return GetResult::Eof;
        table_->GoTo(kMoveCurrent);
        break;
      case GetMode::Next:
        // A BOF crack means the dataset sits before the first record. Next from there moves to the
        // first record, not to the one after the table's position.
        if (bofCrack_) {
          table_->GoTo(kMoveFirst);
          bofCrack_ = false;
        } else if (eofCrack_) {
          return GetResult::Eof;
        } else {
          table_->GoTo(kMoveNext);
        }
        break;
      case GetMode::Prior:
        if (bofCrack_) return GetResult::Bof;
        // An EOF crack normally makes Prior go to the last record.
        if (!eofCrack_ || (state_ == TDataSetState::dsInsert && RecNo() != 1)) {
          table_->GoTo(kMovePrior);
        } else {
          table_->GoTo(kMoveLast);
          eofCrack_ = false;
        }
        break;
    }
  } catch (const EDbfError&) {
    // A navigation error is raised as "beyond range" only when check is set. Otherwise it is
    // reported as Error, which callers treat like an end.
    if (check) RaiseDbf(msg::kBeyondRange, {});
    return GetResult::Error;
  }
  // An empty table reports Eof, so Ok always means a real record was read.
  if (table_->Eof() || table_->RecordCount() == 0) return GetResult::Eof;
  if (table_->Bof()) return GetResult::Bof;
  FillRecordInfo(buffer, table_->CurrentRecord(), kBfCurrent);
  return GetResult::Ok;
}

void TDbfDataSet::SetToRecord(const std::vector<uint8_t>& buffer) {
  const int32_t record = BufferRecNo(buffer);
  // Does nothing for record number 0 or less, which covers an inserted record.
  if (record <= 0) return;
  // Skips the move, and the reread it would cause, when the table is already on that record and
  // not at either end.
  if (table_->CurrentRecord() == record && !table_->Eof() && !table_->Bof()) return;
  table_->GoTo(record);
}

uint8_t* TDbfDataSet::ActiveBuffer() {
  switch (state_) {
    case TDataSetState::dsBrowse:
      return hasRecord_ ? active_.data() : nullptr;
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      return active_.data();
    case TDataSetState::dsSetKey:
      return key_.data();
    case TDataSetState::dsFilter:
      // In dsFilter the record under test is in the table's own buffer, as AcceptRecord sets it.
      return table_->RecordBuffer();
    case TDataSetState::dsOldValue:
      // While a locked edit is open, the old values come from the image the table saved. Otherwise
      // they come from the active record.
      return editing_ ? const_cast<uint8_t*>(table_->SavedRecord().data()) : active_.data();
    case TDataSetState::dsInactive:
      break;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Opening and closing

void TDbfDataSet::Open() {
  if (Active()) return;
  if (tableName_.empty()) RaiseDbf(msg::kTableNameMissing, {});
  // The default extension is written back into tableName_ and stays after Close.
  tableName_ = ApplyDefaultExt(tableName_, ".DBF");
  std::string path = TableFolder() + tableName_;
  path = ResolveFileNameNoCase(path);
  if (!os_.FileExists(path)) RaiseDbf(msg::kCannotFindFile, {path});
  auto table =
      std::make_unique<DBFObject>(*this, path, !exclusive_, !readOnly_, encryptionKey_, os_);
  table->SetAutoFlush(autoFlush_);
  table->SetUseDeleted(useDeleted_);
  // Nobody else can change an exclusive table, so reading it through the
  // read buffer shows the same records; a shared table is read record by
  // record so that other users' writes show at once.
  table->UseRecordBuffer(exclusive_);
  table->SetLockProtocol(lockProtocol_);
  table->SetUserID(userId_);
  layout_.recordSize = table->RecordLength();
  // The record info sits right after the record bytes. The bookmark starts 8 bytes later, and 19
  // bytes past the record end the buffer.
  layout_.recordInfoOffset = layout_.recordSize;
  layout_.bookmarkOffset = layout_.recordInfoOffset + 8;
  layout_.bufferSize = layout_.recordInfoOffset + 19;
  active_.assign(static_cast<size_t>(layout_.bufferSize), 0);
  table_ = std::move(table);
  // The readers hold pointers into this table's field list and must be rebuilt whenever table_
  // changes.
  MakeFieldReaders();
  state_ = TDataSetState::dsBrowse;
  editing_ = false;
  try {
    First();
  } catch (...) {
    // If the first fetch fails, the table is closed before the error is passed on, so Active()
    // does not report a half-opened dataset.
    Close();
    throw;
  }
  DataEvent();
}

void TDbfDataSet::Close() {
  // A held record lock is released first. A failing unlock does not stop the close.
  if (table_ && editing_) {
    try {
      table_->Unlock();
    } catch (const EDbfError&) {
      // The file is closed next; its locks go with it.
    }
  }
  // The readers point into the table's fields, so they are cleared before the table is destroyed.
  readers_.clear();
  table_.reset();
  state_ = TDataSetState::dsInactive;
  hasRecord_ = false;
  editing_ = false;
  eof_ = bof_ = true;
  active_.clear();
  beforeInsert_.clear();
  key_.clear();
  // DataEvent fires even when the dataset was already closed.
  DataEvent();
}

void TDbfDataSet::RaiseClosed() {
  RaiseDbf(msg::kClosedDataset, {});
}

void TDbfDataSet::CheckEditing() const {
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert &&
      state_ != TDataSetState::dsSetKey && state_ != TDataSetState::dsFilter) {
    RaiseDbf(msg::kNotEditing, {});
  }
}

void TDbfDataSet::CheckBrowseMode() {
  CheckActive();
  // Any pending edit, insert or key is posted first, so navigation and key setting commit changes
  // implicitly.
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert ||
      state_ == TDataSetState::dsSetKey)
    Post();
}

void TDbfDataSet::SetKey() {
  CheckBrowseMode();
  // The key record is a blank record image, written as a record is.
  key_.assign(static_cast<size_t>(layout_.bufferSize), 0);
  {
    BufferGuard guard(*table_, key_.data());
    // The blank image is written into key_ through the guard, and the table's own record stays
    // unchanged.
    table_->BlankRecord();
  }
  state_ = TDataSetState::dsSetKey;
}

// ---------------------------------------------------------------------------
// Navigation

void TDbfDataSet::First() {
  CheckBrowseMode();
  bofCrack_ = true;
  eofCrack_ = false;
  std::vector<uint8_t> buffer(active_.size(), 0);
  // The fetch goes into a fresh buffer, so on failure active_ keeps its old contents and only the
  // flags change. After First, bof_ is always true.
  if (GetRecord(buffer, GetMode::Next, true) == GetResult::Ok) {
    active_.swap(buffer);
    hasRecord_ = true;
    eof_ = false;
  } else {
    hasRecord_ = false;
    eof_ = true;
  }
  bof_ = true;
  DataEvent();
}

void TDbfDataSet::Last() {
  CheckBrowseMode();
  // Positions the table at its end before the EOF crack is set. Prior from the crack then fetches
  // the last record. After Last, eof_ is always true.
  table_->GoTo(kMoveLast);
  eofCrack_ = true;
  bofCrack_ = false;
  std::vector<uint8_t> buffer(active_.size(), 0);
  if (GetRecord(buffer, GetMode::Prior, true) == GetResult::Ok) {
    active_.swap(buffer);
    hasRecord_ = true;
    bof_ = false;
  } else {
    hasRecord_ = false;
    bof_ = true;
  }
  eof_ = true;
  DataEvent();
}

void TDbfDataSet::Next() {
  MoveBy(1);
}

void TDbfDataSet::Prior() {
  MoveBy(-1);
}

int TDbfDataSet::MoveBy(int count) {
  CheckBrowseMode();
  int moved = 0;
  // The fetch buffer is kept between moves; a failed fetch leaves the active
  // one as it was.
  std::vector<uint8_t>& buffer = fetchBuffer_;
  buffer.resize(active_.size());
  while (count > 0 && !eof_) {
    if (!hasRecord_) {
      eof_ = true;
      break;
    }
    // The table may have been moved since the active record was fetched, for example by a locate
    // or an exact count, so it is put back on that record first.
    SetToRecord(active_);
    if (GetRecord(buffer, GetMode::Next, true) != GetResult::Ok) {
      eof_ = true;
      break;
    }
    active_.swap(buffer);
    bof_ = false;
    --count;
    ++moved;
  }
  while (count < 0 && !bof_) {
    if (!hasRecord_) {
      bof_ = true;
      break;
    }
    SetToRecord(active_);
    if (GetRecord(buffer, GetMode::Prior, true) != GetResult::Ok) {
      bof_ = true;
      break;
    }
    active_.swap(buffer);
    eof_ = false;
    ++count;
    --moved;
  }
  if (moved != 0) DataEvent();
  // Returns the signed number of records actually passed. Example: MoveBy(3) with two records left
  // returns 2 and sets eof_.
  return moved;
}

bool TDbfDataSet::Eof() const {
  CheckActive();
  return eof_;
}

bool TDbfDataSet::Bof() const {
  CheckActive();
  return bof_;
}

bool TDbfDataSet::IsEmpty() const {
  CheckActive();
  // Only a browsing dataset can be empty; during an insert, for example, this returns false.
  return !hasRecord_ && state_ == TDataSetState::dsBrowse;
}

int32_t TDbfDataSet::RecordCount() const {
  CheckActive();
  // Without exactCount_ the count comes from the table as it stands. With exactCount_ every record
  // the table moves through is counted, one full pass per call.
  if (!exactCount_) return table_->RecordCount();
  const int32_t was = table_->CurrentRecord();
  int32_t count = 0;
  for (table_->GoTo(kMoveFirst); !table_->Eof() && table_->RecordCount() > 0;
       table_->GoTo(kMoveNext)) {
    ++count;
  }
  // Moves back to the earlier record only when its number is still in range. active_ does not
  // change either way.
  if (was > 0 && was <= table_->RecordCount()) table_->GoTo(was);
  return count;
}

int32_t TDbfDataSet::RecNo() const {
  CheckActive();
  if (state_ == TDataSetState::dsBrowse && !hasRecord_) return 0;
  if (state_ == TDataSetState::dsFilter) return table_->CurrentRecord();
  return BufferRecNo(active_);
}

void TDbfDataSet::SetRecNo(int32_t n) {
  CheckBrowseMode();
  // A number outside 1 to RecordCount() is ignored without an error.
  if (n < 1 || n > table_->RecordCount()) return;
  table_->GoTo(n);
  Resync();
}

void TDbfDataSet::Resync() {
  CheckActive();
  const int32_t record = table_->CurrentRecord();
  // The table's current record is copied into active_ only when the table stands on a record.
  // Otherwise the dataset is marked as having none.
  if (record > 0 && record <= table_->RecordCount() && !table_->Eof() && !table_->Bof()) {
    std::memcpy(active_.data(), table_->RecordBuffer(), static_cast<size_t>(layout_.recordSize));
    FillRecordInfo(active_, record, kBfCurrent);
    hasRecord_ = true;
    eof_ = bof_ = false;
  } else {
    hasRecord_ = false;
    eof_ = bof_ = true;
  }
  bofCrack_ = eofCrack_ = false;
  DataEvent();
}

void TDbfDataSet::ReadActiveAgain() {
  if (!hasRecord_) return;
  const int32_t record = BufferRecNo(active_);
  BufferGuard guard(*table_, active_.data());
  // Through the guard, the move rereads the record from the table into active_, picking up the
  // file's current contents.
  table_->GoTo(record);
  FillRecordInfo(active_, record, kBfCurrent);
}

void TDbfDataSet::Refresh() {
  CheckBrowseMode();
  if (hasRecord_) {
    ReadActiveAgain();
    ShowInTable(active_);
    // The table's index filter set is refreshed after the record is reread.
    table_->Indexes().RefreshFilterSet();
  }
  DataEvent();
}

// ---------------------------------------------------------------------------
// Bookmarks

TDbfDataSet::TBookmark TDbfDataSet::GetBookmark() const {
  CheckActive();
  if (!hasRecord_) return {};
  return BookmarkText(BufferRecNo(active_));
}

namespace {

// The record number a bookmark text holds; 0 when it holds none.
int32_t BookmarkNumber(const std::string& bookmark) {
  std::string_view text(bookmark.c_str());  // up to its zero byte
  text = Trimmed(text);
  // Only 1 to 10 digits are accepted. A sign, any other character or a value above INT32_MAX gives
  // 0, which callers reject.
  if (text.empty() || text.size() > 10) return 0;
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n > INT32_MAX ? 0 : static_cast<int32_t>(n);
}

}  // namespace

void TDbfDataSet::GotoBookmark(const TBookmark& bookmark) {
  CheckBrowseMode();
  const int32_t record = BookmarkNumber(bookmark);
  if (record <= 0 || record > table_->RecordCount()) {
    // The table's file name is appended to the message text.
    RaiseDbf(std::string(msg::kBookmarkInvalid).append(table_->FileName()).c_str(), {});
  }
  table_->GoTo(record);
  Resync();
}

bool TDbfDataSet::BookmarkValid(const TBookmark& bookmark) const {
  CheckActive();
  const int32_t record = BookmarkNumber(bookmark);
  return record > 0 && record <= table_->RecordCount();
}

int TDbfDataSet::CompareBookmarks(const TBookmark* a, const TBookmark* b) {
  if (!a && !b) return 0;
  if (!a) return -1;
  if (!b) return 1;
  // Bookmarks from BookmarkText have equal width and right-aligned digits, so text order is number
  // order: blanks then "9" sorts before blanks then "10". A null bookmark sorts first.
  int c = std::strcmp(a->c_str(), b->c_str());
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Editing

void TDbfDataSet::Edit() {
  CheckActive();
  if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert) return;
  CheckBrowseMode();
  // With no record to change, Edit starts an insert instead.
  if (!hasRecord_) {
    Insert();
    return;
  }
  if (ReadOnly()) RaiseDbf("Cannot modify a read-only dataset", {});
  // The record is reread before locking so the edit starts from the file's current contents, not
  // the copy fetched earlier.
  ReadActiveAgain();
  {
    BufferGuard guard(*table_, active_.data());
    // The lock is taken with the table working on active_. The guard then switches the table back
    // to its own buffer, and the SetRecordBuffer call below points it at active_ again.
    if (!table_->LockRecord()) RaiseDbf(msg::kRecordLocked, {});
  }
  editing_ = true;
  state_ = TDataSetState::dsEdit;
  // While the record is edited the table works on the dataset's buffer, so
  // that memo streams and field writes through the table land in it.
  table_->SetRecordBuffer(active_.data());
}

void TDbfDataSet::Insert() {
  CheckBrowseMode();
  if (ReadOnly()) RaiseDbf("Cannot modify a read-only dataset", {});
  // The active record and whether there was one are saved so that Cancel can bring them back.
  beforeInsert_ = active_;
  hadRecordBeforeInsert_ = hasRecord_;
  if (editing_) table_->Unlock();
  editing_ = false;
  std::fill(active_.begin(), active_.end(), 0);
  table_->SetRecordBuffer(active_.data());
  table_->BlankRecord();
  // The blank image is saved as the record's old values.
  table_->SaveRecordImage();
  // Record number 0 marks the record as new; Post asks the table for its real number after
  // appending.
  FillRecordInfo(active_, 0, kBfInserted);
  state_ = TDataSetState::dsInsert;
  // The table is put at its end while the new record is pending.
  table_->SetEof(true);
  table_->SetBof(false);
  DataEvent();
}

void TDbfDataSet::Append() {
  // A DBF table adds new records at its end; inserting and appending differ
  // only in where a framework shows the new row.
  Insert();
}

void TDbfDataSet::Post() {
  CheckActive();
  // Posting a key only ends key mode; the key stays in key_. In browse state Post does nothing.
  if (state_ == TDataSetState::dsSetKey) {
    state_ = TDataSetState::dsBrowse;
    return;
  }
  if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert) return;
  {
    BufferGuard guard(*table_, active_.data());
    if (state_ == TDataSetState::dsEdit) {
      // An edit rewrites the record at the number stored in active_, and an insert appends a new
      // one. Either way the guard has the table write from active_.
      table_->WriteRecord(BufferRecNo(active_));
    } else {
      table_->Append();
    }
  }
  ShowInTable(active_);
  if (editing_) table_->Unlock();
  editing_ = false;
  bofCrack_ = eofCrack_ = false;
  // After an append the table's current record is the new one, so this stores its real number in
  // place of 0.
  FillRecordInfo(active_, table_->CurrentRecord(), kBfCurrent);
  state_ = TDataSetState::dsBrowse;
  hasRecord_ = true;
  eof_ = bof_ = false;
  beforeInsert_.clear();
  DataEvent();
}

void TDbfDataSet::Cancel() {
  CheckActive();
  // Ends the table's use of active_ from Edit or Insert before anything else.
  table_->UseOwnRecordBuffer();
  if (state_ == TDataSetState::dsSetKey) {
    state_ = TDataSetState::dsBrowse;
    return;
  }
  if (state_ == TDataSetState::dsEdit) {
    if (editing_) table_->Unlock();
    editing_ = false;
    state_ = TDataSetState::dsBrowse;
    ReadActiveAgain();
    ShowInTable(active_);
  } else if (state_ == TDataSetState::dsInsert) {
    state_ = TDataSetState::dsBrowse;
    // The record shown before the insert comes back, and the table is set on it again if there was
    // one.
    active_.swap(beforeInsert_);
    beforeInsert_.clear();
    hasRecord_ = hadRecordBeforeInsert_;
    if (hasRecord_) {
      table_->SetEof(false);
      SetToRecord(active_);
      ShowInTable(active_);
    } else {
      eof_ = bof_ = true;
    }
  }
  DataEvent();
}

void TDbfDataSet::Delete() {
  CheckActive();
  // A pending insert or key is simply dropped, and nothing in the file is deleted.
  if (state_ == TDataSetState::dsInsert || state_ == TDataSetState::dsSetKey) {
    Cancel();
    return;
  }
  if (!hasRecord_) RaiseDbf(msg::kCannotDelete, {});
  // Unposted changes of an edit are discarded before the delete.
  if (state_ == TDataSetState::dsEdit) Cancel();
  // Deleted records are made reachable so the table can be positioned on the active record. The
  // setting is put back on both the success and the failure path.
  table_->SetUseDeleted(true);
  try {
    BufferGuard guard(*table_, active_.data());
    SetToRecord(active_);
    table_->DeleteRecord();
  } catch (const EDbfError&) {
    table_->SetUseDeleted(useDeleted_);
    RaiseDbf(msg::kCannotDelete, {});
  }
  table_->SetUseDeleted(useDeleted_);
  // The record shown next: the deleted one when deleted records show, else
  // the one after it, else the one before.
  std::vector<uint8_t> buffer(active_.size(), 0);
  // Without check, a failing fetch does not raise. The code then steps back, and if there is no
  // earlier record the dataset ends up empty.
  if (GetRecord(buffer, GetMode::Current, false) == GetResult::Ok) {
    active_.swap(buffer);
    eof_ = bof_ = false;
  } else {
    table_->GoTo(kMovePrior);
    Resync();
    table_->SetEof(true);
    eof_ = true;
    if (!hasRecord_) bof_ = true;
  }
  DataEvent();
}

void TDbfDataSet::RecallRecord() {
  CheckBrowseMode();
  table_->SetUseDeleted(true);
  try {
    if (hasRecord_) SetToRecord(active_);
    table_->UndeleteRecord();
  } catch (const EDbfError&) {
    table_->SetUseDeleted(useDeleted_);
    RaiseDbf(msg::kCannotRecall, {});
  }
  table_->SetUseDeleted(useDeleted_);
  // The first record byte is copied from the table's record, so active_ shows the recall without a
  // full reread.
  if (hasRecord_) active_[0] = table_->RecordBuffer()[0];
}

void TDbfDataSet::Pack() {
  CheckBrowseMode();
  // The read buffer is turned off before packing. First then fetches again, since the active
  // record may no longer exist.
  table_->AllowRecordBuffer(false);
  table_->Pack();
  First();
}

namespace {

// Name kind of the expression nodes that stand for table fields.
constexpr int kFieldNameKind = 16;
// Julian day number of 1 January of year 1 (proleptic Gregorian) minus one:
// the framework counts that day as 1.
constexpr int32_t kJulianOfDayOne = 1721425;

bool TypeOf(const TdfDBFFields& f, TdfIntFields largeAs, TDbfFieldType& type) {
  switch (f.type) {
    case 'C':
      type = TDbfFieldType::kString;
      return true;
    case 'N':
    case 'F':
      // Example: 'N' with width 5 and no decimals gives kInteger, and width 4 gives kSmallInt.
      // Width 10 and more follows largeAs; any value other than asInteger or asLargeInt gives
      // kFloat.
      if (f.decimalsByte > 0) {
        type = TDbfFieldType::kFloat;
      } else if (f.width <= 4) {
        type = TDbfFieldType::kSmallInt;
      } else if (f.width <= 9) {
        type = TDbfFieldType::kInteger;
      } else {
        type = largeAs == TdfIntFields::asInteger    ? TDbfFieldType::kInteger
               : largeAs == TdfIntFields::asLargeInt ? TDbfFieldType::kLargeInt
                                                     : TDbfFieldType::kFloat;
      }
      return true;
    case 'I':
      type = TDbfFieldType::kInteger;
      return true;
    case 'D':
      type = TDbfFieldType::kDate;
      return true;
    case 'L':
      type = TDbfFieldType::kBoolean;
      return true;
    case 'M':
      type = TDbfFieldType::kMemo;
      return true;
    case 'B':
    case 'G':
      type = TDbfFieldType::kBlob;
      return true;
    case 'T':
      type = TDbfFieldType::kDateTime;
      return true;
    case 'Y':
      type = TDbfFieldType::kCurrency;
      return true;
    default:
      // Field types not listed here get no dataset type; FieldDefs leaves them out and their
      // readers are untyped.
      return false;
  }
}

}  // namespace

std::vector<TDbfFieldDef> TDbfDataSet::FieldDefs() {
  std::unique_ptr<DBFObject> temporary;
  DBFObject* table = table_.get();
  if (!table) {
    if (tableName_.empty()) RaiseDbf(msg::kTableNameMissing, {});
    std::string path = ResolveFileNameNoCase(TableFolder() + ApplyDefaultExt(tableName_, ".DBF"));
    if (!os_.FileExists(path)) RaiseDbf(msg::kCannotFindFile, {path});
    // When the dataset is closed, a temporary shared, read-only table is opened just to read the
    // field list. It is closed again on return.
    temporary = std::make_unique<DBFObject>(*this, path, true, false, encryptionKey_, os_);
    table = temporary.get();
  }
  std::vector<TDbfFieldDef> defs;
  for (const auto& f : table->Fields()) {
    TDbfFieldDef d;
    if (!TypeOf(f, largeIntegerAs_, d.type)) continue;
    d.name = f.name;
    // Only character fields report a size; every other type reports 0.
    d.size = f.type == 'C' ? f.width : 0;
    d.fieldNo = f.number;
    defs.push_back(d);
  }
  return defs;
}

const TdfDBFFields& TDbfDataSet::FieldNamed(const std::string& name) const {
  CheckActive();
  int n = 0;
  if (!table_->FindField(name, n)) RaiseDbf("Field '%s' not found", {name});
  return *table_->Field(n);
}

void TDbfDataSet::MakeFieldReaders() {
  readers_.clear();
  // The reserve ensures the one allocation holds all readers.
  readers_.reserve(table_->Fields().size());
  for (const TdfDBFFields& f : table_->Fields()) {
    FieldReader r;
    r.field = &f;
    r.typed = TypeOf(f, largeIntegerAs_, r.type);
    // Only fields stored as text get a byte decoding. Binary fields and the unlisted types keep
    // the reader's default and are read through the table.
    r.text = !table_->IsBinaryField(f);
    r.offset = f.offset;
    r.width = f.width;
    if (r.typed && r.text) {
      switch (r.type) {
        case TDbfFieldType::kString:
          r.decoding = ByteDecoding::kText;
          break;
        case TDbfFieldType::kSmallInt:
        case TDbfFieldType::kInteger:
        case TDbfFieldType::kLargeInt:
          r.decoding = ByteDecoding::kWhole;
          break;
        case TDbfFieldType::kFloat:
          r.decoding = ByteDecoding::kFraction;
          break;
        case TDbfFieldType::kDate:
          r.decoding = ByteDecoding::kDate;
          break;
        case TDbfFieldType::kBoolean:
          r.decoding = ByteDecoding::kLogical;
          break;
        default:
          break;
      }
    }
    readers_.push_back(r);
  }
}

void TDbfDataSet::SetLargeIntegerAs(TdfIntFields v) {
  largeIntegerAs_ = v;
  // The readers are rebuilt right away only while open. Otherwise the setting takes effect at
  // Open.
  if (table_) MakeFieldReaders();
}

namespace {

// A whole-number field's value: the number rounded half away from zero.
int64_t RoundedWhole(double number) {
  // Within 2^53 a whole double converts exactly; the rest rounds.
  if (number > -9.0e15 && number < 9.0e15) {
    const auto whole = static_cast<int64_t>(number);
    // Whole values return unchanged. Fractions go to llround, which rounds half away from zero:
    // 2.5 gives 3 and -2.5 gives -3.
    if (static_cast<double>(whole) == number) return whole;
  }
  return static_cast<int64_t>(std::llround(number));
}

// Days since 1 January of year 1 (that day being 1) of a date field, or
// false for a blank, zero, unreadable or impossible date.
[[gnu::always_inline]] inline bool DateFieldDay(const char* p, size_t width, int32_t& day) {
  while (width > 0 && p[width - 1] == ' ') --width;
  int year = 0, month = 0, dayOfMonth = 0;
  int32_t julian = 0;
  // Trailing blanks are dropped first, so the field must then hold exactly eight characters.
  if (width != 8 || !DateFieldDigits(p, year, month, dayOfMonth) ||
      std::memcmp(p, "00000000", 8) == 0 ||
      !TdfDBFDate::EncodeJulian(year, month, dayOfMonth, julian)) {
    return false;
  }
  // Subtracting kJulianOfDayOne makes 1 January of year 1 come out as day 1.
  day = julian - kJulianOfDayOne;
  return true;
}

}  // namespace

namespace {

// A string field's text into a value: copied, or as a view.
void TakeText(std::string_view text, TDbfFieldValue& v) {
  v.text.assign(text);
}
// The view refers into the record buffer, so it holds only until that buffer is next written or
// moved.
void TakeText(std::string_view text, TDbfFieldView& v) {
  v.text = text;
}
void ClearText(TDbfFieldValue& v) {
  v.text.clear();
}
void ClearText(TDbfFieldView& v) {
  v.text = {};
}

// The value of a field stored as text straight from its bytes (v was
// cleared); false for what must read through the table, which raises the
// table's errors for numbers that do not read.
template <typename Value>
bool ReadFieldBytes(TDbfFieldType type, const char* p, size_t width, Value& v) {
  switch (type) {
    case TDbfFieldType::kString: {
      const std::string_view text = TrimmedFieldBytes(p, width);
      TakeText(text, v);
      // A blank string field reads as null. A blank numeric field reads as 0, not null.
      v.isNull = text.empty();
      return true;
    }
    case TDbfFieldType::kSmallInt:
    case TDbfFieldType::kInteger:
    case TDbfFieldType::kLargeInt:
    case TDbfFieldType::kFloat:
    case TDbfFieldType::kCurrency: {
      // Blank reads as 0.
      const std::string_view text = WithoutLeadingBlanks(TrimmedFieldBytes(p, width));
      v.isNull = false;
      const bool whole = type != TDbfFieldType::kFloat && type != TDbfFieldType::kCurrency;
      // Plain whole numbers take the quick parse. Other text, such as a fraction in a whole field,
      // falls back to the general number parse and is rounded.
      if (text.empty() || (whole && ParsePlainWhole(text, v.integer))) return true;
      double number = 0;
      if (!ParseFieldNumber(text, number)) {
        v.isNull = true;
        // An unreadable number returns false, so ReadField reads the field through the table and
        // the table's error applies.
        return false;
      }
      if (whole) {
        v.integer = RoundedWhole(number);
      } else {
        v.number = number;
      }
      return true;
    }
    case TDbfFieldType::kBoolean:
      // Only the field's first byte decides the logical value.
      v.boolean = LogicalTrueLetter(p[0]);
      v.isNull = false;
      return true;
    case TDbfFieldType::kDate: {
      int32_t day = 0;
      v.isNull = !DateFieldDay(p, width, day);
      if (!v.isNull) v.day = day;
      return true;
    }
    default:
      return false;
  }
}

}  // namespace

template <typename Value>
inline void TDbfDataSet::ReadField(const FieldReader& r, uint8_t* buffer, Value& v) {
  v.isNull = true;
  ClearText(v);
  // Every member is reset, so a reused value never keeps text or numbers from an earlier field.
  v.integer = 0;
  v.number = 0;
  v.boolean = false;
  v.day = 0;
  // A null buffer, such as a browsing dataset with no record, or an untyped field, gives a null
  // value.
  if (!buffer || !r.typed) return;
  if (r.text && ReadFieldBytes(r.type, reinterpret_cast<const char*>(buffer) + r.field->offset,
                               static_cast<size_t>(r.field->width), v)) {
    return;
  }
  ReadFieldThroughTable(r, buffer, v);
}

TDbfFieldValue TDbfDataSet::GetFieldData(const std::string& name) {
  const TdfDBFFields& f = FieldNamed(name);
  TDbfFieldValue v;
  // Fields are numbered from 1 and readers from 0.
  ReadField(readers_[static_cast<size_t>(f.number - 1)], ActiveBuffer(), v);
  return v;
}

TDbfFieldValue TDbfDataSet::GetFieldData(int fieldNo) {
  TDbfFieldValue v;
  GetFieldData(fieldNo, v);
  return v;
}

inline uint8_t* TDbfDataSet::FieldBuffer(int fieldNo) {
  CheckActive();
  if (fieldNo < 1 || fieldNo > static_cast<int>(readers_.size())) {
    RaiseDbf("Field '%s' not found", {std::to_string(fieldNo)});
  }
  // A browsed record, the usual case of a scan, without the state switch.
  return state_ == TDataSetState::dsBrowse && hasRecord_ ? active_.data() : ActiveBuffer();
}

void TDbfDataSet::GetFieldData(int fieldNo, TDbfFieldValue& value) {
  uint8_t* buffer = FieldBuffer(fieldNo);
  ReadField(readers_[static_cast<size_t>(fieldNo - 1)], buffer, value);
}

// A field's value straight from the record bytes by the reader's decoding,
// chosen at open; false for what takes the general road (numbers that do not
// read plainly, binary and memo fields).
[[gnu::always_inline]] inline bool TDbfDataSet::DecodeView(const FieldReader& r,
                                                           const uint8_t* record,
                                                           TDbfFieldView& value) {
  const char* p = reinterpret_cast<const char*>(record) + r.offset;
  const auto width = static_cast<size_t>(r.width);
  switch (r.decoding) {
    case ByteDecoding::kText: {
      const std::string_view text = TrimmedFieldBytes(p, width);
      value = TDbfFieldView{text.empty(), text};
      return true;
    }
    case ByteDecoding::kWhole: {
      const std::string_view text = WithoutLeadingBlanks(TrimmedFieldBytes(p, width));
      int64_t whole = 0;
      // Text that is not a plain whole number returns false, so the general road can still parse
      // it as a rounded fraction.
      if (!text.empty() && !ParsePlainWhole(text, whole)) return false;
      value = TDbfFieldView{false, {}, whole};
      return true;
    }
    case ByteDecoding::kFraction: {
      const std::string_view text = WithoutLeadingBlanks(TrimmedFieldBytes(p, width));
      double number = 0;
      if (!text.empty() && !ParseFieldNumber(text, number)) return false;
      value = TDbfFieldView{false, {}, 0, number};
      return true;
    }
    case ByteDecoding::kDate: {
      int32_t day = 0;
      const bool isDate = DateFieldDay(p, width, day);
      value = TDbfFieldView{!isDate, {}, 0, 0, false, day};
      return true;
    }
    case ByteDecoding::kLogical:
      value = TDbfFieldView{false, {}, 0, 0, LogicalTrueLetter(p[0])};
      return true;
    case ByteDecoding::kGeneral:
      break;
  }
  return false;
}

void TDbfDataSet::GetFieldView(int fieldNo, TDbfFieldView& value) {
  // A browsed record's field without a look-up, state switch or type test
  // (the readers are empty while the dataset is closed); the other states
  // and fields take the general road.
  const size_t index = static_cast<size_t>(fieldNo) - 1;
  if (index < readers_.size() && state_ == TDataSetState::dsBrowse && hasRecord_ &&
      DecodeView(readers_[index], active_.data(), value)) {
    return;
  }
  uint8_t* buffer = FieldBuffer(fieldNo);
  ReadField(readers_[static_cast<size_t>(fieldNo - 1)], buffer, value);
}

void TDbfDataSet::GetRecordViews(std::vector<TDbfFieldView>& values) {
  CheckActive();
  const size_t count = readers_.size();
  values.resize(count);
  // Held in locals: the stores into the values cannot then be taken to
  // change the readers or the record under the loop.
  const FieldReader* readers = readers_.data();
  TDbfFieldView* out = values.data();
  // A null record sends every field through GetFieldView, which handles the non-browse states.
  const uint8_t* record =
      state_ == TDataSetState::dsBrowse && hasRecord_ ? active_.data() : nullptr;
  for (size_t i = 0; i < count; ++i) {
    if (!record || !DecodeView(readers[i], record, out[i])) {
      GetFieldView(static_cast<int>(i) + 1, out[i]);
    }
  }
}

TDbfFieldValue TDbfDataSet::GetOldFieldData(const std::string& name) {
  const TdfDBFFields& f = FieldNamed(name);
  const TDataSetState was = state_;
  // The state is switched only to choose the old-value buffer and is put back before the field is
  // read.
  state_ = TDataSetState::dsOldValue;
  uint8_t* buffer = ActiveBuffer();
  state_ = was;
  TDbfFieldValue v;
  ReadField(readers_[static_cast<size_t>(f.number - 1)], buffer, v);
  return v;
}

template <typename Value>
void TDbfDataSet::ReadFieldThroughTable(const FieldReader& r, uint8_t* buffer, Value& v) {
  DBFObject& t = *table_;
  const int n = r.field->number;
  std::optional<BufferGuard> guard;
  // A guard is made only when the buffer differs. Its destructor would otherwise switch a table
  // working on active_ during an edit back to its own buffer.
  if (buffer != t.RecordBuffer()) guard.emplace(t, buffer);
  switch (r.type) {
    case TDbfFieldType::kString:
    case TDbfFieldType::kBoolean:
    case TDbfFieldType::kDate:
      // Text fields in every version: read from the bytes.
      break;
    case TDbfFieldType::kSmallInt:
    case TDbfFieldType::kInteger:
    case TDbfFieldType::kLargeInt:
      // A whole number from the table is rounded by llround, half away from zero.
      v.integer = static_cast<int64_t>(std::llround(t.GetNumeric(n)));
      v.isNull = false;
      break;
    case TDbfFieldType::kFloat:
    case TDbfFieldType::kCurrency:
      v.number = t.GetNumeric(n);
      v.isNull = false;
      break;
    case TDbfFieldType::kDateTime:
      v.number = t.GetNumeric(n);
      // A date-time of 0 reads as null.
      v.isNull = v.number == 0;
      break;
    case TDbfFieldType::kMemo:
    case TDbfFieldType::kBlob:
      // A memo or blob is null when the field points at no memo block.
      v.isNull = t.MemoBlockOf(n) == 0;
      break;
  }
}

void TDbfDataSet::SetFieldData(const std::string& name, const TDbfFieldValue& value) {
  const TdfDBFFields& f = FieldNamed(name);
  CheckEditing();
  // A key holds the current tag's key fields only.
  if (state_ == TDataSetState::dsSetKey && !IsIndexField(f.name))
    RaiseDbf(msg::kNotIndexed, {f.name});
  TDbfFieldType type;
  // Fields with unlisted types are ignored.
  if (!TypeOf(f, largeIntegerAs_, type)) return;
  DBFObject& t = *table_;
  uint8_t* buffer = ActiveBuffer();
  std::optional<BufferGuard> guard;
  if (buffer != t.RecordBuffer()) guard.emplace(t, buffer);
  const int n = f.number;
  switch (type) {
    case TDbfFieldType::kString:
      t.PutFieldText(n, value.isNull ? std::string() : value.text);
      break;
    case TDbfFieldType::kSmallInt:
    case TDbfFieldType::kInteger:
    case TDbfFieldType::kLargeInt:
      t.PutNumeric(n, value.isNull ? 0.0 : static_cast<double>(value.integer));
      break;
    case TDbfFieldType::kFloat:
    case TDbfFieldType::kDateTime:
      t.PutNumeric(n, value.isNull ? 0.0 : value.number);
      break;
    case TDbfFieldType::kBoolean:
      t.PutLogical(n, !value.isNull && value.boolean);
      break;
    case TDbfFieldType::kDate: {
      std::string text(8, ' ');
      int y = 0, m = 0, d = 0;
      if (!value.isNull && value.day > 0) {
        // Adding kJulianOfDayOne back turns the framework day into a julian day. A year outside 1
        // to 9999 or a null value writes eight blanks.
        TdfDBFDate::DecodeJulian(value.day + kJulianOfDayOne, y, m, d);
        if (y >= 1 && y <= 9999) {
          char digits[16];
          std::snprintf(digits, sizeof digits, "%04d%02d%02d", y, m, d);
          text.assign(digits, 8);
        }
      }
      t.PutFieldRaw(n, text);
      break;
    }
    case TDbfFieldType::kCurrency:
    case TDbfFieldType::kMemo:
    case TDbfFieldType::kBlob:
      break;
  }
}

std::string TDbfDataSet::FieldText(const std::string& name) {
  const TdfDBFFields& f = FieldNamed(name);
  uint8_t* buffer = ActiveBuffer();
  // A dataset with no record to show returns empty text.
  if (!buffer) return {};
  std::optional<BufferGuard> guard;
  if (buffer != table_->RecordBuffer()) guard.emplace(*table_, buffer);
  return table_->FieldText(f.number);
}

bool TDbfDataSet::IsIndexField(const std::string& name) {
  CheckActive();
  GSobjIndexTag* tag = table_->IndexesIfOpen() ? table_->IndexesIfOpen()->CurrentTag() : nullptr;
  if (!tag) return false;
  if (!tag->keyHandler) return false;
  // The key's field names, each followed by ";".
  const std::string names = ";" + tag->keyHandler->ExpressionNodeNames(kFieldNameKind);
  // Both ends are wrapped in ";", so "A" does not match inside "AB": ";A;B;" contains ";B;" but
  // not ";C;".
  return names.find(";" + UpperText(name) + ";") != std::string::npos;
}

size_t TDbfDataSet::TranslateText(std::string_view source, std::string& destination,
                                  bool toOem) const {
  destination.assign(source);
  if (translateAscii_) {
    if (toOem) {
      // The conversion works in place on a copy of the same length, so the source length is always
      // returned.
      bytes::AnsiToOemBuffer(destination.data(), destination.data(), destination.size());
    } else {
      bytes::OemToAnsiBuffer(destination.data(), destination.data(), destination.size());
    }
  }
  return source.size();
}

}  // namespace kelmo::dbf
