// The descriptor areas of a prepared statement: its columns read into
// QVariants and its parameters written from them. Texts travel as UTF-8
// (the program's databases have always held its texts so), NUMERIC and
// DECIMAL columns read as FbDecimal, blobs as their bytes. Only the files of
// this folder include it.
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "fb_client.h"
#include "fb_decimal.h"

namespace kelmo {

class SqlDescriptor {
 public:
  SqlDescriptor();
  XSQLDA* Get() { return area_.get(); }
  int Count() const { return area_->sqld; }
  // Room for `count` variables; the area is made anew when it is smaller.
  // Returns whether it was made anew (the statement describes it again).
  bool Reserve(int count);

  // Columns, after the statement described them: a buffer for each in its
  // described type.
  void AllocateColumns();
  QString ColumnName(int column) const;
  // The column of the row last fetched. Raises FbFailure when a blob cannot
  // be read.
  QVariant Read(int column, isc_db_handle* db, isc_tr_handle* tr) const;
  // The row last fetched copied out (each column's indicator and bytes), so
  // that its values can be read on another thread while the next rows are
  // fetched; false, with nothing to read, when a column is a blob (read
  // through the engine).
  bool CopyRow(std::vector<char>& out) const;
  // A column of a copied row, as Read gives it; reads only the copy and
  // what the statement's description fixed.
  QVariant ReadCopy(int column, const std::vector<char>& row) const;
  // The bytes of a copied row, the same for every row of the statement; 0
  // when a column is a blob.
  size_t CopiedRowSize() const;
  // The row last fetched copied into `out` (CopiedRowSize() bytes), laid out
  // as CopyRow lays it.
  void CopyRowInto(char* out) const;
  // A column of a row that CopyRowInto copied, read without a QVariant: a
  // text's bytes as fetched (UTF-8; a CHAR column with its padding), a
  // number's scaled integer (an integer column's with no decimals), a DATE's
  // or TIMESTAMP's day. Nothing for a null or for a column of another type.
  std::optional<std::string_view> CopiedText(int column, const char* row) const;
  std::optional<FbDecimal> CopiedNumber(int column, const char* row) const;
  std::optional<QDate> CopiedDate(int column, const char* row) const;

  // Parameters, after the statement described them: their types are kept,
  // every parameter starts NULL.
  void KeepParameterTypes();
  // Converts the value to the parameter's described type (a text is cut to
  // the parameter's length at a character boundary; a blank text is 0 for a
  // number and NULL for a date or time, as is an invalid QDate). Raises
  // FbFailure when a value does not fit, when a text is no number for a
  // numeric parameter ("значение '<text>' не является числом") or no date or
  // time for one of those ("... датой", "... временем"), or when a blob
  // cannot be written; FbStatement puts the parameter's name before it.
  void Bind(int parameter, const QVariant& value, isc_db_handle* db, isc_tr_handle* tr);

 private:
  struct FreeArea {
    void operator()(XSQLDA* area) const { std::free(area); }
  };
  struct Described {
    short Type = 0;
    short Length = 0;
    short Scale = 0;
    short SubType = 0;
  };
  void SetParameter(int parameter, short type, short scale, const void* data, size_t size);
  // A column's bytes in a copied row; nullptr for a null.
  const char* CopiedData(int column, const char* row) const;
  static QVariant Decode(const Described& column, bool null, const char* data, isc_db_handle* db,
                         isc_tr_handle* tr);

  std::unique_ptr<XSQLDA, FreeArea> area_;
  std::vector<std::vector<char>> buffers_;
  std::vector<short> indicators_;
  std::vector<Described> described_;
  // The columns as described, and where each lies in a copied row.
  std::vector<Described> columns_;
  std::vector<size_t> copyOffsets_;
};

}  // namespace kelmo
