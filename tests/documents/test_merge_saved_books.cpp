// The combined report's merges on workbooks as an institution's spreadsheet
// program saves them: the fixtures under tests/data/merge were written by
// LibreOffice (scripts/make-merge-fixtures), once in its own .xlsx form and
// once in the legacy .xls form that institutions still send.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "documents/combined_books.h"
#include "recording_run_user.h"
#include "workbook/cell_address.h"
#include "workbook/workbook.h"

using namespace kelmo;

namespace {

using Expected = std::vector<std::pair<std::string, std::string>>;

// Parameterised on the extension, so each test runs once on the .xlsx fixtures and once on the
// .xls ones.
class SavedBooks : public ::testing::TestWithParam<const char*> {
 protected:
  // The fixture `stem` of the form under test, copied as the folder's `name`.
  QString Copy(const QString& stem, const QString& name) {
    // The source is KELMO_TEST_DATA/merge/<stem>.<ext>; the copy takes the name a folder's file
    // would have, so the merge rewrites the copy and never the fixture.
    const QString from = QStringLiteral(KELMO_TEST_DATA "/merge/") + stem + QLatin1Char('.') +
                         QString::fromLatin1(GetParam());
    const QString to =
        QDir(dir_.path()).filePath(name + QLatin1Char('.') + QString::fromLatin1(GetParam()));
    EXPECT_TRUE(QFile::copy(from, to)) << from.toStdString();
    // The owner gets read and write on the copy, because the merge rewrites the base in place
    // whatever permissions the fixture had.
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
  }

  // Reopens the merged file and streams the form with each failing address, so a failure shows
  // which of the two saved forms broke.
  void ExpectCells(const QString& path, const Expected& cells) {
    auto wb = workbook::Workbook::Open(path.toStdString());
    const workbook::Worksheet& s = wb->ActiveSheet();
    for (const auto& [address, text] : cells) {
      const workbook::CellRef at = workbook::ParseCell(address);
      EXPECT_EQ(s.Text(at.row, at.column), text) << GetParam() << " " << address;
    }
  }

  CombinedBooksSession session_;
  test::RecordingRunUser user_;
  QTemporaryDir dir_;
};

}  // namespace

TEST_P(SavedBooks, RegistersAreJoined) {
  const QString base = Copy("sreestr_2778", "sreestr1");
  const QString other = Copy("sreestr_2779", "sreestr1_2779");
  // On failure the recorded messages are printed, and they carry the reason for the refusal.
  ASSERT_TRUE(MergeRegisterBook(session_, {base, other, 7}, user_))
      << user_.messages.join('\n').toStdString();
  EXPECT_TRUE(user_.messages.isEmpty());
  ExpectCells(base, {
                        {"B20", "2778 пациент 20"},
                        {"B22", "Страховая компания 2779"},
                        {"B23", "2779 пациент 7"},
                        {"G28", "120"},
                        {"G30", "101.5"},
                        {"K30", "505"},
                        {"N31", "606"},
                        {"Q31", "1919.25"},
                        {"R31", "909.25"},
                        {"S31", "1010"},
                        {"B34", "Версия программы 5.2 (2778)"},
                    });
}

TEST_P(SavedBooks, BedProfileRegistersAreAdded) {
  const QString base = Copy("profils_2778", "profils1");
  const QString other = Copy("profils_2779", "profils1_2779");
  ASSERT_TRUE(MergeProfileBook(session_, base, other, ProfileCellFailure::Message, user_))
      << user_.messages.join('\n').toStdString();
  // These fixtures have no text override, so D9 is 94 + 47, where the generated register in the
  // other test has 1.5 + 47.
  ExpectCells(base, {
                        {"B7", "108"},  // 72 + 36
                        {"D9", "141"},  // 94 + 47
                        {"H12", "192"},
                        {"B13", "132"},  // below the totals row: untouched
                        {"A12", "Итого:"},
                    });
}

TEST_P(SavedBooks, InvoicesAreAdded) {
  const QString base = Copy("sfakt_2778", "sfakt1");
  const QString other = Copy("sfakt_2779", "sfakt1_2779");
  ASSERT_TRUE(MergeInvoiceBook(session_, {InvoiceKind::Basic, base, other}, user_))
      << user_.messages.join('\n').toStdString();
  EXPECT_FALSE(session_.InvoiceCheckFailed);
  ExpectCells(base, {
                        {"C16", "150"},
                        {"C17", "150"},
                        {"E16", "3.75"},
                        {"H16", "440000.5"},
                        {"H17", "440000.5"},
                    });
}

// Both forms are listed, and every test above runs once for each; "LibreOffice" prefixes the
// instantiated names.
INSTANTIATE_TEST_SUITE_P(LibreOffice, SavedBooks, ::testing::Values("xlsx", "xls"));
