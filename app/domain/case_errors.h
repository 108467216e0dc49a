// The list of errors found in the case being checked (each becomes a
// sanction), the in-memory log that the user can save, and the block of
// program and database versions written into a protocol file.
#pragma once

#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace kelmo {

// One error of the current case.
struct rMEK {
  std::int32_t CaseId = 0;
  std::int16_t BasisCode = 0;  // the basis of the sanction, e.g. 52
  QString Text;
  std::uint8_t Kind = 1;  // 1 MEK, 2 MEE, 3 EKMP
};

// Appends the error (its text without the prefix) and sets result to
// prefix + text; callers pass the row's error text as both prefix and result.
void AddCaseError(QList<rMEK>& errors, const QString& prefix, const QString& text, int basisCode,
                  int caseId, QString& result, int kind);

// The run's log: created by its first line, discarded when saved. The
// loading of a package writes every value it reads into it (a few
// kilobytes a case), so the lines are kept as UTF-8 text, each ended by a
// line break, in a temporary file rather than in memory (in memory only
// when no temporary file can be made).
class RunLog {
 public:
  RunLog();
  ~RunLog();
  RunLog(RunLog&&) noexcept;
  RunLog& operator=(RunLog&&) noexcept;

  // Adds a line; with clearFirst the log is emptied before.
  void AddLine(const QString& text, bool clearFirst);
  bool Active() const { return lines_ != nullptr; }
  QStringList Lines() const;
  // Writes the log to folder + "/log_file_<dd.mm.yyyy hh_mm_ss>.txt" (an
  // empty folder: exeFolder) and discards it. Nothing is written when no line
  // was added since the last save; when the file cannot be created nothing is
  // written and the log is discarded all the same. Returns the file written,
  // or an empty text.
  QString Save(const QString& folder, const QString& exeFolder, const QDateTime& now);

 private:
  std::unique_ptr<QIODevice> lines_;
};

// "log_file_15.03.2013 14_05_07.txt".
QString LogFileName(const QDateTime& now);

// The version block: five lines, or nine when receiving (the received
// package's versions first). A version text is program + "/" + database.
QStringList VersionBannerLines(const QString& currentExprVer, const QString& packageExprVer,
                               bool receiving);

// Inserts the version block at the line index (from 0) of a text file and
// saves it under the same path, keeping its encoding (UTF-8, or code page
// 1251 for a file that is not UTF-8), its line ends and every byte of its
// own lines. The file is read twice, a part at a time, never whole: the act
// of a big registry runs to tens of megabytes. Raises
// std::runtime_error "Не удалось прочитать файл <path>" / "Не удалось записать
// файл <path>".
void WriteVersionBanner(const QString& path, int lineIndex, const QString& currentExprVer,
                        const QString& packageExprVer, bool receiving);

}  // namespace kelmo
