// The check procedure's rows kept in a temporary file.
#include "reception/checks/check_row_spool.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <cstring>

#include "firebird/database_error.h"
#include "firebird/fb_decimal.h"
#include "firebird/fb_query.h"

namespace kelmo {
namespace {

// How a value is written: a tag, then the value unless it is null.
enum Tag : quint8 {
  // A tag's numeric value is what goes into the file, so this order must stay the same between
  // writing a spool and reading it.
  kNull,
  kInt,
  kLongLong,
  kDouble,
  kString,
  kDate,
  kDateTime,
  kTime,
  kBytes,
  kDecimal,
  kOther
};

Tag TagOf(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
      return kInt;
    case QMetaType::LongLong:
      return kLongLong;
    case QMetaType::Double:
      return kDouble;
    case QMetaType::QString:
      return kString;
    case QMetaType::QDate:
      return kDate;
    case QMetaType::QDateTime:
      return kDateTime;
    case QMetaType::QTime:
      return kTime;
    case QMetaType::QByteArray:
      return kBytes;
    default:
      // FbDecimal's type id is registered at run time rather than being a constant, so it is
      // compared here instead of as a case label.
      return v.typeId() == QMetaType::fromType<FbDecimal>().id() ? kDecimal : kOther;
  }
}

DatabaseError WriteFailure() {
  return DatabaseError(QStringLiteral("Не удалось записать строки проверки во временный файл"));
}

DatabaseError ReadFailure() {
  return DatabaseError(QStringLiteral("Не удалось прочитать строки проверки из временного файла"));
}

void WriteValue(QDataStream& out, const QVariant& v) {
  const Tag tag = TagOf(v);
  // An invalid value is written as a null with UnknownType and reads back as an invalid QVariant.
  if (!v.isValid()) {
    out << quint8(kNull) << qint32(QMetaType::UnknownType);
    return;
  }
  // A null of a known type keeps its type id, so the reader restores a typed null. A null of any
  // other type falls to the generic QVariant streaming below.
  if (v.isNull() && tag != kOther) {
    out << quint8(kNull) << qint32(v.typeId());
    return;
  }
  out << quint8(tag);
  switch (tag) {
    case kInt:
      out << qint32(v.toInt());
      break;
    case kLongLong:
      out << qint64(v.toLongLong());
      break;
    case kDouble:
      out << v.toDouble();
      break;
    case kString:
      // Streamed as a QByteArray: a 32-bit big-endian length, then the UTF-8 bytes. RowReader's
      // kString case reads this same layout.
      out << v.toString().toUtf8();
      break;
    case kDate:
      out << qint64(v.toDate().toJulianDay());
      break;
    case kDateTime: {
      const QDateTime t = v.toDateTime();
      // A date-time is stored as its Julian day plus milliseconds since midnight.
      out << qint64(t.date().toJulianDay()) << qint32(t.time().msecsSinceStartOfDay());
      break;
    }
    case kTime:
      out << qint32(v.toTime().msecsSinceStartOfDay());
      break;
    case kBytes:
      out << v.toByteArray();
      break;
    case kDecimal: {
      // An amount keeps its integer and its decimals: never a double.
      const FbDecimal d = v.value<FbDecimal>();
      out << qint64(d.Value) << qint32(d.Scale);
      break;
    }
    default:
      out << v;
      break;
  }
}

// A kept row's values read straight from its bytes, in the stream's format
// (big-endian, as QDataStream writes them), without a stream device between:
// a walk reads some 150 values a row and three walks read every row.
class RowReader {
 public:
  // Only pointers into `row` are held, so the byte array must outlive the reader, as it does in
  // Walk::Read.
  explicit RowReader(const QByteArray& row) : at_(row.constData()), end_(at_ + row.size()) {}

  // Each value is read as a tag, then a payload in exactly the layout WriteValue used for that
  // tag.
  QVariant Value() {
    switch (U8()) {
      case kNull: {
        const qint32 type = I32();
        return type == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(type));
      }
      case kInt:
        return QVariant(int(I32()));
      case kLongLong:
        return QVariant(qlonglong(I64()));
      case kDouble: {
        // QDataStream writes a double as 8 big-endian bytes of its IEEE bit pattern, so the bits
        // are copied back unchanged.
        const quint64 bits = U64();
        double v = 0;
        static_assert(sizeof v == sizeof bits);
        std::memcpy(&v, &bits, sizeof v);
        return QVariant(v);
      }
      case kString: {
        const quint32 size = U32();
        // Null and empty texts come back as the stream gives them.
        if (size == 0xFFFFFFFFu || size == 0) return StreamedText(size);
        const char* text = Take(size);
        return QVariant(QString::fromUtf8(text, static_cast<qsizetype>(size)));
      }
      case kDate:
        return QVariant(QDate::fromJulianDay(I64()));
      case kDateTime: {
        const qint64 day = I64();
        const qint32 ms = I32();
        return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms)));
      }
      case kTime:
        return QVariant(QTime::fromMSecsSinceStartOfDay(I32()));
      case kDecimal: {
        const qint64 value = I64();
        const qint32 scale = I32();
        // A scale outside 0 to 18 is taken as a damaged row.
        if (scale < 0 || scale > 18) throw ReadFailure();
        return QVariant::fromValue(FbDecimal{value, scale});
      }
      case kBytes:
        return Streamed([](QDataStream& in) {
          QByteArray v;
          in >> v;
          return QVariant(v);
        });
      case kOther:
        return Streamed([](QDataStream& in) {
          QVariant v;
          in >> v;
          return v;
        });
      default:
        throw ReadFailure();
    }
  }

 private:
  const char* Take(std::size_t n) {
    // Every read goes through this bounds check, so a truncated row raises ReadFailure instead of
    // reading past its end.
    if (static_cast<std::size_t>(end_ - at_) < n) throw ReadFailure();
    const char* from = at_;
    at_ += n;
    return from;
  }
  quint8 U8() { return static_cast<quint8>(*Take(1)); }
  quint32 U32() {
    const auto* b = reinterpret_cast<const unsigned char*>(Take(4));
    // Bytes assemble most significant first: 00 00 01 02 gives 258.
    return quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
  }
  quint64 U64() {
    const quint64 high = U32();
    return high << 32 | U32();
  }
  qint32 I32() { return static_cast<qint32>(U32()); }
  qint64 I64() { return static_cast<qint64>(U64()); }
  // Bytes and values of other types as the stream writes them, read by the
  // stream itself from here on.
  template <typename Read>
  QVariant Streamed(Read read) {
    // fromRawData wraps the remaining bytes without copying. The cursor then moves by as many
    // bytes as the stream consumed.
    const QByteArray rest = QByteArray::fromRawData(at_, end_ - at_);
    QDataStream in(rest);
    const QVariant v = read(in);
    if (in.status() != QDataStream::Ok) throw ReadFailure();
    at_ += in.device()->pos();
    return v;
  }
  // A null (size 0xFFFFFFFF) or empty text exactly as the stream reads it.
  static QVariant StreamedText(quint32 size) {
    const auto streamed = [](const QByteArray& written) {
      QByteArray bytes;
      {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << written;
      }
      QDataStream in(bytes);
      QByteArray v;
      in >> v;
      return QVariant(QString::fromUtf8(v));
    };
    // Both values are made once, on first use, by a write-then-read round trip through
    // QDataStream. The two special sizes therefore match what a stream read would give.
    static const QVariant null = streamed(QByteArray());
    static const QVariant empty = streamed(QByteArray(""));
    return size == 0 ? empty : null;
  }

  const char* at_;
  const char* end_;
};

}  // namespace

CheckRowSpool::CheckRowSpool(const FbQuery& query)
    : file_(std::make_unique<QTemporaryFile>(
          QDir::temp().filePath(QStringLiteral("kelmo-check-rows-XXXXXX")))) {
  // Names are upper-cased, so a row's Proc map is keyed by upper-case column names.
  for (const QString& name : query.FieldNames()) columns_.append(name.toUpper());
  if (!file_->open()) throw WriteFailure();
}

void CheckRowSpool::Append(const FbQuery& query) {
  QByteArray row;
  {
    QDataStream out(&row, QIODevice::WriteOnly);
    // Each row is first serialised into its own byte array and then written as one length-prefixed
    // block, so a walk reads a whole row with one `in >> row`.
    for (int i = 0; i < columns_.size(); ++i) WriteValue(out, query.Value(query.RecNo(), i));
  }
  QDataStream out(file_.get());
  out << row;
  if (out.status() != QDataStream::Ok) throw WriteFailure();
  ++count_;
}

CheckRowSpool::Walk::Walk(const CheckRowSpool& spool) : spool_(spool) {
  // The writer's buffer reaches the file before another handle reads it.
  if (!spool_.file_->flush()) throw WriteFailure();
  file_.setFileName(spool_.file_->fileName());
  if (!file_.open(QIODevice::ReadOnly)) throw ReadFailure();
  Read();
}

void CheckRowSpool::Walk::Next() {
  // Next at the end does nothing, and current_ stays the empty row.
  if (Eof()) return;
  ++row_;
  Read();
}

void CheckRowSpool::Walk::Read() {
  // The row is reset first, so past the end current_ is an empty CheckRow rather than the last row
  // read.
  current_ = CheckRow();
  if (Eof()) return;
  QDataStream in(&file_);
  QByteArray row;
  in >> row;
  if (in.status() != QDataStream::Ok) throw ReadFailure();
  RowReader values(row);
  current_.Proc.reserve(spool_.columns_.size());
  // Values are taken in column order, the same order Append wrote them.
  for (const QString& column : spool_.columns_) current_.Proc.insert(column, values.Value());
}

}  // namespace kelmo
