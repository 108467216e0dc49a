// Case errors, the run log and the version banner (see case_errors.h).
#include "case_errors.h"

#include "act_file.h"
#include "own_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTemporaryFile>
#include <algorithm>

namespace kelmo {

namespace {

const QString kRule = QString(52, '-');

// The files are copied this much at a time.
constexpr qint64 kPart = 1 << 20;

// The next part of `in`, up to and with the line break after kPart bytes
// (a line break never falls inside a UTF-8 sequence); empty at the end.
QByteArray NextPart(QFile& in) {
  QByteArray part = in.read(kPart);
  if (!part.isEmpty() && !part.endsWith('\n')) part += in.readLine();
  return part;
}

// Whether the file is UTF-8 throughout and whether it ends its lines with
// CR LF (any CR LF in it), read a part at a time.
struct TextForm {
  bool Utf8 = true;
  bool CrLf = false;
  bool EndsWithLineBreak = false;
};

TextForm ReadTextForm(QFile& in) {
  TextForm form;
  char last = 0;
  for (QByteArray part = NextPart(in); !part.isEmpty(); part = NextPart(in)) {
    if (form.Utf8) {
      QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
      (void)utf8.decode(part).operator QString();
      form.Utf8 = !utf8.hasError();
    }
    form.CrLf = form.CrLf || (last == '\r' && part.startsWith('\n')) || part.contains("\r\n");
    last = part.back();
  }
  form.EndsWithLineBreak = last == '\n';
  return form;
}

QString ProgramPart(const QString& version) {
  const int slash = version.indexOf('/');
  return slash < 0 ? QString() : version.left(slash);
}

QString DatabasePart(const QString& version) {
  const int slash = version.indexOf('/');
  return slash < 0 ? version : version.mid(slash + 1);
}

}  // namespace

void AddCaseError(QList<rMEK>& errors, const QString& prefix, const QString& text, int basisCode,
                  int caseId, QString& result, int kind) {
  rMEK e;
  e.CaseId = caseId;
  e.BasisCode = static_cast<std::int16_t>(basisCode);
  e.Text = text;
  e.Kind = static_cast<std::uint8_t>(kind);
  errors.append(e);
  result = prefix + text;
}

RunLog::RunLog() = default;
RunLog::~RunLog() = default;
RunLog::RunLog(RunLog&&) noexcept = default;
RunLog& RunLog::operator=(RunLog&&) noexcept = default;

void RunLog::AddLine(const QString& text, bool clearFirst) {
  if (clearFirst || !lines_) {
    auto file =
        std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("kelmo_log_XXXXXX")));
    if (file->open()) {
      lines_ = std::move(file);
    } else {
      auto memory = std::make_unique<QBuffer>();
      memory->open(QIODevice::ReadWrite);
      lines_ = std::move(memory);
    }
  }
  lines_->write(text.toUtf8().append('\n'));
}

QStringList RunLog::Lines() const {
  if (!lines_) return {};
  const qint64 end = lines_->pos();
  lines_->seek(0);
  QStringList lines = QString::fromUtf8(lines_->read(end)).split(QLatin1Char('\n'));
  lines_->seek(end);
  lines.removeLast();
  return lines;
}

QString LogFileName(const QDateTime& now) {
  return QStringLiteral("log_file_") +
         now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")).replace(':', '_') +
         QStringLiteral(".txt");
}

QString RunLog::Save(const QString& folder, const QString& exeFolder, const QDateTime& now) {
  if (!lines_) return {};
  const std::unique_ptr<QIODevice> lines = std::move(lines_);
  const QString dir = folder.isEmpty() ? exeFolder : folder;
  const QString path = QDir(dir).filePath(LogFileName(now));
  try {
    WholeFile file(path);
    file.Open();
    const qint64 end = lines->pos();
    lines->seek(0);
    for (qint64 done = 0; done < end;) {
      const QByteArray part = lines->read(std::min<qint64>(kPart, end - done));
      if (part.isEmpty()) return {};
      file.Write(part);
      done += part.size();
    }
    file.Commit();
  } catch (const OwnFileError&) {
    return {};
  }
  return path;
}

QStringList VersionBannerLines(const QString& currentExprVer, const QString& packageExprVer,
                               bool receiving) {
  QStringList block{kRule, QStringLiteral("Текущие рассчёты осуществлялись на версиях: "),
                    QStringLiteral("Программы Kelmo: ") + ProgramPart(currentExprVer),
                    QStringLiteral("Базы данных: ") + DatabasePart(currentExprVer), kRule};
  if (receiving) {
    const QStringList package{
        QStringLiteral("Версии, при которых рассчитывался принимаемый файл: "),
        QStringLiteral("Программы Kelmo: ") + ProgramPart(packageExprVer),
        QStringLiteral("Базы данных: ") + DatabasePart(packageExprVer), kRule};
    for (int i = package.size() - 1; i >= 0; --i) block.insert(1, package[i]);
  }
  return block;
}

void WriteVersionBanner(const QString& path, int lineIndex, const QString& currentExprVer,
                        const QString& packageExprVer, bool receiving) {
  const auto readError = [&path](const QString& cause = QString()) {
    return std::runtime_error((QStringLiteral("Не удалось прочитать файл ") + path +
                               (cause.isEmpty() ? QString() : QStringLiteral(": ") + cause))
                                  .toStdString());
  };
  // The act is read through its own descriptor: never through a link, never
  // waiting on a FIFO put under its name.
  FileHandle source;
  try {
    source = OpenOwnFile(path, OwnAccess::Read);
  } catch (const OwnFileError& e) {
    throw readError(e.Cause());
  }
  QFile in;
  if (!in.open(source.Get(), QIODevice::ReadOnly)) throw readError();
  const TextForm form = ReadTextForm(in);
  if (!in.seek(0)) throw readError();
  const QByteArray eol = form.CrLf ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
  QByteArray block;
  QStringEncoder cp1251("windows-1251");
  for (const QString& line : VersionBannerLines(currentExprVer, packageExprVer, receiving))
    block += (form.Utf8 ? line.toUtf8() : QByteArray(cp1251.encode(line))) + eol;

  // The act with its banner replaces the act whole or not at all: a full
  // disk must not cost the act it was inserted into. It replaces the name,
  // and only while the name still holds the act read: never a link's target,
  // never another name of the act's file.
  const auto writeError = [&path](const QString& cause) {
    return std::runtime_error(
        (QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") + cause)
            .toStdString());
  };
  try {
    WholeFile file(path);
    file.Open();
    qint64 size = 0;
    const auto put = [&](const QByteArray& bytes) {
      file.Write(bytes);
      size += bytes.size();
    };
    // The lines before the block, the last of them ended even when the file
    // does not end its last line.
    for (int i = 0; i < lineIndex; ++i) {
      const QByteArray line = in.readLine();
      if (line.isEmpty()) break;
      put(line.endsWith('\n') ? line : line + eol);
    }
    put(block);
    bool rest = false;
    for (QByteArray part = NextPart(in); !part.isEmpty(); part = NextPart(in)) {
      put(part);
      rest = true;
    }
    if (in.error() != QFileDevice::NoError) throw readError();
    if (rest && !form.EndsWithLineBreak) put(eol);
    // The act keeps its room for the lines of a run that breaks after this.
    ReserveActRoom(file.Handle(), size);
    file.Commit(IdentityOf(source.Get()));
  } catch (const OwnFileError& e) {
    throw writeError(e.Cause());
  }
}

}  // namespace kelmo
