// The check procedure's rows kept in a temporary file.
#include "check_row_spool.h"

#include <QDataStream>
#include <QDate>
#include <QDateTime>
#include <QDir>

#include "firebird/database_error.h"
#include "firebird/fb_decimal.h"
#include "firebird/fb_query.h"

namespace kelmo {
namespace {

// How a value is written: a tag, then the value unless it is null.
enum Tag : quint8 {
  // These values are the tag bytes in the file, so WriteValue and ReadValue must use the same
  // enum.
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
      // FbDecimal's type id is known only at run time, so it cannot be a case label and is checked
      // here.
      return v.typeId() == QMetaType::fromType<FbDecimal>().id() ? kDecimal : kOther;
  }
}

DatabaseError WriteFailure() {
  return DatabaseError(QStringLiteral("Не удалось записать строки проверки во временный файл"));
}

DatabaseError ReadFailure() {
  return DatabaseError(QStringLiteral("Не удалось прочитать строки проверки из временного файла"));
}

// An invalid QVariant is written as null with UnknownType and reads back invalid. A typed null
// keeps its type id and reads back as a null of that type. Nulls of other types go through
// QVariant's own streaming.
void WriteValue(QDataStream& out, const QVariant& v) {
  const Tag tag = TagOf(v);
  if (!v.isValid()) {
    out << quint8(kNull) << qint32(QMetaType::UnknownType);
    return;
  }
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
      out << v.toString().toUtf8();
      break;
    case kDate:
      // A date is stored as its Julian day. A date-time is stored as that day plus the
      // milliseconds of the day, and is rebuilt from those two numbers alone.
      out << qint64(v.toDate().toJulianDay());
      break;
    case kDateTime: {
      const QDateTime t = v.toDateTime();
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
      // The amount's integer value and its scale are written as integers, so it reads back
      // exactly.
      out << qint64(d.Value) << qint32(d.Scale);
      break;
    }
    default:
      out << v;
      break;
  }
}

QVariant ReadValue(QDataStream& in) {
  quint8 tag = kNull;
  in >> tag;
  switch (tag) {
    case kNull: {
      qint32 type = 0;
      in >> type;
      // UnknownType gives an invalid QVariant; any other id gives a null QVariant of that type.
      return type == QMetaType::UnknownType ? QVariant() : QVariant(QMetaType(type));
    }
    case kInt: {
      qint32 v = 0;
      in >> v;
      return QVariant(int(v));
    }
    case kLongLong: {
      qint64 v = 0;
      in >> v;
      return QVariant(qlonglong(v));
    }
    case kDouble: {
      double v = 0;
      in >> v;
      return QVariant(v);
    }
    case kString: {
      QByteArray v;
      in >> v;
      return QVariant(QString::fromUtf8(v));
    }
    case kDate: {
      qint64 day = 0;
      in >> day;
      return QVariant(QDate::fromJulianDay(day));
    }
    case kDateTime: {
      qint64 day = 0;
      qint32 ms = 0;
      in >> day >> ms;
      return QVariant(QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(ms)));
    }
    case kTime: {
      qint32 ms = 0;
      in >> ms;
      return QVariant(QTime::fromMSecsSinceStartOfDay(ms));
    }
    case kBytes: {
      QByteArray v;
      in >> v;
      return QVariant(v);
    }
    case kDecimal: {
      qint64 value = 0;
      qint32 scale = 0;
      in >> value >> scale;
      // A scale outside 0 to 18 is refused as a read failure.
      if (scale < 0 || scale > 18) throw ReadFailure();
      return QVariant::fromValue(FbDecimal{value, scale});
    }
    case kOther: {
      QVariant v;
      in >> v;
      return v;
    }
    default:
      // A tag byte outside the enum means the row cannot be decoded.
      throw ReadFailure();
  }
}

}  // namespace

// The column names are uppercased and later serve as the keys of each read row's values. The
// XXXXXX in the template is replaced to give a fresh file in the system temp folder, and failing
// to open it is a write failure.
CheckRowSpool::CheckRowSpool(const FbQuery& query)
    : file_(std::make_unique<QTemporaryFile>(
          QDir::temp().filePath(QStringLiteral("kelmo-check-rows-XXXXXX")))) {
  for (const QString& name : query.FieldNames()) columns_.append(name.toUpper());
  if (!file_->open()) throw WriteFailure();
}

void CheckRowSpool::Append(const FbQuery& query) {
  QByteArray row;
  {
    QDataStream out(&row, QIODevice::WriteOnly);
    // The row at the query's current record is encoded column by column into its own byte array
    // first.
    for (int i = 0; i < columns_.size(); ++i) WriteValue(out, query.Value(query.RecNo(), i));
  }
  QDataStream out(file_.get());
  // Each row is written as one length-prefixed byte array, so a reader takes a whole row before
  // decoding its values.
  out << row;
  if (out.status() != QDataStream::Ok) throw WriteFailure();
  ++count_;
}

// The first row is read at once, so `current_` is ready after construction.
CheckRowSpool::Walk::Walk(const CheckRowSpool& spool) : spool_(spool) {
  // The writer's buffer reaches the file before another handle reads it.
  if (!spool_.file_->flush()) throw WriteFailure();
  file_.setFileName(spool_.file_->fileName());
  if (!file_.open(QIODevice::ReadOnly)) throw ReadFailure();
  Read();
}

void CheckRowSpool::Walk::Next() {
  // At the end Next does nothing and leaves the empty current row.
  if (Eof()) return;
  ++row_;
  Read();
}

void CheckRowSpool::Walk::Read() {
  // The current row is cleared first, so at the end it stays empty.
  current_ = CheckRow();
  if (Eof()) return;
  QDataStream in(&file_);
  QByteArray row;
  in >> row;
  QDataStream values(row);
  current_.Proc.reserve(spool_.columns_.size());
  for (const QString& column : spool_.columns_) current_.Proc.insert(column, ReadValue(values));
  // The stream status is checked only after all values are read; a short or broken row raises
  // ReadFailure.
  if (in.status() != QDataStream::Ok || values.status() != QDataStream::Ok) throw ReadFailure();
}

}  // namespace kelmo
