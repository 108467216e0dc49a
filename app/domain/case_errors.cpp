// Case errors, the run log and the version banner (see case_errors.h).
#include "case_errors.h"

#include "act_file.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace kelmo {

namespace {

const QString kRule = QString(52, '-');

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

void RunLog::AddLine(const QString& text, bool clearFirst) {
  if (clearFirst || !lines_) lines_ = QByteArray();
  lines_->append(text.toUtf8());
  lines_->append('\n');
}

QStringList RunLog::Lines() const {
  if (!lines_) return {};
  QStringList lines = QString::fromUtf8(*lines_).split(QLatin1Char('\n'));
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
  const QByteArray lines = std::move(*lines_);
  lines_.reset();
  const QString dir = folder.isEmpty() ? exeFolder : folder;
  const QString path = QDir(dir).filePath(LogFileName(now));
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) return {};
  file.write(lines);
  return file.commit() ? path : QString();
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
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly))
    throw std::runtime_error(("Не удалось прочитать файл " + path).toStdString());
  const QByteArray bytes = in.readAll();
  in.close();
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  const bool isUtf8 = !utf8.hasError();
  if (!isUtf8) text = QStringDecoder("windows-1251").decode(bytes);
  const QString eol =
      text.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
  const bool endsWithEol = text.endsWith('\n');
  QStringList lines = text.split(eol);
  if (endsWithEol) lines.removeLast();
  const int at = std::clamp(lineIndex, 0, static_cast<int>(lines.size()));
  const QStringList block = VersionBannerLines(currentExprVer, packageExprVer, receiving);
  for (int i = block.size() - 1; i >= 0; --i) lines.insert(at, block[i]);
  const QString joined = lines.join(eol) + eol;
  const QByteArray out =
      isUtf8 ? joined.toUtf8() : QByteArray(QStringEncoder("windows-1251").encode(joined));
  // The act with its banner replaces the act whole or not at all: a full
  // disk must not cost the act it was inserted into.
  QSaveFile file(path);
  const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                       file.write(out) == out.size() && file.flush();
  // The act keeps its room for the lines of a run that breaks after this.
  if (written) ReserveActRoom(file.handle(), out.size());
  if (!written || !file.commit())
    throw std::runtime_error((QStringLiteral("Не удалось записать файл ") + path +
                              QStringLiteral(": ") + file.errorString())
                                 .toStdString());
}

}  // namespace kelmo
