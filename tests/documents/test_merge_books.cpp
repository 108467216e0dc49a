// The combined report's workbook merges on fixture workbooks laid out as the
// institutions' registers and invoices: what the merged base holds when read
// back, and the refused workbooks, which stay as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <array>
#include <functional>
#include <map>
#include <variant>

#include "documents/combined_books.h"
#include "documents/document_workbook.h"
#include "recording_run_user.h"
#include "workbook/cell_address.h"
#include "workbook/workbook.h"

using namespace kelmo;
using workbook::MakeRange;
using workbook::Workbook;
using workbook::Worksheet;

namespace {

using Value = std::variant<double, std::string>;
using Cells = std::map<std::pair<int, int>, Value>;

// Doubles go in as numbers and strings as text, so a fixture can plant a text such as "1,5", "  "
// or "сто" in a cell the merge reads as a number.
void Put(Worksheet& s, int row, int column, const Value& v) {
  if (const double* d = std::get_if<double>(&v))
    s.SetNumber(row, column, *d);
  else
    s.SetText(row, column, std::get<std::string>(v));
}

// A missing or unreadable file gives an empty array; the tests take these bytes before a refused
// merge and compare them afterwards to show the file was not rewritten.
QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reopens the saved workbook from disk, so the assertions see what the merge actually wrote.
std::unique_ptr<Workbook> Read(const QString& path) {
  return Workbook::Open(path.toStdString());
}

// The texts of cells given by their addresses.
using Expected = std::vector<std::pair<std::string, std::string>>;
// Each failing expectation is streamed with its address, so a mismatch names the cell it concerns.
void ExpectCells(const Worksheet& s, const Expected& cells) {
  for (const auto& [address, text] : cells) {
    const workbook::CellRef at = workbook::ParseCell(address);
    EXPECT_EQ(s.Text(at.row, at.column), text) << address;
  }
}

// A register of treated patients as the institution's program writes it: the
// heading in B4, the body from row 7, the three totals rows ("Итого:", the
// main care, the concomitant care) four, three and two rows above the footer,
// whose column B holds the program's version line.
struct RegisterLayout {
  // Written to B4; after a merge the second register's heading reappears above its pasted rows.
  std::string heading;
  // Last body row: each row from 7 to bodyLast gets its running number in A, a patient text
  // carrying the row in B and G = row × 10, so the second's row 12 reads 120 in G.
  int bodyLast;
  // Row of the version line; the totals rows sit at footer − 4 to footer − 2, so footer 26 with
  // bodyLast 20 puts them at 22..24 and leaves rows 21 and 25 empty.
  int footer;
  // A string entry is written as text, which is how the tests plant blanks and non-numbers among
  // the totals.
  std::array<Value, 10> totals;  // G..K of footer - 4, then N, O, P, R, S of footer - 3
  // The merged Q turns out to be R plus S, so whatever is written here never shows in a merged
  // register.
  Value q = 0.0;                 // Q of footer - 3
  Value concomitant = 0.0;       // N of footer - 2
};

// Builds one register file and adds the formatting a merge must carry across: C:D merged on each
// body row, bold in B and a thin bottom border over A..S; tag marks which file each patient and
// footer came from.
void WriteRegister(const QString& path, const RegisterLayout& layout, const std::string& tag) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  s.SetText(1, 1, "Реестр пролеченных больных");
  s.SetText(4, 2, layout.heading);
  s.SetText(6, 1, "№");
  for (int r = 7; r <= layout.bodyLast; ++r) {
    s.SetText(r, 1, std::to_string(r - 6));
    s.SetText(r, 2, tag + " пациент " + std::to_string(r));
    s.SetNumber(r, 7, r * 10);
    s.Merge(MakeRange(r, 3, r, 4));
  }
  s.SetFont(MakeRange(7, 2, layout.bodyLast, 2), {.bold = true});
  s.SetBorder(MakeRange(7, 1, layout.bodyLast, 19), workbook::BorderIndex::EdgeBottom,
              workbook::LineStyle::Thin);
  // t is the "Итого:" row: 22 for Register2778 (footer 26) and 14 for Register2779 (footer 18),
  // with the main and concomitant rows right below it.
  const int t = layout.footer - 4;
  s.SetText(t, 3, "Итого:");
  s.SetText(t + 1, 3, "в т.ч. по основн.");
  s.SetText(t + 2, 3, " в т.ч. по сопутств.");
  // Columns 7..11 are G..K; 14, 15, 16, 18 and 19 are N, O, P, R and S, leaving out Q, which has
  // its own field.
  const int firstRow[] = {7, 8, 9, 10, 11}, secondRow[] = {14, 15, 16, 18, 19};
  for (int i = 0; i < 5; ++i) Put(s, t, firstRow[i], layout.totals[i]);
  for (int i = 0; i < 5; ++i) Put(s, t + 1, secondRow[i], layout.totals[5 + i]);
  Put(s, t + 1, 17, layout.q);
  Put(s, t + 2, 14, layout.concomitant);
  // The footer's B:F merge is the one the first merge test expects to be cleared from the base.
  s.SetText(layout.footer, 2, "Версия программы 5.2 (" + tag + ")");
  s.Merge(MakeRange(layout.footer, 2, layout.footer, 6));
  wb->SaveAs(path.toStdString());
}

// The base: body 7..20, totals 22..24, footer 26; its small whole totals keep the sums with the
// second easy to check.
RegisterLayout Register2778() {
  return {"Страховая компания 2778",
          20,
          26,
          {1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0},
          19.0,
          11.0};
}

// The second: body 7..12, totals 14..16, footer 18; fractions such as 100.5 and 900.25 show that
// the sums keep their decimals.
RegisterLayout Register2779() {
  return {"Страховая компания 2779",
          12,
          18,
          {100.5, 200.0, 300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.25, 1000.0},
          12345.0,
          0.5};
}

// The rows whose column C holds `caption`.
std::vector<int> RowsCaptioned(const Worksheet& s, const std::string& caption) {
  // Scans column C through LastRow; the tests use it to prove that only one "Итого:" row is left
  // after a merge.
  std::vector<int> rows;
  for (int r = 1; r <= s.LastRow(); ++r)
    if (s.Text(r, 3) == caption) rows.push_back(r);
  return rows;
}

// Each test gets a fresh session, recorded user and temporary folder; session_ exposes BaseExcel
// and OtherExcel, whose open workbooks the tests count after each merge, refused or not.
class MergeBooksTest : public ::testing::Test {
 protected:
  QString Path(const QString& name) const { return QDir(dir_.path()).filePath(name); }
  CombinedBooksSession session_;
  test::RecordingRunUser user_;
  QTemporaryDir dir_;
};

}  // namespace

TEST_F(MergeBooksTest, RegistersCopiedFromRowSevenFollowTheHeading) {
  const QString base = Path("sreestr1.xls"), other = Path("sreestr1_2779.xls");
  WriteRegister(base, Register2778(), "2778");
  WriteRegister(other, Register2779(), "2779");
  // The 7 is the second's first copied row: its heading takes the base's old totals row 22, and
  // its rows 7..16 follow at 23..32.
  ASSERT_TRUE(MergeRegisterBook(session_, {base, other, 7}, user_));
  EXPECT_TRUE(user_.messages.isEmpty());
  // Neither session keeps a workbook open once the merge is done.
  EXPECT_EQ(session_.BaseExcel.WorkbookCount() + session_.OtherExcel.WorkbookCount(), 0u);

  auto wb = Read(base);
  const Worksheet& s = wb->ActiveSheet();
  // G30 is 1 + 100.5, K30 5 + 500, N30 is (6 + 600) + (11 + 0.5) from the main and concomitant
  // rows, and Q31 is 9 + 10 + 900.25 + 1000.
  ExpectCells(s, {
                     // The base's body stays; its totals and footer gave way to
                     // the second's heading.
                     {"B20", "2778 пациент 20"},
                     {"B22", "Страховая компания 2779"},
                     {"C22", ""},
                     {"G22", ""},
                     // Rows 7 to 16 of the second land at rows 23 to 32: its
                     // body, then its three totals rows, which hold the sums
                     // of both registers.
                     {"B23", "2779 пациент 7"},
                     {"B28", "2779 пациент 12"},
                     {"G28", "120"},
                     {"C30", "Итого:"},
                     {"G30", "101.5"},
                     {"K30", "505"},
                     {"N30", "617.5"},  // the main and the concomitant care of both
                     {"C31", "в т.ч. по основн."},
                     {"N31", "606"},
                     {"O31", "707"},
                     {"P31", "808"},
                     {"Q31", "1919.25"},  // R and S of both, whatever Q held
                     {"R31", "909.25"},
                     {"S31", "1010"},
                     {"C32", " в т.ч. по сопутств."},
                     {"N32", "11.5"},
                     {"B33", ""},
                     // The footer stands where the second's own landed.
                     {"B34", "Версия программы 5.2 (2778)"},
                 });
  // The base's footer moved from 26 to 34, two rows under the last pasted row 32, and nothing lies
  // below it.
  EXPECT_EQ(s.LastRow(), 34);
  // One "Итого:" row, under the rows of both registers.
  EXPECT_EQ(RowsCaptioned(s, "Итого:"), std::vector<int>{30});
  // Bold in column B holds on the inserted heading row as well as on the pasted body.
  EXPECT_TRUE(s.FontAt(22, 2).bold);
  EXPECT_TRUE(s.FontAt(23, 2).bold);
  // Row 28 is the second's row 12, its last body row, so its thin bottom border came along with
  // the paste.
  EXPECT_EQ(s.BorderAt(28, 10).bottom.style, "thin");  // under the last body row
  std::vector<std::string> merges;
  // Only merges from row 20 down are collected, which leaves the base's own body merges above out
  // of the comparison.
  for (const auto& m : s.Merges())
    if (m.first.row >= 20) merges.push_back(workbook::FormatRange(m));
  // The body's merges come along; the base's footer merge was cleared.
  EXPECT_EQ(merges, (std::vector<std::string>{"C20:D20", "C23:D23", "C24:D24", "C25:D25", "C26:D26",
                                              "C27:D27", "C28:D28"}));
  // The session keeps the totals it read from each register: BaseTotals[0] is the base's G total
  // of 1, and OtherTotals[8] is the second's R total of 900.25, which is 9002500 in units of four
  // decimals.
  EXPECT_EQ(session_.BaseTotals[0], Money::FromRoubles(1));
  EXPECT_EQ(session_.OtherTotals[8], Money::FromUnits(9002500));
}

TEST_F(MergeBooksTest, RegisterOfTheThirdFolderCopiedFromRowEightOverwritesItsTotals) {
  const QString base = Path("sreestr1.xls"), other = Path("2989.xls");
  // Traced: I29 is 3 + 0 from the blank, J29 is 4 + 400.5, S30 is 10 + 0 from the empty text, and
  // Q30 is 9 + 10 + 900.25 + 0.
  RegisterLayout second = Register2779();
  // Empty totals count as 0, texts with either separator as their number.
  second.totals[2] = std::string("  ");
  second.totals[3] = std::string(" 400,5 ");
  second.totals[9] = std::string("");
  // Q is never read as a number, because the merged Q is R plus S, so this text does not refuse
  // the merge.
  second.q = std::string("не число");
  WriteRegister(base, Register2778(), "2778");
  WriteRegister(other, second, "2989");
  // With 8 as the first copied row, row 7 is skipped: row 8 lands at 23, the totals at 29..31, and
  // the footer ends one row higher than with 7, at 33.
  ASSERT_TRUE(MergeRegisterBook(session_, {base, other, 8}, user_));
  auto wb = Read(base);
  const Worksheet& s = wb->ActiveSheet();
  // Rows 8 to 16 land at rows 23 to 31; the sums overwrite the pasted
  // totals rows 29 to 31.
  ExpectCells(s, {
                     {"B23", "2989 пациент 8"},
                     {"B27", "2989 пациент 12"},
                     {"C29", "Итого:"},
                     {"I29", "3"},
                     {"J29", "404.5"},
                     {"N29", "617.5"},
                     {"Q30", "919.25"},
                     {"S30", "10"},
                     {"N31", "11.5"},
                     {"B33", "Версия программы 5.2 (2778)"},
                 });
  EXPECT_EQ(s.LastRow(), 33);
  EXPECT_EQ(RowsCaptioned(s, "Итого:"), std::vector<int>{29});
}

TEST_F(MergeBooksTest, RegistersWithoutTheirLayoutAreRefusedAndLeftAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void(RegisterLayout&)> base, other;
    // baseRefused selects which of the two paths the refusal message must name.
    bool baseRefused;
  };
  const Case cases[] = {
      {"no footer in the base", [](RegisterLayout& r) { r.footer = 0; }, {}, true},
      {"no footer in the second", {}, [](RegisterLayout& r) { r.footer = 0; }, false},
      {"footer too high for the totals",
       {},
       [](RegisterLayout& r) {
         // With footer 9 the totals rows would start at row 5, above the body that begins at row
         // 7.
         r.bodyLast = 7;
         r.footer = 9;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString base = Path("sreestr2.xls"), other = Path("sreestr2_Neprik.xls");
    RegisterLayout a = Register2778(), b = Register2779();
    if (c.base) c.base(a);
    if (c.other) c.other(b);
    // A footer of 0 stands for a register without its version line: the file is written with a
    // footer six rows under the body, and then that footer's B cell is replaced by "Подпись".
    auto write = [&](const QString& path, const RegisterLayout& layout, const std::string& tag) {
      if (layout.footer != 0) return WriteRegister(path, layout, tag);
      RegisterLayout footless = layout;
      footless.footer = layout.bodyLast + 6;
      WriteRegister(path, footless, tag);
      auto wb = Read(path);
      wb->ActiveSheet().SetText(footless.footer, 2, "Подпись");
      wb->SaveAs(path.toStdString());
    };
    write(base, a, "2778");
    write(other, b, "2779");
    // Taken after writing, so the later comparisons show that the refused merge left both files as
    // they were, byte for byte.
    const QByteArray baseBytes = Bytes(base), otherBytes = Bytes(other);
    // The recorder is cleared for each case, so exactly the one refusal message is counted.
    user_.messages.clear();
    user_.captions.clear();
    // A wrong layout returns false with one "Ошибка" message naming the refused file; it does not
    // throw.
    EXPECT_FALSE(MergeRegisterBook(session_, {base, other, 7}, user_));
    ASSERT_EQ(user_.messages.size(), 1);
    EXPECT_EQ(user_.captions[0], "Ошибка");
    EXPECT_TRUE(user_.messages[0].startsWith("Неверный формат файла реестра\n" +
                                             (c.baseRefused ? base : other) + ": "))
        << user_.messages[0].toStdString();
    EXPECT_EQ(Bytes(base), baseBytes);
    EXPECT_EQ(Bytes(other), otherBytes);
    EXPECT_EQ(session_.BaseExcel.WorkbookCount() + session_.OtherExcel.WorkbookCount(), 0u);
  }
}

TEST_F(MergeBooksTest, ATotalThatIsNotANumberEndsTheMergeNamingTheCell) {
  const QString base = Path("sreestr1.xls"), other = Path("other.xls");
  RegisterLayout second = Register2779();
  // totals[7] is the third entry of the main-care row, column P, and that row is footer − 3 = 15
  // in Register2779, hence P15 in the message.
  second.totals[7] = std::string("12 руб.");
  WriteRegister(base, Register2778(), "2778");
  WriteRegister(other, second, "2779");
  const QByteArray baseBytes = Bytes(base);
  // A total that is not a number throws CombinedBookError rather than returning false, and the
  // base keeps its bytes.
  try {
    MergeRegisterBook(session_, {base, other, 7}, user_);
    FAIL() << "no error";
  } catch (const CombinedBookError& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), other + ": в ячейке P15 не число: '12 руб.'");
  }
  EXPECT_EQ(Bytes(base), baseBytes);
  EXPECT_EQ(session_.BaseExcel.WorkbookCount() + session_.OtherExcel.WorkbookCount(), 0u);
}

namespace {

// A bed-profile register: profiles from row 7, the totals row at `totals`,
// columns B to H numbers; `cells` overrides.
void WriteProfiles(const QString& path, int totals, double scale, const Cells& cells = {},
                   int totalsLabelRow = 0) {
  // Each cell B..H from row 7 through the row below the totals holds scale × (row × 10 + column),
  // so B7 at scale 1 is 72; the label goes in A of totalsLabelRow when that is set, otherwise in A
  // of totals.
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  for (int r = 7; r <= totals + 1; ++r) {
    s.SetText(r, 1, "профиль " + std::to_string(r));
    for (int c = 2; c <= 8; ++c) s.SetNumber(r, c, scale * (r * 10 + c));
  }
  // The leading blanks in the label must not stop the merge from finding it.
  s.SetText(totalsLabelRow ? totalsLabelRow : totals, 1, "  Итого:");
  // Overrides are written last, so they replace the generated numbers.
  for (const auto& [at, v] : cells) Put(s, at.first, at.second, v);
  wb->SaveAs(path.toStdString());
}

}  // namespace

TEST_F(MergeBooksTest, ProfilesAreAddedCellByCellDownToTheTotalsRow) {
  const QString base = Path("profils1.xls"), other = Path("profils1_2779.xls");
  // The base's D9 is the text "1,5", read with its comma as 1.5; the second holds half of each
  // base number.
  WriteProfiles(base, 12, 1, {{{9, 4}, std::string("1,5")}});
  WriteProfiles(other, 12, 0.5);
  ASSERT_TRUE(MergeProfileBook(session_, base, other, ProfileCellFailure::Message, user_));
  EXPECT_TRUE(user_.messages.isEmpty());
  auto wb = Read(base);
  const Worksheet& s = wb->ActiveSheet();
  ExpectCells(s, {
                     {"B7", "108"},   // 72 + 36
                     {"H12", "192"},  // 128 + 64
                     {"D9", "48.5"},  // 1.5 + 47
                     {"B13", "132"},  // below the totals row: untouched
                     {"A12", "  Итого:"},
                 });
  EXPECT_TRUE(s.IsEmpty(7, 9));
}

TEST_F(MergeBooksTest, ProfilesOfTheWrongLayoutAreRefused) {
  struct Case {
    const char* name;
    Cells baseCells, otherCells;
    int otherTotalsLabel;
    ProfileCellFailure failure;
    QString message;  // empty: CombinedBookError naming `error`
    QString error;
  };
  const QString base = Path("profils3.xls"), other = Path("profils3_2989.xls");
  // Under Message a blank or a text cell only refuses the merge with one message; under Raise the
  // same blank throws CombinedBookError naming the cell and shows nothing.
  const Case cases[] = {
      {"blank cell, the second insurer",
       {{{10, 5}, std::string()}},
       {},
       0,
       ProfileCellFailure::Message,
       "Неверный формат файла профилей!"},
      {"text in the second, the second insurer",
       {},
       {{{8, 3}, std::string("н/д")}},
       0,
       ProfileCellFailure::Message,
       "Неверный формат файла профилей!"},
      {"blank cell, the third folder",
       {{{10, 5}, std::string()}},
       {},
       0,
       ProfileCellFailure::Raise,
       {},
       base + ": в ячейке E10 не число: ''"},
      {"totals on another row in the second",
       {},
       {},
       11,
       ProfileCellFailure::Message,
       "Неверный формат файла профилей!\n" + other + ": нет строки «Итого» в строке 12, как в " +
           base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteProfiles(base, 12, 1, c.baseCells);
    WriteProfiles(other, 12, 1, c.otherCells, c.otherTotalsLabel);
    // The label was written in A11; overwriting A12 leaves the second with no "Итого" on row 12,
    // where the base has its own.
    if (c.otherTotalsLabel) {
      auto wb = Read(other);
      wb->ActiveSheet().SetText(12, 1, "профиль 12");
      wb->SaveAs(other.toStdString());
    }
    const QByteArray baseBytes = Bytes(base);
    user_.messages.clear();
    if (c.message.isEmpty()) {
      try {
        MergeProfileBook(session_, base, other, c.failure, user_);
        ADD_FAILURE() << "no error";
      } catch (const CombinedBookError& e) {
        EXPECT_EQ(QString::fromStdString(e.what()), c.error);
      }
      EXPECT_TRUE(user_.messages.isEmpty());
    } else {
      EXPECT_FALSE(MergeProfileBook(session_, base, other, c.failure, user_));
      EXPECT_EQ(user_.messages, QStringList{c.message});
    }
    // Whether the merge refuses or throws, the base file keeps its bytes.
    EXPECT_EQ(Bytes(base), baseBytes);
  }
  // A register without its totals row is refused naming it.
  auto wb = Workbook::Create();
  // One number and no label in column A: even under Raise, a missing totals row is reported as a
  // message and not thrown.
  wb->ActiveSheet().SetNumber(7, 2, 1);
  wb->SaveAs(base.toStdString());
  user_.messages.clear();
  EXPECT_FALSE(MergeProfileBook(session_, base, other, ProfileCellFailure::Raise, user_));
  EXPECT_EQ(user_.messages, QStringList{"Неверный формат файла профилей!\n" + base +
                                        ": нет строки «Итого» в столбце A ниже строки 6"});
}

namespace {

// Any cell not listed stays empty, and several layout checks below depend on that.
void WriteInvoice(const QString& path, const Cells& cells) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  s.SetText(1, 1, "Счет-фактура");
  for (const auto& [at, v] : cells) Put(s, at.first, at.second, v);
  wb->SaveAs(path.toStdString());
}

// Row 16 holds the care caption in A, the count in C, e in E and the sum in H; row 17 repeats the
// count and the sum under the totals label.
Cells BasicInvoice(std::string label, double count, double sum, double e) {
  return {{{16, 1}, std::string("Медицинская помощь в стационаре")},
          {{16, 3}, count},
          {{16, 5}, e},
          {{16, 8}, sum},
          {{17, 1}, std::move(label)},
          {{17, 3}, count},
          {{17, 8}, sum}};
}

}  // namespace

TEST_F(MergeBooksTest, BasicInvoicesAddTheirCountsAndSums) {
  const QString base = Path("sfakt1.xls"), other = Path("sfakt1_2779.xls");
  // The second's label differs in blanks, case and a colon and is still accepted; C is 120 + 30, H
  // is 350000.50 + 90000 and E is 1.25 + 2.5.
  WriteInvoice(base, BasicInvoice("Всего", 120, 350000.50, 1.25));
  WriteInvoice(other, BasicInvoice("  всего: ", 30, 90000, 2.5));
  ASSERT_TRUE(MergeInvoiceBook(session_, {InvoiceKind::Basic, base, other}, user_));
  EXPECT_FALSE(session_.InvoiceCheckFailed);
  auto wb = Read(base);
  const Worksheet& s = wb->ActiveSheet();
  ExpectCells(s, {
                     {"C16", "150"},
                     {"C17", "150"},
                     {"H16", "440000.5"},
                     {"H17", "440000.5"},
                     {"E16", "3.75"},
                 });
}

// The sums are added as exact amounts: the merged cell holds the decimal sum
// to the last of its four decimals, where adding doubles and keeping fifteen
// digits would round the sixteenth away.
TEST_F(MergeBooksTest, InvoiceSumsAddExactly) {
  const QString base = Path("sfakt2.xls"), other = Path("sfakt2_2779.xls");
  struct Case {
    double base, other;
    const char* sum;
  };
  // Pairs chosen where adding binary doubles drifts, such as 0.1 + 0.2; both the summed row 16 and
  // the totals row 17 must hold the exact decimal.
  for (const Case& c :
       {Case{123456789012.3456, 0.0001, "123456789012.3457"}, Case{0.1, 0.2, "0.3"},
        Case{99999.995, 0.005, "100000"}, Case{-0.07, 70000000000.07, "70000000000"}}) {
    WriteInvoice(base, BasicInvoice("Всего", 1, c.base, 0));
    WriteInvoice(other, BasicInvoice("Всего", 1, c.other, 0));
    ASSERT_TRUE(MergeInvoiceBook(session_, {InvoiceKind::Basic, base, other}, user_));
    auto wb = Read(base);
    for (const int row : {16, 17})
      EXPECT_EQ(CellAmount(wb->ActiveSheet().Value(row, 8)), Money::FromString(c.sum))
          << c.sum << " row " << row;
  }
}

TEST_F(MergeBooksTest, InvoiceChecksByKind) {
  struct Case {
    const char* name;
    InvoiceMerge merge;
    Cells base, other;
    bool passes;
    std::map<std::pair<int, int>, std::string> expect;  // cells of the merged base
  };
  // The FF layout puts its totals label in A18 and its sums in column I; the TF case below refuses
  // the same missing I18.
  Cells ff = {{{16, 3}, 2.0}, {{16, 5}, 1.0}, {{16, 9}, 10.5}, {{18, 1}, std::string("ВСЕГО")},
              {{18, 3}, 2.0}, {{18, 9}, 10.5}};
  Cells ffWithoutI18 = ff;
  ffWithoutI18.erase({18, 9});
  // TR keeps the label in A17, like the basic layout, but its sums are in column I.
  Cells tr = {{{16, 3}, 1.0}, {{16, 5}, 1.0}, {{16, 9}, 7.0}, {{17, 1}, std::string("Всего")},
              {{17, 3}, 1.0}, {{17, 9}, 7.0}};
  // A Basic invoice with its label moved to A18 and A17 left empty.
  Cells labelBelow = BasicInvoice("", 1, 1, 1);
  labelBelow[{18, 1}] = std::string("Всего");
  // A count in C16 and nothing else: no caption, label or sums.
  const Cells onlyC16 = {{{16, 3}, 4.0}};
  const Cells unattached = {{{16, 1}, std::string(" Медицинская помощь неприкреплённым")},
                            {{16, 3}, 3.0},
                            {{16, 5}, 1.0},
                            {{16, 8}, 99.99}};
  // The same figures under an A16 that names no care.
  Cells unattachedOther = unattached;
  unattachedOther[{16, 1}] = std::string("что угодно");
  const Case cases[] = {
      {"FF", {InvoiceKind::FF}, ff, ff, true, {{{18, 3}, "4"}, {{18, 9}, "21"}, {{16, 9}, "21"}}},
      {"FF without I18 in the second", {InvoiceKind::FF}, ff, ffWithoutI18, false, {}},
      {"FF without I18 in the base", {InvoiceKind::TF}, ffWithoutI18, ff, false, {}},
      {"TR", {InvoiceKind::TR}, tr, tr, true, {{{17, 9}, "14"}, {{17, 3}, "2"}}},
      {"totals label in A18", {InvoiceKind::Basic}, labelBelow, labelBelow, false, {}},
      {"day hospital of an attached population: C16 is enough",
       {.Kind = InvoiceKind::Basic, .RoundTheClock = false, .AttachedPopulation = true},
       onlyC16,
       onlyC16,
       true,
       {{{16, 3}, "8"}, {{17, 3}, "0"}, {{17, 8}, "0"}}},
      {"round the clock: the full check",
       {.Kind = InvoiceKind::Oncology, .RoundTheClock = true, .AttachedPopulation = true},
       onlyC16,
       onlyC16,
       false,
       {}},
      {"unattached: only the base's A16 is tested",
       {InvoiceKind::Unattached},
       unattached,
       unattachedOther,
       true,
       {{{16, 3}, "6"}, {{16, 8}, "199.98"}}},
      {"unattached: the base's A16 names no care",
       {InvoiceKind::Unattached},
       unattachedOther,
       unattached,
       false,
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InvoiceMerge merge = c.merge;
    // Every case rewrites the same two paths before merging.
    merge.BasePath = Path("sfakt2.xls");
    merge.OtherPath = Path("sfakt2_other.xls");
    WriteInvoice(merge.BasePath, c.base);
    WriteInvoice(merge.OtherPath, c.other);
    const QByteArray baseBytes = Bytes(merge.BasePath);
    user_.messages.clear();
    user_.captions.clear();
    EXPECT_EQ(MergeInvoiceBook(session_, merge, user_), c.passes);
    EXPECT_EQ(session_.InvoiceCheckFailed, !c.passes);
    EXPECT_EQ(session_.BaseExcel.WorkbookCount() + session_.OtherExcel.WorkbookCount(), 0u);
    // A refusal also sets InvoiceCheckFailed; its message depends only on whether the kind is
    // Unattached.
    if (!c.passes) {
      EXPECT_EQ(user_.captions, QStringList{"Ошибка"});
      EXPECT_EQ(user_.messages,
                QStringList{merge.Kind == InvoiceKind::Unattached
                                ? "Неверный формат файла счет-фактуры по неприкрепленному "
                                  "населению!"
                                : "Неверный формат файла счет-фактуры!"});
      EXPECT_EQ(Bytes(merge.BasePath), baseBytes);
      continue;
    }
    auto wb = Read(merge.BasePath);
    for (const auto& [at, text] : c.expect)
      EXPECT_EQ(wb->ActiveSheet().Text(at.first, at.second), text)
          << workbook::FormatCell(at.first, at.second);
  }
}

TEST_F(MergeBooksTest, UnattachedInvoiceLosesTheRowsAboveItsSignature) {
  Cells invoice = {{{16, 1}, std::string("Медицинская помощь")},
                   {{16, 3}, 3.0},
                   {{16, 5}, 1.0},
                   {{16, 8}, 10.0},
                   {{17, 1}, std::string("лишняя строка 17")},
                   {{18, 1}, std::string("лишняя строка 18")},
                   {{19, 1}, std::string("лишняя строка 19")},
                   {{20, 1}, std::string("М.П.")},
                   {{21, 1}, std::string("  Руководитель учреждения")}};
  // With the signature in A21 the rows 17 to 19 go, so "М.П." rises to 17, the signature to 18,
  // and H16 is 10 + 10.
  InvoiceMerge merge{.Kind = InvoiceKind::Unattached,
                     .BasePath = Path("sfakt1_Neprik.xls"),
                     .OtherPath = Path("other_Neprik.xls"),
                     .RemoveSignatureRows = true};
  WriteInvoice(merge.BasePath, invoice);
  WriteInvoice(merge.OtherPath, invoice);
  ASSERT_TRUE(MergeInvoiceBook(session_, merge, user_));
  auto wb = Read(merge.BasePath);
  const Worksheet& s = wb->ActiveSheet();
  ExpectCells(s, {
                     {"H16", "20"},
                     {"A17", "М.П."},
                     {"A18", "  Руководитель учреждения"},
                 });
  EXPECT_EQ(s.LastRow(), 18);

  // A signature line too high, or none, would take the summed row with it.
  for (int signatureRow : {18, 0}) {
    SCOPED_TRACE(signatureRow);
    Cells bad = invoice;
    bad.erase({21, 1});
    if (signatureRow) bad[{signatureRow, 1}] = std::string("Руководитель");
    WriteInvoice(merge.BasePath, bad);
    const QByteArray baseBytes = Bytes(merge.BasePath);
    user_.messages.clear();
    EXPECT_FALSE(MergeInvoiceBook(session_, merge, user_));
    EXPECT_TRUE(session_.InvoiceCheckFailed);
    EXPECT_EQ(
        user_.messages,
        QStringList{"Неверный формат файла счет-фактуры по неприкрепленному населению!\n" +
                    merge.BasePath + ": нет строки «Руководитель» в столбце A ниже строки 18"});
    EXPECT_EQ(Bytes(merge.BasePath), baseBytes);
  }
}

TEST_F(MergeBooksTest, OncologyInvoiceAloneStaysAsItIsAndBadNumbersEndTheMerge) {
  const QString base = Path("sfakt1_ON.xls"), other = Path("sfakt1_ON_2779.xls");
  WriteInvoice(base, {{{17, 1}, std::string("нет")}, {{16, 3}, 5.0}});
  const QByteArray alone = Bytes(base);
  // Without a second path an Oncology invoice is left as written: no check runs, so even A17 "нет"
  // passes, and the file keeps its bytes.
  ASSERT_TRUE(MergeInvoiceBook(session_, {InvoiceKind::Oncology, base, {}}, user_));
  EXPECT_TRUE(user_.messages.isEmpty());
  EXPECT_EQ(Bytes(base), alone);

  Cells second = BasicInvoice("Всего", 1, 1, 1);
  // H17 is the sum on the second's totals row; its text ends the merge with CombinedBookError
  // naming that file and cell.
  second[{17, 8}] = std::string("сто");
  WriteInvoice(base, BasicInvoice("Всего", 1, 1, 1));
  WriteInvoice(other, second);
  const QByteArray baseBytes = Bytes(base);
  try {
    MergeInvoiceBook(session_, {InvoiceKind::Oncology, base, other}, user_);
    FAIL() << "no error";
  } catch (const CombinedBookError& e) {
    EXPECT_EQ(QString::fromStdString(e.what()), other + ": в ячейке H17 не число: 'сто'");
  }
  EXPECT_EQ(Bytes(base), baseBytes);
  // A fraction is no count.
  second = BasicInvoice("Всего", 1.5, 1, 1);
  WriteInvoice(other, second);
  EXPECT_THROW(MergeInvoiceBook(session_, {InvoiceKind::Basic, base, other}, user_),
               CombinedBookError);
  EXPECT_EQ(Bytes(base), baseBytes);
}

// Each call throws, and no workbook is left open: a symbolic link as the second file, a missing
// base, and an empty second path for a register or a Basic invoice, unlike the Oncology case
// above.
TEST_F(MergeBooksTest, MissingFilesAndLinksAreNotOpened) {
  const QString base = Path("sfakt1.xls"), link = Path("link.xls");
  WriteInvoice(base, BasicInvoice("Всего", 1, 1, 1));
  ASSERT_TRUE(QFile::link(base, link));
  EXPECT_THROW(MergeInvoiceBook(session_, {InvoiceKind::Basic, base, link}, user_),
               CombinedBookError);
  EXPECT_THROW(MergeInvoiceBook(session_, {InvoiceKind::Basic, Path("none.xls"), base}, user_),
               CombinedBookError);
  EXPECT_THROW(MergeRegisterBook(session_, {base, {}, 7}, user_), CombinedBookError);
  EXPECT_THROW(MergeInvoiceBook(session_, {InvoiceKind::Basic, base, {}}, user_),
               CombinedBookError);
  EXPECT_EQ(session_.BaseExcel.WorkbookCount() + session_.OtherExcel.WorkbookCount(), 0u);
}
