// The workbook model and its XML: cells, formats, merges, rows and copies,
// written to package parts and read back; damaged packages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <stdexcept>

#include "workbook/cell_address.h"
#include "workbook/package_zip.h"
#include "workbook/spool_file.h"
#include "workbook/workbook.h"
#include "workbook/workbook_error.h"

using namespace kelmo::workbook;

namespace {

std::unique_ptr<Workbook> RoundTrip(Workbook& wb) {
  return Workbook::FromParts(wb.ToParts(), "test");
}

// Passes only when f throws a WorkbookError whose message contains text; if f returns normally,
// FAIL() records the failure and leaves this helper. An exception of any other type is not caught
// here and reaches gtest as an uncaught error.
void ExpectThrowsWith(const std::function<void()>& f, const std::string& text) {
  try {
    f();
    FAIL() << "no error, expected " << text;
  } catch (const WorkbookError& e) {
    EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
  }
}

}  // namespace

TEST(CellAddress, ParseAndFormat) {
  struct Case {
    const char* text;
    int row, column;
  } cases[] = {{"A1", 1, 1}, {"$S$13", 13, 19}, {"aa10", 10, 27}, {"XFD1048576", 1048576, 16384}};
  for (const auto& c : cases) {
    const CellRef r = ParseCell(c.text);
    EXPECT_EQ(r.row, c.row) << c.text;
    EXPECT_EQ(r.column, c.column) << c.text;
  }
  // Rejected in turn: empty text, letters only, digits only, row zero, letters after the row, one
  // column too far, one row too far, and a doubled absolute marker.
  for (const char* bad : {"", "A", "1", "A0", "A1B", "XFE1", "A1048577", "$$A1"})
    EXPECT_THROW(ParseCell(bad), WorkbookError) << bad;
  // ParseRange orders the corners, so "S13:A8" formats top-left first as "A8:S13". A one-cell
  // range formats as a single address, and a quoted sheet prefix is dropped.
  EXPECT_EQ(FormatRange(ParseRange("S13:A8")), "A8:S13");
  EXPECT_EQ(FormatRange(ParseRange("'Лист 1'!$B$2")), "B2");
  // A doubled quote inside a quoted sheet name reads back as one quote.
  EXPECT_EQ(SplitSheetPrefix("'It''s'!A1").first, "It's");
  // Columns 1-26 are A..Z and 27-702 are AA..ZZ, so 703 is the first three-letter name.
  EXPECT_EQ(ColumnName(703), "AAA");
}

TEST(WorkbookModel, ValuesSurviveTheXml) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  // The ampersand, angle brackets and quotes must be escaped in the written XML and come back
  // unchanged.
  s.SetText(1, 1, "Всего & <итого> \"кавычки\"");
  s.SetText(1, 2, "  с пробелами ");
  s.SetNumber(2, 1, 1234.5);
  s.SetNumber(2, 2, -0.1);
  s.SetNumber(2, 3, 310);
  s.SetBoolean(3, 1, true);
  s.SetFormula(3, 2, "=SUM(A2:C2)");
  s.SetText(3, 3, "строка\nвторая");
  s.SetText(4, 1, "x");
  // The empty text is checked below with IsEmpty: it removes the cell rather than storing an empty
  // string.
  s.SetText(4, 1, "");  // an empty text empties the cell
  auto back = RoundTrip(*wb);
  Worksheet& t = back->ActiveSheet();
  EXPECT_EQ(t.Text(1, 1), "Всего & <итого> \"кавычки\"");
  EXPECT_EQ(t.Text(1, 2), "  с пробелами ");
  EXPECT_EQ(t.Value(2, 1).Number(), 1234.5);
  // Numbers read through Text come back in their shortest form: "-0.1", and "310" with no decimal
  // part.
  EXPECT_EQ(t.Text(2, 2), "-0.1");
  EXPECT_EQ(t.Text(2, 3), "310");
  EXPECT_EQ(t.Text(3, 1), "TRUE");
  // The formula was set with a leading '='; Formula returns it without.
  EXPECT_EQ(t.Formula(3, 2), "SUM(A2:C2)");
  EXPECT_EQ(t.Text(3, 3), "строка\nвторая");
  EXPECT_TRUE(t.IsEmpty(4, 1));
  // A cell that was never set is empty as well.
  EXPECT_TRUE(t.IsEmpty(100, 100));
  EXPECT_EQ(t.Name(), "Лист1");
}

// Number() on a Text value converts it: surrounding spaces are trimmed, a comma is taken as the
// decimal separator, an empty text gives 0 and an exponent is read. A word that is not a number
// throws.
TEST(WorkbookModel, NumbersFromText) {
  CellValue v;
  v.type = CellType::Text;
  struct Case {
    const char* text;
    double number;
  } cases[] = {{" 12,50 ", 12.5}, {"-3", -3}, {"", 0}, {"1e3", 1000}};
  for (const auto& c : cases) {
    v.text = c.text;
    EXPECT_EQ(v.Number(), c.number) << c.text;
  }
  v.text = "ВСЕГО";
  EXPECT_THROW(v.Number(), WorkbookError);
}

TEST(WorkbookModel, FontsAlignmentBordersAndMerges) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  s.SetText(2, 2, "заголовок");
  // The font and the alignment go on B2:D2 before the merge, and each cell of the range is checked
  // after the round trip: C2 bold, B2 italic, D2 size 8. Row 3 stays plain.
  s.SetFont(MakeRange(2, 2, 2, 4), {.bold = true, .italic = true, .size = 8});
  s.SetAlignment(MakeRange(2, 2, 2, 4), {.horizontal = HorizontalAlignment::Center, .wrap = true});
  s.Merge(MakeRange(2, 2, 2, 4));
  const CellRange grid = MakeRange(5, 1, 7, 3);
  // The four outer edges plus both inside lines on the 3x3 grid A5:C7. The inside lines give the
  // middle cells their sides, so every cell ends up with all four.
  for (auto edge :
       {BorderIndex::EdgeLeft, BorderIndex::EdgeTop, BorderIndex::EdgeBottom,
        BorderIndex::EdgeRight, BorderIndex::InsideVertical, BorderIndex::InsideHorizontal})
    s.SetBorder(grid, edge, LineStyle::Thin);
  auto back = RoundTrip(*wb);
  Worksheet& t = back->ActiveSheet();
  EXPECT_TRUE(t.FontAt(2, 3).bold);
  EXPECT_TRUE(t.FontAt(2, 2).italic);
  EXPECT_EQ(t.FontAt(2, 4).size, 8);
  EXPECT_FALSE(t.FontAt(3, 2).bold);
  // Alignment reads back as raw attribute values: "center", and "1" for wrapText.
  EXPECT_EQ(t.FormatAt(2, 2).AlignmentAttr("horizontal"), "center");
  EXPECT_EQ(t.FormatAt(2, 2).AlignmentAttr("wrapText"), "1");
  ASSERT_EQ(t.Merges().size(), 1u);
  EXPECT_EQ(FormatRange(t.Merges()[0]), "B2:D2");
  // Every cell of a full grid has all four sides.
  for (int r = 5; r <= 7; ++r)
    for (int c = 1; c <= 3; ++c) {
      const Border& b = t.BorderAt(r, c);
      EXPECT_EQ(b.left.style, "thin");
      EXPECT_EQ(b.right.style, "thin");
      EXPECT_EQ(b.top.style, "thin");
      EXPECT_EQ(b.bottom.style, "thin");
    }
  // The grid's top edge is stored on the row 5 cells only, so A4, just above, keeps an empty
  // bottom style.
  EXPECT_EQ(t.BorderAt(4, 1).bottom.style, "");
  // An inside horizontal line needs more than one row, and an inside vertical line needs more than
  // one column. The one-row and one-column ranges below must throw with the same message fragment.
  ExpectThrowsWith(
      [&] { t.SetBorder(MakeRange(1, 1, 1, 3), BorderIndex::InsideHorizontal, LineStyle::Thin); },
      "внутренних линий");
  ExpectThrowsWith(
      [&] { t.SetBorder(MakeRange(1, 1, 3, 1), BorderIndex::InsideVertical, LineStyle::Thin); },
      "внутренних линий");
}

TEST(WorkbookModel, DiagonalsOnAndOff) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  s.SetBorder(MakeRange(1, 1, 2, 2), BorderIndex::DiagonalDown, LineStyle::Thin);
  s.SetBorder(MakeRange(1, 1, 2, 2), BorderIndex::DiagonalUp, LineStyle::Thin);
  auto back = RoundTrip(*wb);
  EXPECT_TRUE(back->ActiveSheet().BorderAt(2, 2).diagonalDown);
  EXPECT_TRUE(back->ActiveSheet().BorderAt(2, 2).diagonalUp);
  // Setting LineStyle::None on each diagonal must clear both direction flags. The check runs after
  // a second round trip.
  back->ActiveSheet().SetBorder(MakeRange(1, 1, 2, 2), BorderIndex::DiagonalDown, LineStyle::None);
  back->ActiveSheet().SetBorder(MakeRange(1, 1, 2, 2), BorderIndex::DiagonalUp, LineStyle::None);
  auto again = RoundTrip(*back);
  EXPECT_FALSE(again->ActiveSheet().BorderAt(1, 1).diagonalDown);
  EXPECT_FALSE(again->ActiveSheet().BorderAt(1, 1).diagonalUp);
  // With both directions off, the diagonal line itself keeps no style either.
  EXPECT_EQ(again->ActiveSheet().BorderAt(1, 1).diagonal.style, "");
}

TEST(WorkbookModel, CopyRangeTakesValuesFormatsMergesAndMovesFormulas) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  s.SetText(8, 1, "серия");
  s.SetNumber(9, 7, 5);
  s.SetFormula(9, 8, "G9*2+$G$9+SUM(G8:G9)");
  s.SetFont(MakeRange(8, 1, 8, 1), {.bold = true});
  s.Merge(MakeRange(8, 2, 8, 4));
  // The bottom edge of A8:S13 lands on row 13. Copied six rows down, it is checked on J19 (row 19,
  // column 10).
  s.SetBorder(MakeRange(8, 1, 13, 19), BorderIndex::EdgeBottom, LineStyle::Thin);
  // Something in the target that the copy must replace.
  s.SetText(15, 19, "старое");
  s.Merge(MakeRange(16, 1, 16, 3));
  // The target starts at row 14, so every row moves by +6 and the target area is A14:S19.
  s.CopyRange(MakeRange(8, 1, 13, 19), s, 14, 1);
  EXPECT_EQ(s.Text(14, 1), "серия");
  EXPECT_TRUE(s.FontAt(14, 1).bold);
  EXPECT_EQ(s.Text(15, 7), "5");
  // Relative references move by six rows (G9 to G15, G8:G9 to G14:G15); the absolute $G$9 stays as
  // it is.
  EXPECT_EQ(s.Formula(15, 8), "G15*2+$G$9+SUM(G14:G15)");
  // The copy replaces the whole target area, empty source cells included, so the old text in S15
  // is gone.
  EXPECT_TRUE(s.IsEmpty(15, 19));
  EXPECT_EQ(s.BorderAt(19, 10).bottom.style, "thin");
  std::vector<std::string> merges;
  for (const auto& m : s.Merges()) merges.push_back(FormatRange(m));
  // The target merge A16:C16 overlapped the target area and is dropped. The source merge B8:D8
  // comes along as B14:D14, listed after the merge that was already there.
  EXPECT_EQ(merges, (std::vector<std::string>{"B8:D8", "B14:D14"}));
  // Overlapping source and target.
  s.CopyRange(MakeRange(8, 1, 13, 19), s, 10, 1);
  EXPECT_EQ(s.Text(10, 1), "серия");
  EXPECT_EQ(s.Text(8, 1), "серия");
  EXPECT_EQ(s.Text(11, 7), "5");
}

TEST(WorkbookModel, CopyToAnotherSheetAndDefinedNames) {
  auto wb = Workbook::Create();
  Worksheet& second = wb->AddSheet("Второй");
  Worksheet& first = wb->Sheet(0);
  first.SetText(1, 1, "блок");
  first.SetText(2, 2, "конец");
  first.CopyRange(MakeRange(1, 1, 2, 2), second, 5, 3);
  EXPECT_EQ(second.Text(5, 3), "блок");
  EXPECT_EQ(second.Text(6, 4), "конец");
  auto back = RoundTrip(*wb);
  ASSERT_EQ(back->SheetCount(), 2u);
  EXPECT_EQ(back->Sheet("Второй").Text(6, 4), "конец");
  // The sheet prefix in the text decides the sheet, not the default sheet passed as the second
  // argument.
  auto [sheet, range] = back->ResolveRange("Второй!C5:D6", back->Sheet(0));
  EXPECT_EQ(sheet->Name(), "Второй");
  EXPECT_EQ(FormatRange(range), "C5:D6");
}

TEST(WorkbookModel, CopyIntoAnotherWorkbookTakesValuesFormatsAndMerges) {
  // The source's styles carry a number format, a fill and a coloured font of
  // its own, in a part whose elements have a prefix.
  auto parts = Workbook::Create()->ToParts();
  // The hand-written styles part below uses the "x:" prefix throughout. It defines custom number
  // format 170, a second font (bold, size 9, red, Arial) and a solid yellow fill. Cell format 1
  // combines them with centred alignment.
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  parts["xl/styles.xml"] =
      "<x:styleSheet xmlns:x=\"" + ns +
      "\">"
      "<x:numFmts count=\"1\"><x:numFmt numFmtId=\"170\" formatCode=\"#,##0.00&quot;р.&quot;\"/>"
      "</x:numFmts>"
      "<x:fonts count=\"2\"><x:font><x:sz val=\"11\"/><x:name val=\"Calibri\"/></x:font>"
      "<x:font><x:b/><x:sz val=\"9\"/><x:color rgb=\"FFFF0000\"/><x:name val=\"Arial\"/></x:font>"
      "</x:fonts>"
      "<x:fills count=\"3\"><x:fill><x:patternFill patternType=\"none\"/></x:fill>"
      "<x:fill><x:patternFill patternType=\"gray125\"/></x:fill>"
      "<x:fill><x:patternFill patternType=\"solid\"><x:fgColor rgb=\"FFFFFF00\"/></x:patternFill>"
      "</x:fill></x:fills>"
      "<x:borders count=\"1\"><x:border><x:left/><x:right/><x:top/><x:bottom/><x:diagonal/>"
      "</x:border></x:borders>"
      "<x:cellStyleXfs count=\"1\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
      "borderId=\"0\"/></x:cellStyleXfs>"
      "<x:cellXfs count=\"2\"><x:xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" "
      "xfId=\"0\"/><x:xf numFmtId=\"170\" fontId=\"1\" fillId=\"2\" borderId=\"0\" "
      "xfId=\"0\" applyNumberFormat=\"1\"><x:alignment horizontal=\"center\"/></x:xf>"
      "</x:cellXfs></x:styleSheet>";
  auto source = Workbook::FromParts(parts, "source.xlsx");
  Worksheet& from = source->ActiveSheet();
  from.SetText(2, 1, "пациент");
  from.SetNumber(2, 2, 1234.5);
  from.SetFormula(2, 3, "B2*2");
  // The bottom edge of A2:C3 lands on row 3, and later on row 12 in the target.
  from.SetBorder(MakeRange(2, 1, 3, 3), BorderIndex::EdgeBottom, LineStyle::Thin);
  from.Merge(MakeRange(3, 1, 3, 3));
  // The text goes into A3 after A3:C3 was merged.
  from.SetText(3, 1, "итог");
  // I9 lies outside the range that is copied, so the target must not receive it.
  from.SetText(9, 9, "вне диапазона");
  // The formatted cell: rewrite its format to the source's own second one.
  auto p = source->ToParts();
  std::string& sheet = p["xl/worksheets/sheet1.xml"];
  // The model gives no way to pick the source's own format index 1, so B2's style attribute is
  // edited in the written sheet XML.
  const size_t at = sheet.find("r=\"B2\"");
  ASSERT_NE(at, std::string::npos);
  const size_t style = sheet.find(" s=\"", at);
  // If the B2 cell tag already has an s attribute before its closing '>', its value is replaced.
  // Otherwise s="1" is inserted just after r="B2", which is six characters long (hence at + 6).
  if (style != std::string::npos && style < sheet.find('>', at))
    sheet.replace(style, sheet.find('"', style + 4) - style + 1, " s=\"1\"");
  else
    sheet.insert(at + 6, " s=\"1\"");
  // The source is reloaded from the edited parts, so B2 now points at the custom format.
  source = Workbook::FromParts(p, "source.xlsx");

  auto target = Workbook::Create();
  Worksheet& to = target->ActiveSheet();
  to.SetText(11, 1, "старое");
  to.Merge(MakeRange(12, 1, 12, 2));
  // A2:C3 copied to A11 moves every row by +9, so the formula B2*2 in C2 becomes B11*2 in C11.
  source->ActiveSheet().CopyRange(MakeRange(2, 1, 3, 3), to, 11, 1);
  auto back = Workbook::FromParts(target->ToParts(), "target.xlsx");
  Worksheet& t = back->ActiveSheet();
  EXPECT_EQ(t.Text(11, 1), "пациент");
  EXPECT_EQ(t.Text(11, 2), "1234.5");
  EXPECT_EQ(t.Formula(11, 3), "B11*2");
  EXPECT_EQ(t.Text(12, 1), "итог");
  EXPECT_TRUE(t.IsEmpty(9, 9));
  EXPECT_EQ(t.BorderAt(12, 3).bottom.style, "thin");
  // The target's own merge A12:B12 lies inside the target area and is replaced by the copied
  // A12:C12 alone.
  ASSERT_EQ(t.Merges().size(), 1u);
  EXPECT_EQ(FormatRange(t.Merges()[0]), "A12:C12");
  const Font& font = t.FontAt(11, 2);
  EXPECT_TRUE(font.bold);
  EXPECT_EQ(font.size, 9);
  EXPECT_EQ(font.name, "Arial");
  // The colour has no field of its own in Font; it is found in the remaining font XML held in
  // rest.
  EXPECT_NE(font.rest.find("FFFF0000"), std::string::npos);
  const CellFormat& format = t.FormatAt(11, 2);
  // Format 170 is not kept as is: the target registers the number format under an id of its own,
  // in the custom range that starts at 164.
  EXPECT_GE(format.numFmtId, 164);
  EXPECT_EQ(format.AlignmentAttr("horizontal"), "center");
  // The target's part: its own number format and fill, without the source's prefix.
  const std::string styles = target->ToParts().at("xl/styles.xml");
  EXPECT_NE(styles.find("formatCode=\"#,##0.00&quot;р.&quot;\""), std::string::npos) << styles;
  EXPECT_NE(styles.find("<fgColor rgb=\"FFFFFF00\"/>"), std::string::npos) << styles;
  // Copied style entries are written in the target's unprefixed form; no "x:" from the source
  // survives.
  EXPECT_EQ(styles.find("x:"), std::string::npos) << styles;
  // A second copy finds the formats it added.
  const size_t formats = target->Styles().FormatCount();
  source->ActiveSheet().CopyRange(MakeRange(2, 1, 3, 3), to, 21, 1);
  EXPECT_EQ(target->Styles().FormatCount(), formats);
}

TEST(WorkbookModel, InsertDeleteAndClearRows) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  // A1..A6 hold the numbers 1..6.
  for (int r = 1; r <= 6; ++r) s.SetNumber(r, 1, r);
  s.Merge(MakeRange(2, 2, 4, 2));  // spans the insertion point
  s.Merge(MakeRange(5, 2, 5, 3));  // below it
  // Two blank rows go in at 3 and 4, and old row 3 moves to 5. Merge B2:B4 spans row 3 and grows
  // to B2:B6; B5:C5, below it, shifts to B7:C7.
  s.InsertRows(3, 2);
  EXPECT_EQ(s.Text(2, 1), "2");
  EXPECT_TRUE(s.IsEmpty(3, 1));
  EXPECT_EQ(s.Text(5, 1), "3");
  std::vector<std::string> merges;
  for (const auto& m : s.Merges()) merges.push_back(FormatRange(m));
  EXPECT_EQ(merges, (std::vector<std::string>{"B2:B6", "B7:C7"}));
  // Rows 3-5 are deleted, so old row 4 (then row 6) becomes row 3. B2:B6 shrinks to B2:B3, and
  // B7:C7 shifts to B4:C4.
  s.DeleteRows(3, 3);  // two inserted rows and the old row 3
  EXPECT_EQ(s.Text(3, 1), "4");
  merges.clear();
  for (const auto& m : s.Merges()) merges.push_back(FormatRange(m));
  EXPECT_EQ(merges, (std::vector<std::string>{"B2:B3", "B4:C4"}));
  // ClearRows empties row 4 and drops the merge lying in it, but does not shift rows: A5 still
  // holds 6.
  s.ClearRows(4, 4);
  EXPECT_TRUE(s.IsEmpty(4, 1));
  EXPECT_EQ(s.Merges().size(), 1u);
  s.SetRowHeight(2, 30);
  auto back = RoundTrip(*wb);
  EXPECT_EQ(back->ActiveSheet().RowHeight(2), 30);
  EXPECT_EQ(back->ActiveSheet().Text(5, 1), "6");
}

// The records of a sheet's spool come back whole and in order, any number of
// times, one at a time or in blocks of any size, whether they were written to
// the file a megabyte at a time or still wait to be, and also when one is
// larger than the file's chunks or than a block.
TEST(WorkbookModel, SpoolFileGivesItsRecordsBack) {
  SpoolFile spool;
  std::vector<std::string> records;
  for (int i = 0; i < 5000; ++i)
    records.push_back(std::string(static_cast<size_t>(i % 700), 'a' + i % 26));
  // The 3 MiB record is larger than every block size tried below except the 8 MiB one.
  records.insert(records.begin() + 2500, std::string(3 << 20, 'z'));
  // The trailing empty record makes the end of the data distinct from a record of length zero.
  records.push_back(std::string());
  for (const std::string& r : records) spool.Append(r);
  for (int pass = 0; pass < 2; ++pass) {
    std::int64_t offset = 0;
    std::string record;
    for (size_t i = 0; i < records.size(); ++i) {
      // ReadAt returns the offset of the following record.
      offset = spool.ReadAt(offset, record);
      ASSERT_EQ(record, records[i]) << "record " << i << ", pass " << pass;
    }
    // Reading at the offset after the last record throws. The second pass shows that reading
    // leaves the records in place.
    ExpectThrowsWith([&] { spool.ReadAt(offset, record); }, "прочитать");
  }
  for (const size_t bytes : {size_t{1}, size_t{5000}, size_t{200000}, size_t{8} << 20}) {
    std::int64_t offset = 0;
    size_t next = 0;
    std::string block;
    while (next < records.size()) {
      size_t count = 0;
      offset = spool.ReadBlock(offset, bytes, block, count);
      // A block always holds at least one record, even one larger than the requested byte count.
      ASSERT_GE(count, 1u);
      // More than one record only while the block stays within its bytes.
      if (count > 1) EXPECT_LE(block.size(), bytes);
      size_t at = 0, taken = 0;
      std::string_view record;
      // NextInBlock advances at through the block and returns false at its end.
      while (SpoolFile::NextInBlock(block, at, record)) {
        ASSERT_LT(next, records.size());
        ASSERT_EQ(record, records[next]) << "record " << next << ", blocks of " << bytes;
        ++next;
        ++taken;
      }
      EXPECT_EQ(taken, count);
    }
    // The offset after the last block is the end of the data, so ReadAt there throws.
    ExpectThrowsWith([&] { spool.ReadAt(offset, block); }, "прочитать");
  }
  // A block cut short is no block.
  size_t count = 0;
  std::string block;
  spool.ReadBlock(0, 1 << 20, block, count);
  size_t at = 0;
  std::string_view record;
  // With the last byte of a 1 MiB block removed, NextInBlock must throw instead of returning a
  // partial record.
  block.resize(block.size() - 1);
  ExpectThrowsWith(
      [&] {
        while (SpoolFile::NextInBlock(block, at, record)) {
        }
      },
      "прочитать");
}

// Two workbooks that read back the same: every part but the sheet's text
// byte for byte, and the sheet cell for cell (values, formulas, formats) with
// its row heights and merges.
void ExpectSameReadBack(Workbook& a, Workbook& b, int rows, int columns) {
  // The sheet part is left out of the byte comparison, since a sheet with written-out rows is
  // saved in a different but equivalent form. It is compared cell by cell below instead.
  const std::string part = "xl/worksheets/sheet1.xml";
  const PackageParts pa = a.ToParts(), pb = b.ToParts();
  ASSERT_EQ(pa.size(), pb.size());
  for (const auto& [name, text] : pa)
    if (name != part) EXPECT_EQ(text, pb.at(name)) << name;
  // Both are read back from their parts, so the comparison covers what a saved file would give.
  auto ra = Workbook::FromParts(pa, "a.xlsx"), rb = Workbook::FromParts(pb, "b.xlsx");
  Worksheet &x = ra->ActiveSheet(), &y = rb->ActiveSheet();
  for (int r = 1; r <= rows; ++r) {
    EXPECT_EQ(x.RowHeight(r), y.RowHeight(r)) << r;
    for (int c = 1; c <= columns; ++c) {
      const CellValue u = x.Value(r, c), v = y.Value(r, c);
      // Type, number and text are compared field by field.
      EXPECT_TRUE(u.type == v.type && u.number == v.number && u.text == v.text) << FormatCell(r, c);
      EXPECT_EQ(x.Formula(r, c), y.Formula(r, c)) << FormatCell(r, c);
      // Equal style indexes mean equal formats only because the styles parts were checked byte for
      // byte above.
      EXPECT_EQ(x.StyleAt(r, c), y.StyleAt(r, c)) << FormatCell(r, c);
    }
  }
  std::vector<std::string> mx, my;
  for (const CellRange& m : x.Merges()) mx.push_back(FormatRange(m));
  for (const CellRange& m : y.Merges()) my.push_back(FormatRange(m));
  EXPECT_EQ(mx, my);
}

// A sheet filled from top to bottom that writes its finished rows out of
// memory as it goes saves a sheet that reads back as one that keeps them all
// does, with every other part the same (also when saved midway, and when a
// text of those rows turns up above them later), and a written-out row can
// be neither read nor changed.
TEST(WorkbookModel, WrittenOutRowsSaveAsTheyWere) {
  // The same sheet is built both ways, and only writeOut decides whether rows leave memory.
  const auto fill = [](bool writeOut) {
    auto wb = Workbook::Create();
    Worksheet& s = wb->ActiveSheet();
    s.SetText(1, 1, "шапка");
    s.SetText(3, 2, "блок");
    s.SetFont(MakeRange(3, 1, 4, 3), {.bold = true});
    s.Merge(MakeRange(3, 2, 4, 3));
    // There are 300 blocks of two rows, on rows 5..604. Each block is a copy of the template
    // A3:C4, with its bold font and its B:C merge.
    for (int block = 0, row = 5; block < 300; ++block, row += 2) {
      s.CopyRange(MakeRange(3, 1, 4, 3), s, row, 1);
      s.SetText(row, 1, "случай " + std::to_string(block % 7));
      s.SetNumber(row + 1, 4 + block % 3, block * 1.5);
      if (block % 50 == 0) s.SetRowHeight(row + 1, 20);
      // Blocks 3, 43, 83 and so on get a formula. Block 3 starts at row 11, which gives "D12*2" in
      // F12, checked below.
      if (block % 40 == 3) s.SetFormula(row + 1, 6, "D" + std::to_string(row + 1) + "*2");
      // Blocks 7, 67, 127, 187 and 247 get a boolean; it is true for blocks 7, 127 and 247, which
      // gives the t="b" cell with value 1 checked below.
      if (block % 60 == 7) s.SetBoolean(row, 5, block % 120 == 7);
      // A merge reaching into the next block stays in memory until the
      // rows below it are written out too.
      if (block % 45 == 8) s.Merge(MakeRange(row, 5, row + 3, 5));
      s.SetBorder(MakeRange(row, 1, row + 1, 4), BorderIndex::EdgeBottom, LineStyle::Thin);
      // Every tenth block writes out rows 5 through the last row of the block before it, and the
      // current block stays in memory.
      if (writeOut && block % 10 == 9) s.WriteOutRows(5, row - 2);
      // Saved midway, the sheet goes on writing rows out.
      if (block == 150) wb->ToParts();
    }
    s.SetText(700, 1, "итого");
    // A text first used in the written-out rows, now also above them, is
    // numbered from its place above.
    s.SetText(2, 1, "случай 5");
    // Rows below the written-out ones can still be inserted and deleted.
    s.InsertRows(690, 2);
    s.DeleteRows(695, 1);
    return wb;
  };
  auto kept = fill(false), written = fill(true);
  EXPECT_EQ(written->ActiveSheet().LastRow(), 701);
  // The written-out rows leave no entry in memory.
  EXPECT_EQ(written->ActiveSheet().Rows().size(), 701u);
  EXPECT_LT(written->ActiveSheet().Rows().InMemory().size(), 150u);
  // Column F, used by the formulas, is the last one with content.
  EXPECT_EQ(written->ActiveSheet().LastColumn(), 6);
  const std::string sheet = written->ToParts().at("xl/worksheets/sheet1.xml");
  EXPECT_NE(sheet.find("<f>D12*2</f>"), std::string::npos);
  EXPECT_NE(sheet.find("t=\"b\"><v>1</v>"), std::string::npos);
  // The written-out rows' cells that follow the one before them go without
  // their address; the sheet reads back the same.
  EXPECT_NE(sheet.find("<c s=\""), std::string::npos);
  EXPECT_LT(sheet.size(), kept->ToParts().at("xl/worksheets/sheet1.xml").size());
  // 702 rows and 8 columns reach past the last used row and column, so empty cells are compared
  // too.
  ExpectSameReadBack(*written, *kept, 702, 8);
  EXPECT_EQ(written->ActiveSheet().Merges().size(), 1u + 300 + 7);
  // Saved twice, the rows read back from their file again.
  ExpectSameReadBack(*written, *kept, 702, 8);
  Worksheet& s = written->ActiveSheet();
  EXPECT_EQ(s.Text(3, 2), "блок");  // above the written-out rows
  EXPECT_EQ(s.Text(701, 1), "итого");
  // Each touch below reaches a written-out row. It reads A5, writes A100, copies into or out of
  // rows 99-100, inserts above the written-out rows, deletes row 600, clears or resizes row 10,
  // merges into row 5, or unmerges block 1's B7:C8.
  for (const auto& touch : std::vector<std::function<void()>>{
           [&] { s.Text(5, 1); },
           [&] { s.SetText(100, 1, "x"); },
           [&] { s.CopyRange(MakeRange(3, 1, 4, 3), s, 99, 1); },
           [&] { s.CopyRange(MakeRange(99, 1, 100, 3), s, 690, 1); },
           [&] { s.InsertRows(4, 1); },
           [&] { s.DeleteRows(600, 1); },
           [&] { s.ClearRows(10, 10); },
           [&] { s.SetRowHeight(10, 12); },
           [&] { s.Merge(MakeRange(2, 1, 6, 1)); },
           [&] { s.Unmerge(MakeRange(7, 2, 8, 3)); },
       })
    ExpectThrowsWith(touch, "Строка листа уже записана");
}

// A saved sheet of many pieces reads back as its parts were; a part whose
// making fails midway stops the save with its reason and the file's name,
// and leaves the earlier file of that name as it was and nothing beside it.
TEST(WorkbookModel, SavedPiecesReadBackAndAFailedPartLeavesTheOldFile) {
  namespace fs = std::filesystem;
  // A directory per process keeps parallel runs apart.
  const fs::path dir =
      fs::temp_directory_path() / ("kelmo_wb_pieces_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = (dir / "книга.xlsx").string();
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  // 20000 rows make the sheet part larger than 1 MiB (asserted below), so it is saved in several
  // pieces.
  for (int row = 1; row <= 20000; ++row) {
    s.SetText(row, 1, "строка " + std::to_string(row % 97));
    s.SetNumber(row, 2, row * 0.25);
  }
  wb->SaveAs(path);
  const auto parts = ReadZipParts(path);
  EXPECT_EQ(parts, wb->ToParts());
  ASSERT_GT(parts.at("xl/worksheets/sheet1.xml").size(), 1u << 20);

  // The part fails in its producer, or in the maker of a piece, on another
  // thread while the pieces before it are deflated.
  for (const bool inMaker : {false, true}) {
    int pieces = 0;
    std::vector<PackageEntry> entries;
    entries.push_back({"a.xml", WholePart("<a/>")});
    // The producer is called once per piece and counts the pieces; each piece is 100000 bytes. On
    // the 40th, the failure is raised either by the producer itself or by the maker it returns.
    entries.push_back({"b.xml", [&pieces, inMaker]() -> PieceMaker {
                         const bool fails = ++pieces == 40;
                         if (fails && !inMaker) throw std::runtime_error("кончилось место");
                         return [fails](std::string& out) {
                           if (fails) throw std::runtime_error("кончилось место");
                           out.assign(100000, 'x');
                         };
                       }});
    // The package goes to the same path as the saved workbook; the failure must surface with its
    // own message.
    ExpectThrowsWith([&] { WritePackage(path, std::move(entries)); }, "кончилось место");
  }
  ExpectThrowsWith(
      [&] {
        // When the first producer throws, the error must also name the file.
        WritePackage(path, {{"b.xml", []() -> PieceMaker { throw std::runtime_error("нет"); }}});
      },
      path);
  // The earlier file is unchanged, and the directory holds nothing but that file.
  EXPECT_EQ(ReadZipParts(path), parts);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

TEST(WorkbookModel, TemplatePartsStayAndCalcChainGoes) {
  auto wb = Workbook::Create();
  auto parts = wb->ToParts();
  // An unknown part such as a theme is carried through as it is. A calculation chain is dropped
  // together with its relationship.
  parts["xl/theme/theme1.xml"] = "<a:theme xmlns:a=\"x\"/>";
  parts["xl/calcChain.xml"] = "<calcChain/>";
  parts["xl/_rels/workbook.xml.rels"].insert(
      parts["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
      "<Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/calcChain\" Target=\"calcChain.xml\"/>");
  auto opened = Workbook::FromParts(parts, "t.xlsx");
  // The selection is written as the sheet view's activeCell: row 8, column 1 gives A8.
  opened->ActiveSheet().Select({8, 1});
  auto out = opened->ToParts();
  EXPECT_EQ(out.count("xl/theme/theme1.xml"), 1u);
  EXPECT_EQ(out.count("xl/calcChain.xml"), 0u);
  EXPECT_EQ(out["xl/_rels/workbook.xml.rels"].find("calcChain"), std::string::npos);
  EXPECT_NE(out["xl/worksheets/sheet1.xml"].find("activeCell=\"A8\""), std::string::npos);
}

TEST(WorkbookModel, PrefixedPartsRichTextAndInlineStrings) {
  auto parts = Workbook::Create()->ToParts();
  // The hand-written sheet has an XML declaration, a comment and the "x:" prefix. Its second cell
  // has no r attribute, so it takes the next column, B2. Its inline text is split into runs and
  // carries a phonetic part. The formula in D2 has an empty cached value.
  parts["xl/worksheets/sheet1.xml"] =
      "<?xml version=\"1.0\"?><!-- made elsewhere -->"
      "<x:worksheet xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<x:sheetData><x:row r=\"2\" ht=\"20\" customHeight=\"1\">"
      "<x:c r=\"A2\" t=\"s\"><x:v>0</x:v></x:c>"
      "<x:c t=\"inlineStr\"><x:is><x:r><x:t>вст</x:t></x:r><x:r><x:t xml:space=\"preserve\"> "
      "роено</x:t></x:r>"
      "<x:rPh><x:t>фон</x:t></x:rPh></x:is></x:c>"
      "<x:c r=\"D2\"><x:f>B2&amp;\"!\"</x:f><x:v></x:v></x:c>"
      "</x:row></x:sheetData><x:mergeCells><x:mergeCell "
      "ref=\"A5:B6\"/></x:mergeCells></x:worksheet>";
  // The shared string is split into a plain run and a bold run, which read back joined as one
  // text; its phonetic part is left out.
  parts["xl/sharedStrings.xml"] =
      "<sst "
      "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><r><t>Все</t></r>"
      "<r><rPr><b/></rPr><t>го</t></r><rPh><t>x</t></rPh></si></sst>";
  // Adds the relationship that points the workbook at the shared strings part.
  parts["xl/_rels/workbook.xml.rels"].insert(
      parts["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
      "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
  auto wb = Workbook::FromParts(parts, "p.xlsx");
  Worksheet& s = wb->ActiveSheet();
  EXPECT_EQ(s.Text(2, 1), "Всего");
  EXPECT_EQ(s.Text(2, 2), "вст роено");
  EXPECT_EQ(s.Formula(2, 4), "B2&\"!\"");
  // A cell that has only a formula and no cached value counts as empty.
  EXPECT_TRUE(s.IsEmpty(2, 4));
  EXPECT_EQ(s.RowHeight(2), 20);
  ASSERT_EQ(s.Merges().size(), 1u);
  s.SetBorder(MakeRange(2, 1, 2, 1), BorderIndex::EdgeTop, LineStyle::Thin);
  s.SetText(3, 1, "новая");
  const auto out = wb->ToParts();
  // Everything the layer writes into a prefixed part carries the prefix.
  const std::string& sheetXml = out.at("xl/worksheets/sheet1.xml");
  // Rows, cells and merges the layer writes into this part take the part's "x:" prefix; no
  // unprefixed cell tag appears.
  EXPECT_NE(sheetXml.find("<x:sheetData><x:row r=\"2\""), std::string::npos) << sheetXml;
  EXPECT_EQ(sheetXml.find("<c "), std::string::npos);
  EXPECT_NE(sheetXml.find("<x:mergeCells count=\"1\"><x:mergeCell ref=\"A5:B6\"/>"),
            std::string::npos);
  auto back = RoundTrip(*wb);
  EXPECT_EQ(back->ActiveSheet().Text(3, 1), "новая");
  EXPECT_EQ(back->ActiveSheet().BorderAt(2, 1).top.style, "thin");
  EXPECT_EQ(back->ActiveSheet().Text(2, 2), "вст роено");
  EXPECT_EQ(back->ActiveSheet().Formula(2, 4), "B2&\"!\"");
}

TEST(WorkbookModel, DamagedPackagesNameTheFile) {
  auto parts = Workbook::Create()->ToParts();
  {
    auto p = parts;
    // Each block breaks one thing: a missing sheet part, cut-off XML, a shared string index with
    // no shared strings, a non-numeric number, a bad address, an incomplete merge reference, or a
    // missing content types part.
    p.erase("xl/worksheets/sheet1.xml");
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); },
                     "/tmp/x.xlsx: отсутствует часть xl/worksheets/sheet1.xml");
  }
  {
    auto p = parts;
    p["xl/worksheets/sheet1.xml"] = "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"";
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); },
                     "/tmp/x.xlsx: повреждена часть xl/worksheets/sheet1.xml");
  }
  {
    auto p = parts;
    p["xl/worksheets/sheet1.xml"] =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
        "t=\"s\"><v>7</v></c></row></sheetData></worksheet>";
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); }, "повреждена часть");
  }
  {
    auto p = parts;
    p["xl/worksheets/sheet1.xml"] =
        "<worksheet><sheetData><row r=\"1\"><c "
        "r=\"A1\"><v>abc</v></c></row></sheetData></worksheet>";
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); }, "повреждена часть");
  }
  {
    auto p = parts;
    p["xl/worksheets/sheet1.xml"] =
        "<worksheet><sheetData><row r=\"1\"><c r=\"1A\"><v>1</v></c></row></sheetData></worksheet>";
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); },
                     "/tmp/x.xlsx: повреждена часть xl/worksheets/sheet1.xml");
  }
  {
    auto p = parts;
    p["xl/worksheets/sheet1.xml"] =
        "<worksheet><sheetData/><mergeCells><mergeCell ref=\"A1:\"/></mergeCells></worksheet>";
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); }, "повреждена часть");
  }
  {
    auto p = parts;
    const std::string wb = p["xl/workbook.xml"];
    // A non-numeric activeTab is tolerated and does not make the package damaged.
    p["xl/workbook.xml"].replace(wb.find("activeTab=\"0\""), 13, "activeTab=\"x\"");
    EXPECT_NO_THROW(Workbook::FromParts(p, "/tmp/x.xlsx"));
  }
  {
    auto p = parts;
    p.erase("[Content_Types].xml");
    ExpectThrowsWith([&] { Workbook::FromParts(p, "/tmp/x.xlsx"); },
                     "отсутствует часть [Content_Types].xml");
  }
}

TEST(WorkbookModel, MangledPartsGiveErrorsNotCrashes) {
  auto wb = Workbook::Create();
  Worksheet& s = wb->ActiveSheet();
  s.SetText(1, 1, "Всего");
  s.SetNumber(2, 2, 12.5);
  s.SetFormula(3, 3, "A1&B2");
  s.Merge(MakeRange(4, 1, 4, 3));
  s.SetFont(MakeRange(1, 1, 1, 1), {.bold = true});
  const auto parts = wb->ToParts();
  // A fixed seed makes the same mangled parts appear on every run.
  std::mt19937 random(20131);
  int errors = 0;
  for (const char* target :
       {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml"}) {
    const std::string original = parts.at(target);
    for (int round = 0; round < 300; ++round) {
      std::string mangled = original;
      // Each round makes 1 to 4 edits, each one of: replace a byte, erase up to 8 bytes, or insert
      // one character from a small set of XML-significant characters.
      const int edits = 1 + static_cast<int>(random() % 4);
      for (int e = 0; e < edits; ++e) {
        const size_t at = random() % mangled.size();
        switch (random() % 3) {
          case 0:
            mangled[at] = static_cast<char>(random() % 256);
            break;
          case 1:
            mangled.erase(at, 1 + random() % 8);
            break;
          default:
            mangled.insert(at, 1, "<>\"&:0A9"[random() % 8]);
            break;
        }
        // Keeping the text non-empty keeps random() % mangled.size() from dividing by zero in the
        // next edit.
        if (mangled.empty()) mangled = "<";
      }
      auto p = parts;
      p[target] = mangled;
      // Only WorkbookError is caught, so a crash or any other exception fails the test. At least
      // one round must produce an error.
      try {
        auto opened = Workbook::FromParts(p, "m.xlsx");
        opened->ToParts();
      } catch (const WorkbookError&) {
        ++errors;
      }
    }
  }
  EXPECT_GT(errors, 0);
}
