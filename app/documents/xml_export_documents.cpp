// The export documents streamed to their files, and the value rules of the
// export's elements.
#include "xml_export_documents.h"

#include <libxml/encoding.h>
#include <libxml/xmlsave.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "domain/common.h"
#include "domain/own_file.h"

namespace kelmo {
namespace {

const xmlChar* Name(const char* name) {
  return reinterpret_cast<const xmlChar*>(name);
}

}  // namespace

XmlElement NewXmlElement(const char* name) {
  xmlNode* node = xmlNewNode(nullptr, Name(name));
  if (node == nullptr) throw std::bad_alloc();
  return XmlElement(node);
}

xmlNode* AppendXmlElement(xmlNode* parent, const char* name, const QString& text, bool always) {
  if (!always && text.isEmpty()) return nullptr;
  const QByteArray utf8 = text.toUtf8();
  // A text child is escaped when written: "&" and "<" of a value stay text.
  xmlNode* node = xmlNewTextChild(parent, nullptr, Name(name),
                                  text.isEmpty() ? nullptr : Name(utf8.constData()));
  if (node == nullptr) throw std::bad_alloc();
  return node;
}

xmlNode* AppendXmlElementTs(xmlNode* parent, const char* name, const QString& text,
                            const QString& ts) {
  xmlNode* node = AppendAlways(parent, name, text);
  if (xmlNewProp(node, Name("TS"), Name(ts.toUtf8().constData())) == nullptr)
    throw std::bad_alloc();
  return node;
}

void SetXmlText(xmlNode* element, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // xmlNodeSetContent would read "&" as the start of an entity.
  xmlNodeSetContent(element, nullptr);
  if (!text.isEmpty()) xmlNodeAddContentLen(element, Name(utf8.constData()), utf8.size());
}

QString XmlDateText(const QVariant& value) {
  if (value.isNull()) return {};
  QDate date;
  if (value.typeId() == QMetaType::QDateTime) {
    date = value.toDateTime().date();
  } else if (value.typeId() == QMetaType::QDate) {
    date = value.toDate();
  } else {
    const QString text = TrimText(value.toString());
    if (text.isEmpty()) return {};
    date = QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid()) date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
      throw XmlExportError(QStringLiteral("'") + text + QStringLiteral("' is not a valid date"));
  }
  if (!date.isValid()) return {};
  return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString XmlDateTimeText(const QVariant& value) {
  const QString date = XmlDateText(value);
  return date.isEmpty() ? date : date + QStringLiteral(" 00:00:00");
}

QString CapitalizeName(const QString& text) {
  const QString trimmed = TrimText(text);
  if (trimmed.isEmpty() || trimmed.contains(QLatin1Char('_'))) return trimmed;
  const auto separator = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('-'); };
  if (separator(trimmed.back())) return trimmed;
  QString result;
  result.reserve(trimmed.size());
  // Each part runs to its separator, included; its first character is upper
  // case, the rest lower case (a lone blank stays a blank).
  bool first = true;
  for (const QChar c : trimmed) {
    result += first ? c.toUpper() : c.toLower();
    first = separator(c);
  }
  return result;
}

QString ColumnText(const QVariant& value) {
  if (value.isNull()) return {};
  if (value.typeId() == QMetaType::QDateTime)
    return value.toDateTime().date().toString(QStringLiteral("dd.MM.yyyy"));
  return value.toString();
}

ExportDocument::ExportDocument(const QString& path, const char* root)
    : path_(path), partPath_(path + QStringLiteral(".part")), root_(root) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  doc_ = xmlNewDoc(Name("1.0"));
  xmlCharEncodingHandler* cp1251 = xmlFindCharEncodingHandler("windows-1251");
  if (doc_ == nullptr || cp1251 == nullptr)
    Fail(QStringLiteral("нет перекодировки в windows-1251"));
  // The folder is below the registry folder, the institution's: a link or
  // a file lying under the temporary name is replaced, never written
  // through or into, and a special file refused.
  try {
    handle_ = CreateScratchFile(partPath_);
  } catch (const OwnFileError& e) {
    Fail(QStringLiteral("файл не создан: ") + partPath_ + QStringLiteral(": ") + e.Cause());
  }
  // The file is written through Qt, not opened by name by the parser, which
  // would read a "%" or a "?" of the path as a URI's.
  if (!file_.open(handle_.Get(), QIODevice::WriteOnly))
    Fail(QStringLiteral("файл не создан: ") + file_.errorString());
  out_ = xmlOutputBufferCreateIO(
      [](void* file, const char* bytes, int size) -> int {
        return static_cast<QFile*>(file)->write(bytes, size) == size ? size : -1;
      },
      nullptr, &file_, cp1251);
  if (out_ == nullptr) Fail(QStringLiteral("файл не создан"));
  xmlOutputBufferWriteString(out_, "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<");
  xmlOutputBufferWriteString(out_, root_.constData());
  xmlOutputBufferWriteString(out_, ">\n");
}

ExportDocument::~ExportDocument() {
  if (out_ != nullptr) {
    xmlOutputBufferClose(out_);
    file_.close();
    RemoveTemporary();
  }
  if (doc_ != nullptr) xmlFreeDoc(doc_);
}

QString ExportDocument::WriteFailure() const {
  if (file_.error() != QFileDevice::NoError) return file_.errorString();
  return QStringLiteral("ошибка вывода XML (код %1)").arg(out_ != nullptr ? out_->error : 0);
}

void ExportDocument::Fail(const QString& what) {
  // A failure while the document is made leaves nothing behind: the
  // destructor does not run for a constructor that throws.
  if (out_ != nullptr) xmlOutputBufferClose(out_);
  out_ = nullptr;
  if (file_.isOpen()) file_.close();
  RemoveTemporary();
  if (doc_ != nullptr) xmlFreeDoc(doc_);
  doc_ = nullptr;
  throw XmlExportError(QStringLiteral("Не удалось записать файл ") + path_ + QStringLiteral(": ") +
                       what);
}

void ExportDocument::Write(XmlElement element) {
  xmlNodeDumpOutput(out_, doc_, element.get(), 0, 0, "windows-1251");
  xmlOutputBufferWriteString(out_, "\n");
  if (out_->error != 0) Fail(QStringLiteral("ошибка записи: ") + WriteFailure());
}

void ExportDocument::Close() {
  xmlOutputBufferWriteString(out_, "</");
  xmlOutputBufferWriteString(out_, root_.constData());
  xmlOutputBufferWriteString(out_, ">\n");
  const int written = xmlOutputBufferClose(out_);
  out_ = nullptr;
  const bool flushed = file_.flush();
  const QString failure = WriteFailure();
  file_.close();
  if (written < 0 || !flushed || file_.error() != QFileDevice::NoError)
    Fail(QStringLiteral("ошибка записи: ") + failure);
  // The name is replaced, whatever lies there: never written through.
  try {
    RenameOver(partPath_, path_);
  } catch (const OwnFileError& e) {
    Fail(QStringLiteral("файл не переименован: ") + e.Cause());
  }
  handle_.Reset();
}

void ExportDocument::RemoveTemporary() {
  // Only the document's own file: what lay there before is not removed.
  try {
    if (handle_ && IdentityAt(partPath_) == IdentityOf(handle_.Get())) QFile::remove(partPath_);
  } catch (const OwnFileError&) {
  }
  handle_.Reset();
}

}  // namespace kelmo
