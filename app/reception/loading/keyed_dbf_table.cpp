// Registry tables read by key through one sorted index per table.
#include "reception/loading/keyed_dbf_table.h"

#include <QDir>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "filenames/file_lookup.h"

namespace kelmo {

// For example "007" and 7 both give 7. A NaN key never enters the index, and RowsOf returns no
// rows for it.
double KeyOf(const QVariant& stored) {
  if (!stored.isValid() || stored.isNull()) return std::numeric_limits<double>::quiet_NaN();
  bool ok = false;
  const double d = stored.toString().trimmed().toDouble(&ok);
  return ok ? d : std::numeric_limits<double>::quiet_NaN();
}

// A missing file returns here, so the layout and queries stay unset; RowsOf checks present_ and
// returns nothing, and Has finds an empty index.
KeyedDbfTable::KeyedDbfTable(const QString& folder, const QString& file, const QString& keyField) {
  const QString path = FindFileNoCase(folder, file);
  if (path.isEmpty()) return;
  present_ = true;
  layout_ = DbfLayout::OfFile(path);
  // The statements name the table relative to the folder because the folder is the query's
  // database.
  const QString name = QDir(folder).relativeFilePath(path);
  {
    dbfsql::TQuery scan;
    scan.SetDatabaseName(folder);
    scan.SetStatement(
        {QStringLiteral("select rowid, ") + keyField + QStringLiteral(" from ") + name});
    scan.Open();
    index_.reserve(static_cast<size_t>(scan.RecordCount()));
    for (scan.First(); !scan.Eof(); scan.Next()) {
      // Field 0 is the rowid and field 1 is the key; rows whose key is empty or non-numeric are
      // left out of the index.
      const double key = KeyOf(scan.Field(1));
      if (!std::isnan(key)) index_.emplace_back(key, scan.Field(0).toLongLong());
    }
  }
  // Pairs sort by key and then by record number, so a key's rows sit together in table order.
  std::sort(index_.begin(), index_.end());
  byKey_ = std::make_unique<dbfsql::TQuery>();
  byKey_->SetDatabaseName(folder);
  byKey_->SetStatement({QStringLiteral("select rowid, * from ") + name + QStringLiteral(" where ") +
                        keyField + QStringLiteral("=:k")});
  byRecord_ = std::make_unique<dbfsql::TQuery>();
  byRecord_->SetDatabaseName(folder);
  byRecord_->SetStatement(
      {QStringLiteral("select * from ") + name + QStringLiteral(" where rowid=:r")});
}

// The search starts at (key, 0) and then checks that the entry found has this exact key.
bool KeyedDbfTable::Has(double key) const {
  const auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(key, qint64(0)));
  return it != index_.end() && it->first == key;
}

std::vector<DbfRow> KeyedDbfTable::RowsOf(double key) {
  std::vector<DbfRow> rows;
  if (!present_ || std::isnan(key)) return rows;
  // Searching from the smallest record number lands on the first entry of the key; `last` then
  // walks past its run.
  auto first = std::lower_bound(index_.begin(), index_.end(),
                                std::make_pair(key, std::numeric_limits<qint64>::min()));
  auto last = first;
  while (last != index_.end() && last->first == key) ++last;
  if (first == last) return rows;
  // The engine finds the key's rows through its index of the column; the
  // record numbers of this index decide which of them belong to the key, so
  // the rows are those of a numeric comparison whatever the column's type.
  std::vector<std::optional<DbfRow>> found(static_cast<size_t>(last - first));
  // This maps a returned rowid back to its position in the key's run; the search is linear over
  // that run, so a key with n rows costs up to n×n steps.
  auto slotOf = [&](qint64 record) -> std::optional<DbfRow>* {
    for (auto it = first; it != last; ++it)
      if (it->second == record) return &found[static_cast<size_t>(it - first)];
    return nullptr;
  };
  // A whole key is sent as an integer, so that 42.0 is sent as 42; the 9e18 bound keeps the cast
  // inside qlonglong. A fractional key such as 2.5 goes as a double.
  const double whole = std::trunc(key);
  byKey_->SetParam(QStringLiteral("k"), whole == key && std::fabs(key) < 9e18
                                            ? QVariant(static_cast<qlonglong>(whole))
                                            : QVariant(key));
  byKey_->Open();
  // A returned row whose rowid is not in this key's run, such as one the engine matched but the
  // numeric index keys otherwise, is ignored.
  for (byKey_->First(); !byKey_->Eof(); byKey_->Next())
    if (std::optional<DbfRow>* slot = slotOf(byKey_->Field(0).toLongLong()))
      *slot = DbfRow::OfQuery(layout_, *byKey_);
  byKey_->Close();
  // A key written otherwise in a text column ("007") is fetched by record.
  for (auto it = first; it != last; ++it) {
    // Only slots still empty after the key query are fetched here, one query per record; a record
    // the query does not find leaves its slot empty, and that row is skipped.
    std::optional<DbfRow>& slot = found[static_cast<size_t>(it - first)];
    if (slot) continue;
    byRecord_->SetParam(QStringLiteral("r"), it->second);
    byRecord_->Open();
    if (!byRecord_->IsEmpty()) slot = DbfRow::OfQuery(layout_, *byRecord_);
    byRecord_->Close();
  }
  // Rows are collected in index order, which is table order.
  for (std::optional<DbfRow>& row : found)
    if (row) rows.push_back(std::move(*row));
  return rows;
}

}  // namespace kelmo
