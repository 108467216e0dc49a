// The check procedure's rows of a pass as the rule checks read them, kept
// for the two walks that follow (the tolerated errors and the entry errors),
// so that the procedure runs once a pass and every walk sees the same rows.
// The rows are kept in a temporary file, not in memory: a pass of 100,000
// cases has some 130,000 rows of about 150 columns each, and a walk holds
// one row at a time.
//
// Values keep their type and their nullness (a null text stays a null
// QString, a null date a null QDate); types other than the database's
// (integers, numbers, texts, dates and times, bytes) are kept through
// QDataStream.
//
// Errors: DatabaseError "Не удалось записать строки проверки во временный
// файл" when the file cannot be made or written, "... прочитать ..." when it
// cannot be read back.
#pragma once

#include <QFile>
#include <QStringList>
#include <QTemporaryFile>
#include <memory>

#include "reception/checks/check_rules.h"

namespace kelmo {

class FbQuery;

class CheckRowSpool {
 public:
  // Rows with the columns of `query` (named in upper case).
  explicit CheckRowSpool(const FbQuery& query);
  CheckRowSpool(const CheckRowSpool&) = delete;
  CheckRowSpool& operator=(const CheckRowSpool&) = delete;

  // Keeps the query's current row.
  void Append(const FbQuery& query);
  int Count() const { return count_; }

  // A walk over the kept rows from the first; the spool must not change
  // while a walk reads it.
  class Walk {
   public:
    explicit Walk(const CheckRowSpool& spool);
    bool Eof() const { return row_ >= spool_.count_; }
    void Next();
    // The current row's columns.
    const CheckRow& Row() const { return current_; }

   private:
    void Read();

    const CheckRowSpool& spool_;
    QFile file_;
    int row_ = 0;
    CheckRow current_;
  };

 private:
  QStringList columns_;
  std::unique_ptr<QTemporaryFile> file_;
  int count_ = 0;
};

}  // namespace kelmo
