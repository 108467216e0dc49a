// Columns read and parameters written through XSQLDA areas.
#include "sql_descriptor.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "fb_decimal.h"

namespace kelmo {
namespace {

// Day 0 of the engine's dates, 17 November 1858, as a Julian day.
constexpr qint64 kDateBase = 2400001;
// The engine's times count ten-thousandths of a second.
constexpr qint64 kTimeUnitsPerMs = 10;
// The longest VARCHAR a parameter can carry.
constexpr qsizetype kLongestText = 32765;

// The conversion is a plain offset both ways: engine day 1 is Julian day 2400002. EngineDate
// subtracts the same base.
QDate DateOf(ISC_DATE date) {
  return QDate::fromJulianDay(static_cast<qint64>(date) + kDateBase);
}

// Integer division drops the last digit: 123456789 units become 12345678 ms, so anything finer
// than a millisecond is lost on reading.
QTime TimeOf(ISC_TIME time) {
  return QTime::fromMSecsSinceStartOfDay(static_cast<int>(time / kTimeUnitsPerMs));
}

ISC_DATE EngineDate(const QDate& date) {
  return static_cast<ISC_DATE>(date.toJulianDay() - kDateBase);
}

// The value is widened to 64 bits before multiplying. A full day of 86400000 ms becomes 864000000
// units, which fits ISC_TIME.
ISC_TIME EngineTime(const QTime& time) {
  return static_cast<ISC_TIME>(static_cast<qint64>(time.msecsSinceStartOfDay()) * kTimeUnitsPerMs);
}

// The QVariant type a column of this engine type reads as, for its nulls.
QMetaType NullTypeOf(short type, short scale) {
  // A null keeps a typed QVariant so a caller can still tell the column's kind. A scaled integer
  // (negative scale) reports double for its nulls.
  switch (type) {
    case SQL_TEXT:
    case SQL_VARYING:
      return QMetaType::fromType<QString>();
    case SQL_SHORT:
    case SQL_LONG:
      return scale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<int>();
    case SQL_INT64:
      return scale < 0 ? QMetaType::fromType<double>() : QMetaType::fromType<qlonglong>();
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return QMetaType::fromType<double>();
    case SQL_TIMESTAMP:
      return QMetaType::fromType<QDateTime>();
    case SQL_TYPE_DATE:
      return QMetaType::fromType<QDate>();
    case SQL_TYPE_TIME:
      return QMetaType::fromType<QTime>();
    case SQL_BOOLEAN:
      return QMetaType::fromType<bool>();
    case SQL_BLOB:
      return QMetaType::fromType<QByteArray>();
    default:
      return {};
  }
}

// A VARCHAR needs its described byte length plus the two-byte length prefix, so a sqllen of 40
// needs 42 bytes. Unknown types get their described length, and at least 1 byte so that sqldata
// never points at an empty buffer.
size_t BufferSize(short type, short length) {
  switch (type) {
    case SQL_VARYING:
      return static_cast<size_t>(length) + sizeof(short);
    case SQL_TEXT:
      return static_cast<size_t>(length);
    case SQL_SHORT:
      return sizeof(short);
    case SQL_LONG:
      return sizeof(ISC_LONG);
    case SQL_INT64:
      return sizeof(ISC_INT64);
    case SQL_FLOAT:
      return sizeof(float);
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return sizeof(double);
    case SQL_TIMESTAMP:
      return sizeof(ISC_TIMESTAMP);
    case SQL_TYPE_DATE:
      return sizeof(ISC_DATE);
    case SQL_TYPE_TIME:
      return sizeof(ISC_TIME);
    case SQL_BOOLEAN:
      return sizeof(FB_BOOLEAN);
    case SQL_BLOB:
    case SQL_ARRAY:
      return sizeof(ISC_QUAD);
    default:
      return static_cast<size_t>(length > 0 ? length : 1);
  }
}

// memcpy rather than a pointer cast, because values in a copied row sit at arbitrary offsets and
// may be unaligned.
template <typename T>
T Load(const char* data) {
  T value;
  std::memcpy(&value, data, sizeof value);
  return value;
}

// A negative scale is the count of decimals: 12345 with scale -2 becomes FbDecimal{12345, 2},
// which is 123.45 exactly. Scale 0 or more keeps the integer: int for SHORT and LONG, qlonglong
// for INT64.
QVariant Scaled(std::int64_t value, short scale, QMetaType integerType) {
  if (scale < 0) return QVariant::fromValue(FbDecimal{value, -scale});
  if (integerType == QMetaType::fromType<int>()) return QVariant(static_cast<int>(value));
  return QVariant(static_cast<qlonglong>(value));
}

// Segments are appended until isc_segstr_eof. isc_segment (a segment longer than the buffer,
// split) is appended like any other piece. On a failure the blob is closed, ignoring that status,
// before the original failure is raised.
QByteArray ReadBlob(ISC_QUAD id, isc_db_handle* db, isc_tr_handle* tr) {
  FbStatus status;
  isc_blob_handle blob = 0;
  if (isc_open_blob2(status.Vector(), db, tr, &blob, &id, 0, nullptr) != 0) ThrowFailure(status);
  QByteArray bytes;
  char segment[32768];
  for (;;) {
    unsigned short got = 0;
    const ISC_STATUS rc = isc_get_segment(status.Vector(), &blob, &got, sizeof segment, segment);
    if (rc != 0 && rc != isc_segment) {
      if (rc == isc_segstr_eof) break;
      FbStatus ignored;
      isc_close_blob(ignored.Vector(), &blob);
      ThrowFailure(status);
    }
    bytes.append(segment, got);
  }
  if (isc_close_blob(status.Vector(), &blob) != 0) ThrowFailure(status);
  return bytes;
}

// The blob is created in the given transaction, so its id is valid only for a statement run there.
// It is written in segments of at most 32768 bytes: 70000 bytes go as 32768, 32768 and 4464. An
// empty value makes an empty blob. A failed write cancels the blob instead of closing it.
ISC_QUAD WriteBlob(const QByteArray& bytes, isc_db_handle* db, isc_tr_handle* tr) {
  FbStatus status;
  isc_blob_handle blob = 0;
  ISC_QUAD id{};
  if (isc_create_blob2(status.Vector(), db, tr, &blob, &id, 0, nullptr) != 0) ThrowFailure(status);
  constexpr qsizetype kSegment = 32768;
  for (qsizetype from = 0; from < bytes.size(); from += kSegment) {
    const auto size = static_cast<unsigned short>(std::min(kSegment, bytes.size() - from));
    if (isc_put_segment(status.Vector(), &blob, size, bytes.constData() + from) != 0) {
      FbStatus ignored;
      isc_cancel_blob(ignored.Vector(), &blob);
      ThrowFailure(status);
    }
  }
  if (isc_close_blob(status.Vector(), &blob) != 0) ThrowFailure(status);
  return id;
}

[[noreturn]] void OutOfRange(const QVariant& value) {
  throw FbFailure{
      QStringLiteral("Значение %1 не помещается в параметр запроса").arg(value.toString()), false};
}

// A text: a QString or the bytes of one.
bool IsText(const QVariant& value) {
  // A QByteArray counts as text too, so bytes get the same blank and number checks as a string.
  return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray;
}

[[noreturn]] void NotOfType(const QVariant& value, const char* what) {
  throw FbFailure{
      QStringLiteral("значение '%1' не является %2").arg(value.toString(), QString::fromUtf8(what)),
      false};
}

// A double, or a text that is not a plain decimal ("1e5"): a blank text is
// 0, as an empty field reads; any other text that is no number is refused,
// never taken as 0. The spellings of no number and of infinity that the
// text conversion reads ("NaN", "inf", "-Infinity") are no numbers either.
double NumberOf(const QVariant& value) {
  if (!IsText(value)) return value.toDouble();
  const QString text = value.toString().trimmed();
  if (text.isEmpty()) return 0;
  bool ok = false;
  const double number = text.toDouble(&ok);
  if (!ok || !std::isfinite(number)) NotOfType(value, "числом");
  return number;
}

// A value that is no date or time for a parameter of one: a blank text, as
// an invalid QDate, is no value; any other text is refused as no `what`.
void RefuseUnlessBlank(const QVariant& value, const char* what) {
  // Called only after a conversion gave an invalid date or time. A value that is not text, such as
  // an int, is not refused and ends as NULL.
  if (IsText(value) && !value.toString().trimmed().isEmpty()) NotOfType(value, what);
}

// A number for a parameter with `scale` decimals, as an integer of them.
std::int64_t ScaledNumber(const QVariant& value, int scale) {
  // A value that ExactDecimalOf accepts, or a bool as 0 or 1, is rescaled without floating point.
  // If Rescaled answers nothing, OutOfRange is raised.
  std::optional<FbDecimal> exact = ExactDecimalOf(value);
  if (!exact && value.typeId() == QMetaType::Bool) exact = FbDecimal{value.toBool() ? 1 : 0, 0};
  if (exact) {
    const std::optional<std::int64_t> scaled = exact->Rescaled(scale);
    if (!scaled) OutOfRange(value);
    return *scaled;
  }
  // On the floating path, 0.125 with scale 2 gives 12.5, which llround makes 13 (halves round away
  // from zero).
  const double number = NumberOf(value) * std::pow(10.0, scale);
  // 9.2e18 stays below the int64 limit of about 9.22e18, so llround never meets a value it cannot
  // hold.
  if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) OutOfRange(value);
  return std::llround(number);
}

// The text of a value as its bytes: a QByteArray as it is, anything else as
// QVariant writes it (an FbDecimal exactly).
QByteArray TextBytes(const QVariant& value) {
  if (value.typeId() == QMetaType::QByteArray) return value.toByteArray();
  return value.toString().toUtf8();
}

// `bytes` cut to at most `limit` bytes without splitting a UTF-8 character.
QByteArray Cut(QByteArray bytes, qsizetype limit) {
  // Walks back from the byte at `limit`, the first one cut off, past UTF-8 continuation bytes
  // (10xxxxxx). The cut then falls before a lead byte. For the bytes 61 D0 B6 62, limit 2 lands on
  // B6, so end becomes 1 and only 61 stays; limit 3 lands on 62 and keeps three bytes.
  if (bytes.size() <= limit) return bytes;
  qsizetype end = limit;
  while (end > 0 && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) --end;
  bytes.truncate(end);
  return bytes;
}

// A VARCHAR value as the engine lays it out: its length, then its bytes.
std::vector<char> Varying(const QByteArray& bytes) {
  // The length is written in host byte order. Callers cut the bytes first to the described length
  // or to kLongestText, so it fits a short.
  std::vector<char> varying(sizeof(short) + static_cast<size_t>(bytes.size()));
  const auto length = static_cast<short>(bytes.size());
  std::memcpy(varying.data(), &length, sizeof length);
  std::memcpy(varying.data() + sizeof length, bytes.constData(), static_cast<size_t>(bytes.size()));
  return varying;
}

}  // namespace

// Twenty entries are reserved up front so that a statement with no more columns or parameters is
// described in one call.
SqlDescriptor::SqlDescriptor() {
  Reserve(20);
}

bool SqlDescriptor::Reserve(int count) {
  // Answers true only when it replaced the area, which tells the caller to describe again. The old
  // area and its bindings are gone, so AllocateColumns or KeepParameterTypes must follow. At least
  // one entry is allocated, even for a count of 0.
  if (area_ && area_->sqln >= count) return false;
  const int n = std::max(count, 1);
  auto* raw = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(n)));
  if (raw == nullptr) throw std::bad_alloc();
  area_.reset(raw);
  area_->version = SQLDA_VERSION1;
  area_->sqln = static_cast<ISC_SHORT>(n);
  return true;
}

// sqldata and sqlind point into buffers_ and indicators_. Those vectors must not be resized until
// the next AllocateColumns, or the area would point at freed memory.
void SqlDescriptor::AllocateColumns() {
  const int n = Count();
  buffers_.assign(static_cast<size_t>(n), {});
  indicators_.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    XSQLVAR& v = area_->sqlvar[i];
    auto& buffer = buffers_[static_cast<size_t>(i)];
    buffer.assign(BufferSize(static_cast<short>(v.sqltype & ~1), v.sqllen), 0);
    v.sqldata = buffer.data();
    v.sqlind = &indicators_[static_cast<size_t>(i)];
    // Every column may be null (an outer join, an aggregate of no rows).
    v.sqltype = static_cast<ISC_SHORT>(v.sqltype | 1);
  }
  // Copy layout: each column takes a two-byte indicator followed by its buffer, back to back. An
  // INTEGER then a VARCHAR with sqllen 40 gives offsets 0 and 6, and 6 + 2 + 42 = 50 bytes per
  // row.
  columns_.clear();
  copyOffsets_.clear();
  size_t offset = 0;
  for (int i = 0; i < n; ++i) {
    const XSQLVAR& v = area_->sqlvar[i];
    columns_.push_back({static_cast<short>(v.sqltype & ~1), v.sqllen, v.sqlscale, v.sqlsubtype});
    copyOffsets_.push_back(offset);
    offset += sizeof(short) + buffers_[static_cast<size_t>(i)].size();
  }
}

QString SqlDescriptor::ColumnName(int column) const {
  const XSQLVAR& v = area_->sqlvar[column];
  // The alias wins, so a column selected "as total" is named by its alias.
  if (v.aliasname_length > 0) return QString::fromUtf8(v.aliasname, v.aliasname_length);
  return QString::fromUtf8(v.sqlname, v.sqlname_length);
}

QVariant SqlDescriptor::Read(int column, isc_db_handle* db, isc_tr_handle* tr) const {
  const XSQLVAR& v = area_->sqlvar[column];
  // Indicator -1 marks a null. AllocateColumns made every column nullable, so the indicator is
  // always bound.
  const bool null = v.sqlind != nullptr && *v.sqlind == -1;
  return Decode(columns_[static_cast<size_t>(column)], null, v.sqldata, db, tr);
}

// Writes the same layout as copyOffsets_ describes. A blob column stops the copy with false,
// because only its id is in the row.
bool SqlDescriptor::CopyRow(std::vector<char>& out) const {
  out.clear();
  for (size_t i = 0; i < columns_.size(); ++i) {
    if (columns_[i].Type == SQL_BLOB) return false;
    const short indicator = indicators_[i];
    out.insert(out.end(), reinterpret_cast<const char*>(&indicator),
               reinterpret_cast<const char*>(&indicator) + sizeof indicator);
    out.insert(out.end(), buffers_[i].begin(), buffers_[i].end());
  }
  return true;
}

QVariant SqlDescriptor::ReadCopy(int column, const std::vector<char>& row) const {
  const auto c = static_cast<size_t>(column);
  const Described& d = columns_[c];
  const size_t at = copyOffsets_[c];
  // A blob, or a copy too short to hold this column, reads as an invalid QVariant. A copy is
  // decoded with no database or transaction, since it holds no blob.
  if (d.Type == SQL_BLOB || at + sizeof(short) + BufferSize(d.Type, d.Length) > row.size())
    return {};
  short indicator = 0;
  std::memcpy(&indicator, row.data() + at, sizeof indicator);
  return Decode(d, indicator == -1, row.data() + at + sizeof indicator, nullptr, nullptr);
}

// The last offset plus its indicator and buffer gives the whole row size. 0 stands both for a row
// with a blob and for no columns.
size_t SqlDescriptor::CopiedRowSize() const {
  for (const Described& d : columns_)
    if (d.Type == SQL_BLOB) return 0;
  return columns_.empty() ? 0 : copyOffsets_.back() + sizeof(short) + buffers_.back().size();
}

// There is no blob check here: callers ask CopiedRowSize first and use this only when it is not 0.
void SqlDescriptor::CopyRowInto(char* out) const {
  for (size_t i = 0; i < columns_.size(); ++i) {
    char* at = out + copyOffsets_[i];
    std::memcpy(at, &indicators_[i], sizeof(short));
    std::memcpy(at + sizeof(short), buffers_[i].data(), buffers_[i].size());
  }
}

const char* SqlDescriptor::CopiedData(int column, const char* row) const {
  const char* at = row + copyOffsets_[static_cast<size_t>(column)];
  // A null answers nullptr, so each Copied* reader answers nothing for it.
  return Load<short>(at) == -1 ? nullptr : at + sizeof(short);
}

std::optional<std::string_view> SqlDescriptor::CopiedText(int column, const char* row) const {
  const Described& d = columns_[static_cast<size_t>(column)];
  const char* data = CopiedData(column, row);
  if (data == nullptr) return std::nullopt;
  if (d.Type == SQL_VARYING)
    return std::string_view(data + sizeof(short), static_cast<size_t>(Load<short>(data)));
  if (d.Type == SQL_TEXT) return std::string_view(data, static_cast<size_t>(d.Length));
  return std::nullopt;
}

std::optional<FbDecimal> SqlDescriptor::CopiedNumber(int column, const char* row) const {
  const Described& d = columns_[static_cast<size_t>(column)];
  const char* data = CopiedData(column, row);
  if (data == nullptr) return std::nullopt;
  // The FbDecimal holds the raw integer and its count of decimals: a stored 12345 with scale -2
  // gives {12345, 2}, and a plain integer gives scale 0.
  const int scale = -d.Scale;
  switch (d.Type) {
    case SQL_SHORT:
      return FbDecimal{Load<short>(data), scale};
    case SQL_LONG:
      return FbDecimal{Load<ISC_LONG>(data), scale};
    case SQL_INT64:
      return FbDecimal{Load<ISC_INT64>(data), scale};
    default:
      return std::nullopt;
  }
}

std::optional<QDate> SqlDescriptor::CopiedDate(int column, const char* row) const {
  const Described& d = columns_[static_cast<size_t>(column)];
  const char* data = CopiedData(column, row);
  if (data == nullptr) return std::nullopt;
  if (d.Type == SQL_TYPE_DATE) return DateOf(Load<ISC_DATE>(data));
  // A timestamp's time of day is dropped.
  if (d.Type == SQL_TIMESTAMP) return DateOf(Load<ISC_TIMESTAMP>(data).timestamp_date);
  return std::nullopt;
}

QVariant SqlDescriptor::Decode(const Described& d, bool null, const char* data, isc_db_handle* db,
                               isc_tr_handle* tr) {
  const short type = d.Type;
  if (null) return QVariant(NullTypeOf(type, d.Scale));
  switch (type) {
    case SQL_TEXT:
      // A CHAR column keeps its trailing padding in the string.
      return QString::fromUtf8(data, d.Length);
    case SQL_VARYING:
      return QString::fromUtf8(data + sizeof(short), Load<short>(data));
    case SQL_SHORT:
      return Scaled(Load<short>(data), d.Scale, QMetaType::fromType<int>());
    case SQL_LONG:
      return Scaled(Load<ISC_LONG>(data), d.Scale, QMetaType::fromType<int>());
    case SQL_INT64:
      return Scaled(Load<ISC_INT64>(data), d.Scale, QMetaType::fromType<qlonglong>());
    case SQL_FLOAT:
      return QVariant(static_cast<double>(Load<float>(data)));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
      return QVariant(Load<double>(data));
    case SQL_TIMESTAMP: {
      const auto stamp = Load<ISC_TIMESTAMP>(data);
      return QDateTime(DateOf(stamp.timestamp_date), TimeOf(stamp.timestamp_time));
    }
    case SQL_TYPE_DATE:
      return DateOf(Load<ISC_DATE>(data));
    case SQL_TYPE_TIME:
      return TimeOf(Load<ISC_TIME>(data));
    case SQL_BOOLEAN:
      return QVariant(Load<FB_BOOLEAN>(data) != 0);
    case SQL_BLOB:
      return ReadBlob(Load<ISC_QUAD>(data), db, tr);
    default:
      return {};
  }
}

// Each described type is kept in described_, so that a later NULL can restore it after a value of
// another type replaced it in the area. Every parameter starts NULL (indicator -1).
void SqlDescriptor::KeepParameterTypes() {
  const int n = Count();
  described_.assign(static_cast<size_t>(n), {});
  buffers_.assign(static_cast<size_t>(n), {});
  indicators_.assign(static_cast<size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    XSQLVAR& v = area_->sqlvar[i];
    described_[static_cast<size_t>(i)] = {static_cast<short>(v.sqltype & ~1), v.sqllen, v.sqlscale,
                                          v.sqlsubtype};
    SetParameter(i, static_cast<short>(v.sqltype & ~1), v.sqlscale, nullptr, 0);
  }
}

// Copies the value into the parameter's own buffer and points the area at it, so the caller's
// value may end before the run. The type sent may differ from the described one, such as INT64 for
// a SMALLINT; the engine converts it.
void SqlDescriptor::SetParameter(int parameter, short type, short scale, const void* data,
                                 size_t size) {
  const auto p = static_cast<size_t>(parameter);
  XSQLVAR& v = area_->sqlvar[parameter];
  auto& buffer = buffers_[p];
  if (data == nullptr) {
    // NULL: the described type stays, with room for it.
    const Described& d = described_[p];
    buffer.assign(BufferSize(d.Type, d.Length), 0);
    v.sqltype = static_cast<ISC_SHORT>(d.Type | 1);
    v.sqllen = d.Length;
    v.sqlscale = d.Scale;
    v.sqlsubtype = d.SubType;
    indicators_[p] = -1;
  } else {
    buffer.assign(static_cast<const char*>(data), static_cast<const char*>(data) + size);
    v.sqltype = static_cast<ISC_SHORT>(type | 1);
    v.sqlscale = scale;
    v.sqlsubtype = described_[p].SubType;
    // For a VARCHAR, sqllen counts the text bytes without the prefix: a 5-byte text stored in 7
    // bytes gets sqllen 5.
    v.sqllen = static_cast<ISC_SHORT>(type == SQL_VARYING ? size - sizeof(short) : size);
    indicators_[p] = 0;
  }
  v.sqldata = buffer.data();
  v.sqlind = &indicators_[p];
}

void SqlDescriptor::Bind(int parameter, const QVariant& value, isc_db_handle* db,
                         isc_tr_handle* tr) {
  const Described d = described_[static_cast<size_t>(parameter)];
  if (!value.isValid() || value.isNull()) {
    SetParameter(parameter, d.Type, d.Scale, nullptr, 0);
    return;
  }
  switch (d.Type) {
    case SQL_TEXT:
    case SQL_VARYING: {
      // Text is cut to the described byte length instead of raising, and always goes as VARCHAR,
      // even for a CHAR parameter. An empty string stays a zero-length text, not NULL.
      const QByteArray bytes = Cut(TextBytes(value), d.Length);
      const std::vector<char> varying = Varying(bytes);
      SetParameter(parameter, SQL_VARYING, 0, varying.data(), varying.size());
      return;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64: {
      // Every integer travels as a 64-bit one: the engine checks the range
      // of the parameter instead of the value wrapping silently.
      const ISC_INT64 number = ScaledNumber(value, -d.Scale);
      SetParameter(parameter, SQL_INT64, d.Scale, &number, sizeof number);
      return;
    }
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
      // A blank text is sent as 0 rather than NULL; a text that is no number raises.
      const double number = NumberOf(value);
      SetParameter(parameter, SQL_DOUBLE, 0, &number, sizeof number);
      return;
    }
    case SQL_TIMESTAMP: {
      // A QDate alone is taken as midnight of that day.
      const QDateTime stamp = value.typeId() == QMetaType::QDate
                                  ? QDateTime(value.toDate(), QTime(0, 0))
                                  : value.toDateTime();
      if (!stamp.isValid()) {
        RefuseUnlessBlank(value, "датой");
        break;
      }
      const ISC_TIMESTAMP engine{EngineDate(stamp.date()), EngineTime(stamp.time())};
      SetParameter(parameter, SQL_TIMESTAMP, 0, &engine, sizeof engine);
      return;
    }
    case SQL_TYPE_DATE: {
      const QDate date = value.toDate();
      if (!date.isValid()) {
        RefuseUnlessBlank(value, "датой");
        break;
      }
      const ISC_DATE engine = EngineDate(date);
      SetParameter(parameter, SQL_TYPE_DATE, 0, &engine, sizeof engine);
      return;
    }
    case SQL_TYPE_TIME: {
      const QTime time = value.toTime();
      if (!time.isValid()) {
        RefuseUnlessBlank(value, "временем");
        break;
      }
      const ISC_TIME engine = EngineTime(time);
      SetParameter(parameter, SQL_TYPE_TIME, 0, &engine, sizeof engine);
      return;
    }
    case SQL_BOOLEAN: {
      // QVariant's toBool makes an empty text, "0" and "false" false; any other text is true.
      const FB_BOOLEAN flag = value.toBool() ? FB_TRUE : FB_FALSE;
      SetParameter(parameter, SQL_BOOLEAN, 0, &flag, sizeof flag);
      return;
    }
    case SQL_BLOB: {
      // The blob is written while binding, before the run, in the transaction passed to Bind.
      const ISC_QUAD id = WriteBlob(TextBytes(value), db, tr);
      SetParameter(parameter, SQL_BLOB, 0, &id, sizeof id);
      return;
    }
    case SQL_NULL: {
      // "? is null": only whether a value is there counts.
      const char nothing = 0;
      SetParameter(parameter, SQL_NULL, 0, &nothing, 1);
      // SetParameter stored one byte, but sqllen is set back to 0 for this marker type.
      area_->sqlvar[parameter].sqllen = 0;
      return;
    }
    default: {
      // Anything else reaches the engine as text, which it converts.
      const std::vector<char> varying = Varying(Cut(TextBytes(value), kLongestText));
      SetParameter(parameter, SQL_VARYING, 0, varying.data(), varying.size());
      // SetParameter copied the described subtype; it is set to 0 here so the text goes as plain
      // text.
      area_->sqlvar[parameter].sqlsubtype = 0;
      return;
    }
  }
  // A date or time that is not one (an invalid QDate, a blank text) is no
  // value.
  SetParameter(parameter, d.Type, d.Scale, nullptr, 0);
}

}  // namespace kelmo
