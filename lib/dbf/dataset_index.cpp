// The dataset's index files, tag selection, key ranges, master-detail link
// and memo stream. Layer: dataset, over the table handler's index list.
#include "dataset_index.h"

#include "dbf_data_source.h"
#include "locate_clone.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

namespace kelmo::dbf {

namespace {

// Strips blanks at both ends only; other whitespace stays. An IndexFiles entry of blanks alone
// thus becomes empty and OpenListed skips it.
std::string TrimmedSpaces(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// The tag's key fields: "+" and "-" read as ";", blanks removed.
std::string KeyFields(const std::string& expression) {
  // Example: "LAST + FIRST" gives "LAST;FIRST" and "A-B" gives "A;B". IndexDefs calls this only
  // for keys without "(", so "UPPER(NAME)" is kept whole there.
  std::string out;
  for (char c : expression) {
    if (c == ' ') continue;
    out += (c == '+' || c == '-') ? ';' : c;
  }
  return out;
}

// Splits on ";" and drops empty items, so "A;;B;" gives {"A", "B"} and "" gives nothing. The loop
// runs while start <= size so that the item after the last ";" is read too.
std::vector<std::string> SplitFields(const std::string& fields) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= fields.size()) {
    size_t end = fields.find(';', start);
    if (end == std::string::npos) end = fields.size();
    std::string item = fields.substr(start, end - start);
    if (!item.empty()) out.push_back(item);
    start = end + 1;
  }
  return out;
}

}  // namespace

// The lambdas capture this, which is why the destructor clears both events: otherwise the dataset
// could call into a destroyed object.
TDbfDataSetIndexes::TDbfDataSetIndexes(TDbfDataSet& dataset) : dataset_(dataset) {
  dataset_.OnMasterChange = [this] { FollowMaster(); };
  dataset_.OnMasterDisable = [this] { LoseMaster(); };
}

TDbfDataSetIndexes::~TDbfDataSetIndexes() {
  dataset_.OnMasterChange = nullptr;
  dataset_.OnMasterDisable = nullptr;
}

// Every index, filter, locate and lookup call reaches the table through here, so each of them
// throws on a closed dataset.
DFO_dBHandler& TDbfDataSetIndexes::Table() {
  if (!dataset_.Table()) throw EDbfError("Cannot perform this operation on a closed dataset");
  return *dataset_.Table();
}

// All index files are closed first, so the open set becomes exactly the listed entries. With
// checkOpen false (at open), OpenIndexFile returning -1 for a duplicate is ignored.
void TDbfDataSetIndexes::OpenListed(bool checkOpen) {
  TdfIndexList& list = List();
  list.CloseIndexFiles();
  for (const std::string& entry : indexFiles_) {
    std::string name = TrimmedSpaces(entry);
    if (name.empty()) continue;
    std::string path = list.IndexFileName(name);
    // A missing path is retried only when it ends in ".ndx", with that ending in capitals ("X.ndx"
    // becomes "X.NDX"); any other missing file throws.
    if (!std::filesystem::exists(path)) {
      // Names without extension take ".ndx", also written in capitals.
      std::string upper = path.substr(0, path.size() - 4) + ".NDX";
      if (path.size() > 4 && path.substr(path.size() - 4) == ".ndx" &&
          std::filesystem::exists(upper)) {
        path = upper;
      } else {
        throw EDbfError(DbfFormat("Cannot find file %s", path.c_str()));
      }
    }
    if (list.OpenIndexFile(path) == -1 && checkOpen) {
      throw EDbfError(DbfFormat("Index file %s already open", path.c_str()));
    }
  }
}

// The cached definitions are dropped on every call. While closed the list is only stored and
// ApplyAtOpen opens it later. An empty list closes all files without a Resync.
void TDbfDataSetIndexes::SetIndexFiles(const std::vector<std::string>& files) {
  defsValid_ = false;
  defs_.clear();
  indexFiles_ = files;
  if (!dataset_.Active()) {
    if (indexFiles_.empty()) indexName_.clear();
    return;
  }
  if (indexFiles_.empty()) {
    List().CloseIndexFiles();
    indexName_.clear();
    return;
  }
  OpenListed(true);
  SelectTag(indexName_, true);
}

// Order matters: files must be open before SelectTag can find the tag, and the tag must be set
// before ApplyMasterRange, because MasterKeyText evaluates the current tag's key.
void TDbfDataSetIndexes::ApplyAtOpen() {
  defsValid_ = false;
  if (!indexFiles_.empty()) OpenListed(false);
  SelectTag(indexName_, false);
  ApplyMasterRange();
  if (dataset_.Filtered() && !filter_.empty()) ApplyFilter();
  dataset_.Resync();
}

// The record number is taken before the tag switch so that GoTo can return to it. It is used only
// when the table stood on a real record (not Eof or Bof, number above 0).
int TDbfDataSetIndexes::SelectTag(const std::string& name, bool keepPosition) {
  DFO_dBHandler& table = Table();
  int32_t record = table.CurrentRecord();
  bool positioned = !table.Eof() && !table.Bof() && record > 0;
  int slot = List().SetCurrentTag(name, false);
  if (keepPosition && positioned) table.GoTo(record);
  dataset_.Resync();
  return slot;
}

// When the new tag or range leaves the table off any record, it makes the same GoTo(-3) move that
// the range and filter changes use.
void TDbfDataSetIndexes::SetIndexName(const std::string& name) {
  indexName_ = name;
  if (!dataset_.Active()) return;
  SelectTag(name, true);
  ApplyMasterRange();
  DFO_dBHandler& table = Table();
  if (table.Eof() || table.Bof()) table.GoTo(-3);
  dataset_.Resync();
}

// The cache is trusted only while the dataset is active. When called closed it is emptied and
// stays invalid, so the next call after opening rebuilds it. Tags are numbered from 1.
const std::vector<TDbfIndexDef>& TDbfDataSetIndexes::IndexDefs() {
  if (defsValid_ && dataset_.Active()) return defs_;
  defs_.clear();
  if (dataset_.Active()) {
    for (int n = 1; n <= List().TagCount(); ++n) {
      GSobjIndexTag* tag = List().TagByNumber(n);
      TDbfIndexDef def;
      def.name = tag->name;
      def.expression = tag->keyExpression.find('(') != std::string::npos;
      def.fields = def.expression ? tag->keyExpression : KeyFields(tag->keyExpression);
      def.descending = !tag->ascending;
      def.unique = tag->unique;
      defs_.push_back(def);
    }
    defsValid_ = true;
  }
  return defs_;
}

int TDbfDataSetIndexes::TagCount() {
  return List().TagCount();
}

// An empty name for any n the list does not resolve to a tag.
std::string TDbfDataSetIndexes::TagName(int n) {
  GSobjIndexTag* tag = List().TagByNumber(n);
  return tag ? tag->name : std::string();
}

std::string TDbfDataSetIndexes::TagExpression(int n) {
  GSobjIndexTag* tag = List().TagByNumber(n);
  return tag && tag->keyHandler ? tag->keyHandler->ExpressionText() : std::string();
}

// Both keys are cut to 255 bytes. The table moves and resyncs only when SetIndexRange reports a
// change. MasterDisabled passes "" and "" to clear the range.
void TDbfDataSetIndexes::ApplyKeyRange(const std::string& low, const std::string& high) {
  bool changed = List().SetIndexRange(low.substr(0, 255), high.substr(0, 255), true, true, false);
  if (changed) {
    Table().GoTo(-3);
    dataset_.Resync();
  }
}

// Unlike ApplyKeyRange, this always moves and resyncs, even when the range is unchanged.
void TDbfDataSetIndexes::ApplyKeyRangeEx(const std::string& low, const std::string& high,
                                         bool lowInclusive, bool highFlag, bool highPartial) {
  List().SetIndexRange(low.substr(0, 255), high.substr(0, 255), lowInclusive, highFlag,
                       highPartial);
  Table().GoTo(-3);
  dataset_.Resync();
}

void TDbfDataSetIndexes::ApplyFilter() {
  List().SetFilterExpression(filter_, filterCaseInsensitive_, filterPartial_);
  Table().GoTo(-3);
  dataset_.Resync();
}

// While closed, or while not Filtered, the text is only stored; ApplyAtOpen applies it later when
// Filtered is on.
void TDbfDataSetIndexes::SetFilter(const std::string& text) {
  filter_ = text;
  if (dataset_.Active() && dataset_.Filtered()) ApplyFilter();
}

void TDbfDataSetIndexes::SetFilterOptions(bool caseInsensitive, bool partial) {
  filterCaseInsensitive_ = caseInsensitive;
  filterPartial_ = partial;
  if (dataset_.Active() && dataset_.Filtered()) ApplyFilter();
}

// changed is computed before the dataset's flag is set. When closed only the flag changes.
// Switching on applies the filter, which does its own move; switching off, or no change, only
// moves and resyncs.
void TDbfDataSetIndexes::SetFiltered(bool on) {
  bool changed = on != dataset_.Filtered();
  dataset_.SetFiltered(on);
  if (!dataset_.Active()) return;
  if (changed) {
    List().SetFilterActive(on);
    if (on) {
      ApplyFilter();
      return;
    }
  }
  Table().GoTo(-3);
  dataset_.Resync();
}

bool TDbfDataSetIndexes::Locate(const std::string& fields, const std::vector<std::string>& values,
                                bool partial, bool caseInsensitive) {
  return LocateFrom(fields, values, 0, partial, caseInsensitive);
}

bool TDbfDataSetIndexes::LocateFrom(const std::string& fields,
                                    const std::vector<std::string>& values, int32_t start,
                                    bool partial, bool caseInsensitive) {
  DFO_dBHandler& table = Table();
  // -1 becomes the dataset's RecNo. 0 is passed through as it is.
  if (start == -1) start = dataset_.RecNo();
  const bool found = LocateRecord(table, fields, values, start, partial, caseInsensitive);
  if (found) dataset_.Resync();
  return found;
}

std::optional<std::vector<std::string>> TDbfDataSetIndexes::Lookup(
    const std::string& fields, const std::vector<std::string>& values,
    const std::string& resultFields) {
  // The table returns to its starting record whether or not a match was found, but only when that
  // number was above 0. The search is exact and case-sensitive, and there is no Resync.
  DFO_dBHandler& table = Table();
  int32_t was = table.CurrentRecord();
  std::optional<std::vector<std::string>> result;
  if (LocateRecord(table, fields, values, 0, false, false)) {
    std::vector<std::string> out;
    // The result fields are read while the table stands on the match, in the order of resultFields
    // with empty items dropped.
    for (const std::string& name : SplitFields(resultFields)) {
      out.push_back(table.FieldTextByName(name));
    }
    result = std::move(out);
  }
  if (was > 0) table.GoTo(was);
  return result;
}

std::string TDbfDataSetIndexes::MasterKeyText(const std::vector<std::string>& masterValues,
                                              bool masterInserting) {
  DFO_dBHandler& table = Table();
  // The tag check comes first, so even an inserting master throws when no tag is current.
  GSobjIndexTag* tag = List().CurrentTag();
  if (!tag) {
    throw EDbfError(DbfFormat("Master/Detail relation failed, no index open for %s",
                              dataset_.TableName().c_str()));
  }
  if (masterInserting) return kNoMasterKey;
  std::vector<std::string> masters = SplitFields(masterFields_);
  if (masters.empty()) return {};
  std::vector<std::string> keyFields = SplitFields(KeyFields(tag->keyExpression));
  if (keyFields.size() < masters.size()) {
    throw EDbfError(DbfFormat("Master/Detail relation failed, field missmatch for %s",
                              dataset_.TableName().c_str()));
  }
  std::string names;
  std::vector<std::optional<std::string>> values;
  // The i-th master field is paired with the i-th key field of the tag; missing values become "".
  // Example: tag "CUST+DATE", MasterFields "ID" and value "42" give names "CUST" with value "42".
  for (size_t i = 0; i < masters.size(); ++i) {
    if (i) names += ";";
    names += keyFields[i];
    values.emplace_back(i < masterValues.size() ? masterValues[i] : std::string());
  }
  // A blank record image holds only the paired fields. The table's buffer is swapped to it so that
  // the key expression evaluates on it, and the previous buffer is restored on both the normal and
  // the exception path.
  std::vector<uint8_t> image(static_cast<size_t>(table.RecordLength()) + 1, ' ');
  uint8_t* previous = table.RecordBuffer();
  table.BuildRecordFromValues(image.data(), names, values);
  table.SetRecordBuffer(image.data());
  TdfExpVariant value;
  try {
    if (tag->keyHandler) tag->keyHandler->Evaluate(value);
  } catch (...) {
    table.SetRecordBuffer(previous);
    throw;
  }
  table.SetRecordBuffer(previous);
  return VariantToText(value);
}

void TDbfDataSetIndexes::MasterChanged(const std::vector<std::string>& masterValues,
                                       bool masterInserting) {
  // The values and haveMaster_ are stored before the key is built, so ApplyMasterRange can replay
  // them after a tag change. An inserting master leaves the current range in place.
  lastMasterValues_ = masterValues;
  haveMaster_ = true;
  std::string key = MasterKeyText(masterValues, masterInserting);
  if (key == kNoMasterKey) return;
  ApplyKeyRangeEx(key, key, true, true, true);
}

void TDbfDataSetIndexes::MasterDisabled() {
  haveMaster_ = false;
  ApplyKeyRange("", "");
}

// None when there is no source, the source has no dataset, or the master is closed.
TDbfDataSet* TDbfDataSetIndexes::LinkedMaster() const {
  const TDbfDataSource* source = dataset_.MasterSource();
  TDbfDataSet* master = source ? source->DataSet() : nullptr;
  return master && master->Active() ? master : nullptr;
}

std::vector<std::string> TDbfDataSetIndexes::MasterValues(TDbfDataSet& master) const {
  std::vector<std::string> values;
  for (const std::string& name : SplitFields(masterFields_))
    values.push_back(master.FieldText(name));
  return values;
}

// Ignored when there is no open master, the master is empty, or MasterFields is empty. A master in
// dsInsert yields the no-key text, so the range is kept.
void TDbfDataSetIndexes::FollowMaster() {
  TDbfDataSet* master = LinkedMaster();
  if (!master || master->IsEmpty() || masterFields_.empty()) return;
  dataset_.CheckBrowseMode();
  MasterChanged(MasterValues(*master), master->State() == TDataSetState::dsInsert);
}

// Clears the range only if a master range was applied, so a key range the caller set stays when an
// unused link goes away.
void TDbfDataSetIndexes::LoseMaster() {
  if (haveMaster_) MasterDisabled();
}

// With a linked master its current values replace the stored ones. Otherwise the last values given
// through MasterChanged are replayed. Without a current tag nothing is done, because MasterKeyText
// would throw. No move or Resync is made here; the callers do it.
void TDbfDataSetIndexes::ApplyMasterRange() {
  // A linked master gives its present record's values.
  if (TDbfDataSet* master = LinkedMaster()) {
    if (master->IsEmpty() || masterFields_.empty() || master->State() == TDataSetState::dsInsert)
      return;
    lastMasterValues_ = MasterValues(*master);
    haveMaster_ = true;
  }
  if (!haveMaster_ || !List().CurrentTag()) return;
  std::string key = MasterKeyText(lastMasterValues_, false);
  if (key == kNoMasterKey) return;
  List().SetIndexRange(key, key, true, true, true);
}

// ---------------------------------------------------------------------------

THCBlobStream::THCBlobStream(DFO_dBHandler& table, const std::string& fieldName, Mode mode,
                             bool editing, bool fieldReadOnly)
    : table_(table), editing_(editing) {
  field_ = table.FieldNumber(fieldName);
  // Writing modes check the read-only flag first, then editing.
  if (mode != kRead) {
    if (fieldReadOnly) {
      throw EDbfError(DbfFormat("Field '%s' cannot be modified", fieldName.c_str()));
    }
    if (!editing) throw EDbfError("Dataset not in edit or insert mode");
  }
  // kWrite starts empty and already modified, so even with no Write an empty memo is written on
  // Commit.
  if (mode == kWrite) {
    modified_ = true;
    return;
  }
  if (table.MemoSize(field_) > 0) data_ = table.ReadMemo(field_);
}

THCBlobStream::~THCBlobStream() {
  try {
    Commit();
  } catch (...) {
  }
}

// The whole buffer is written. Clearing modified_ keeps a second Commit, or the destructor, from
// writing again.
void THCBlobStream::Commit() {
  if (!modified_ || !editing_) return;
  table_.WriteMemo(field_, data_.data(), static_cast<int32_t>(data_.size()));
  modified_ = false;
}

int64_t THCBlobStream::Read(void* buffer, int64_t count) {
  // The count is clamped to what lies after the position: with size 10, position 8 and count 5,
  // two bytes are read and the position becomes 10.
  int64_t n = std::max<int64_t>(0, std::min(count, Size() - position_));
  if (n > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t THCBlobStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  // Everything after the position is discarded before appending: with size 10, position 4 and 3
  // bytes written, the size becomes 7. A position past the end is clamped to the end, so no gap is
  // filled.
  data_.resize(static_cast<size_t>(std::clamp<int64_t>(position_, 0, Size())));
  data_.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
  position_ = Size();
  modified_ = true;
  return count;
}

// An origin other than 0, 1 or 2 leaves the position unchanged.
int64_t THCBlobStream::Seek(int64_t offset, int origin) {
  if (origin == 0) position_ = offset;
  if (origin == 1) position_ += offset;
  if (origin == 2) position_ = Size() + offset;
  return position_;
}

}  // namespace kelmo::dbf
