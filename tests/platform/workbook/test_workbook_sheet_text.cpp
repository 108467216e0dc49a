// The text a save writes for a sheet's rows: every kind of cell and row
// exactly as the layer has always written it, with the part's prefix
// whatever its length, in rows kept in memory and in rows written out; and a
// long sheet, its rows cut into many ranges made on several threads and read
// back from the sheet's file, saved as the same sheet kept whole is.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "workbook/package_zip.h"
#include "workbook/workbook.h"

using namespace kelmo::workbook;

namespace {

// A part from the start of its sheet data to its end.
std::string FromSheetData(const std::string& part, const std::string& prefix) {
  const size_t from = part.find("<" + prefix + "sheetData>");
  if (from == std::string::npos) return "(no sheet data) " + part;
  return part.substr(from);
}

// A text with `{}` standing for the prefix.
std::string Prefixed(const std::string& text, const std::string& prefix) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, 2, "{}") == 0) {
      out += prefix;
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Cells and rows of every kind the writer tells apart: a shared string, a
// boolean, an error, formulas with a number and with a text, numbers long
// and negative, styles below and above the first 256, columns far to the
// right, a row with its own format, height and hidden mark, a row of no
// cells with a height, cells after a gap.
const char* const kRows =
    "<{}sheetData>"
    "<{}row r=\"1\"><{}c r=\"A1\" s=\"300\" t=\"s\"><{}v>0</{}v></{}c>"
    "<{}c r=\"B1\" t=\"b\"><{}v>1</{}v></{}c></{}row>"
    "<{}row r=\"2\" s=\"3\" customFormat=\"1\" ht=\"20.25\" customHeight=\"1\" hidden=\"1\">"
    "<{}c r=\"A2\" s=\"300\"/><{}c r=\"B2\" s=\"12\"><{}v>1.2345678901234567e+300</{}v></{}c>"
    "<{}c r=\"C2\" s=\"5\" t=\"e\"><{}v>#N/A</{}v></{}c>"
    "<{}c r=\"D2\"><{}f>B2*2</{}f><{}v>4</{}v></{}c>"
    "<{}c r=\"E2\" t=\"s\"><{}v>1</{}v></{}c><{}c r=\"G2\" s=\"255\"/>"
    "<{}c r=\"BZ2\" s=\"256\" t=\"b\"><{}v>0</{}v></{}c><{}c r=\"CA2\"><{}v>-0.5</{}v></{}c>"
    "<{}c r=\"XFD2\" t=\"s\"><{}v>0</{}v></{}c></{}row>"
    "<{}row r=\"3\" ht=\"30\" customHeight=\"1\"/>"
    "<{}row r=\"4\"><{}c r=\"A4\" s=\"1\"/>"
    "<{}c r=\"B4\" t=\"str\"><{}f>A4&amp;1</{}f><{}v>ab</{}v></{}c>"
    "<{}c r=\"C4\" s=\"2\"><{}v>7</{}v></{}c></{}row>"
    "<{}row r=\"5\"><{}c r=\"A5\" t=\"s\"><{}v>2</{}v></{}c></{}row>"
    "</{}sheetData>";

// The merges after them (one within rows 2 to 4, one reaching below) and the
// end of the part.
const char* const kMergesToTheEnd =
    "<{}mergeCells count=\"3\"><{}mergeCell ref=\"A1:B1\"/><{}mergeCell ref=\"B3:C3\"/>"
    "<{}mergeCell ref=\"C4:D5\"/></{}mergeCells></{}worksheet>\n";

// The same rows with rows 2 to 4 written out of memory: their cells that
// follow the one before them go without their address, but for those with
// a formula or an error (with a prefix of up to 16 characters).
const char* const kRowsWrittenOut =
    "<{}sheetData>"
    "<{}row r=\"1\"><{}c r=\"A1\" s=\"300\" t=\"s\"><{}v>0</{}v></{}c>"
    "<{}c r=\"B1\" t=\"b\"><{}v>1</{}v></{}c></{}row>"
    "<{}row r=\"2\" s=\"3\" customFormat=\"1\" ht=\"20.25\" customHeight=\"1\" hidden=\"1\">"
    "<{}c s=\"300\"/><{}c s=\"12\"><{}v>1.2345678901234567e+300</{}v></{}c>"
    "<{}c r=\"C2\" s=\"5\" t=\"e\"><{}v>#N/A</{}v></{}c>"
    "<{}c r=\"D2\"><{}f>B2*2</{}f><{}v>4</{}v></{}c>"
    "<{}c t=\"s\"><{}v>1</{}v></{}c><{}c r=\"G2\" s=\"255\"/>"
    "<{}c r=\"BZ2\" s=\"256\" t=\"b\"><{}v>0</{}v></{}c><{}c><{}v>-0.5</{}v></{}c>"
    "<{}c r=\"XFD2\" t=\"s\"><{}v>0</{}v></{}c></{}row>"
    "<{}row r=\"3\" ht=\"30\" customHeight=\"1\"/>"
    "<{}row r=\"4\"><{}c s=\"1\"/>"
    "<{}c r=\"B4\" t=\"str\"><{}f>A4&amp;1</{}f><{}v>ab</{}v></{}c>"
    "<{}c s=\"2\"><{}v>7</{}v></{}c></{}row>"
    "<{}row r=\"5\"><{}c r=\"A5\" t=\"s\"><{}v>2</{}v></{}c></{}row>"
    "</{}sheetData>";

std::unique_ptr<Workbook> WithRows(const std::string& prefix) {
  auto parts = Workbook::Create()->ToParts();
  const std::string name = prefix.empty() ? "" : prefix.substr(0, prefix.size() - 1);
  parts["xl/worksheets/sheet1.xml"] =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + prefix +
      "worksheet xmlns" + (name.empty() ? "" : ":" + name) +
      "=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">" + Prefixed(kRows, prefix) +
      Prefixed(kMergesToTheEnd, prefix);
  parts["xl/sharedStrings.xml"] =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<si><t>один</t></si><si><t>два</t></si><si><t>три</t></si></sst>";
  parts["xl/_rels/workbook.xml.rels"].insert(
      parts["xl/_rels/workbook.xml.rels"].find("</Relationships>"),
      "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
      "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>");
  return Workbook::FromParts(parts, "rows.xlsx");
}

TEST(SheetText, EveryKindOfCellAndRowWritesAsBefore) {
  // The prefix in the element names: none, short ones up to 16 characters,
  // and longer ones (than the texts the writer keeps whole for a quick copy,
  // too), with which every cell keeps its address.
  struct Case {
    std::string prefix;
    const char* writtenOut;
  };
  for (const Case& c :
       {Case{"", kRowsWrittenOut}, Case{"x:", kRowsWrittenOut},
        Case{std::string(15, 'o') + ":", kRowsWrittenOut}, Case{std::string(16, 'p') + ":", kRows},
        Case{std::string(60, 'q') + ":", kRows}}) {
    auto kept = WithRows(c.prefix);
    EXPECT_EQ(FromSheetData(kept->ToParts().at("xl/worksheets/sheet1.xml"), c.prefix),
              Prefixed(kRows, c.prefix) + Prefixed(kMergesToTheEnd, c.prefix))
        << "prefix " << c.prefix;
    auto written = WithRows(c.prefix);
    written->ActiveSheet().WriteOutRows(2, 4);
    EXPECT_EQ(FromSheetData(written->ToParts().at("xl/worksheets/sheet1.xml"), c.prefix),
              Prefixed(c.writtenOut, c.prefix) + Prefixed(kMergesToTheEnd, c.prefix))
        << "prefix " << c.prefix;
    EXPECT_EQ(written->ToParts().at("xl/sharedStrings.xml"),
              kept->ToParts().at("xl/sharedStrings.xml"));
  }
}

// A sheet's text with every cell's address taken out.
std::string WithoutCellAddresses(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  const std::string mark = "<c r=\"";
  for (size_t i = 0; i < text.size();) {
    if (text.compare(i, mark.size(), mark) == 0) {
      out += "<c";
      i = text.find('"', i + mark.size()) + 1;
    } else {
      out += text[i++];
    }
  }
  return out;
}

// A long register-like sheet whose rows are written out as it is filled:
// its written-out rows are read back from the sheet's file (more than a
// megabyte of records) in many ranges, and its rows in memory above and
// below them are many ranges too, and its merges many batches; each piece's
// text is made on whichever thread is free. Saved to a file and as parts, it
// is the sheet kept whole but for the addresses of the written-out rows'
// cells, and its merges read back one for one.
TEST(SheetText, ManyRangesOfRowsSaveAsTheSheetKeptWhole) {
  const int kAbove = 3000, kRows = 45000, kColumns = 14;
  const auto fill = [&](bool writeOut) {
    auto wb = Workbook::Create();
    Worksheet& s = wb->ActiveSheet();
    for (int r = 1; r <= kRows; ++r) {
      for (int c = 1; c <= kColumns; ++c) {
        if ((r + c) % 5 == 0)
          s.SetText(r, c, "случай " + std::to_string((r * 7 + c) % 131));
        else if ((r + c) % 5 == 1)
          s.SetNumber(r, c, r * 0.5 + c);
      }
      s.SetBorder(MakeRange(r, 1, r, kColumns), BorderIndex::EdgeBottom, LineStyle::Thin);
      if (r % 4 == 0) s.Merge(MakeRange(r - 1, 2, r, 3));
      if (writeOut && r > kAbove && r % 100 == 0 && r < kRows - kAbove)
        s.WriteOutRows(kAbove + 1, r);
    }
    return wb;
  };
  auto kept = fill(false), written = fill(true);
  const PackageParts keptParts = kept->ToParts(), writtenParts = written->ToParts();
  const std::string& keptSheet = keptParts.at("xl/worksheets/sheet1.xml");
  const std::string& writtenSheet = writtenParts.at("xl/worksheets/sheet1.xml");
  EXPECT_LT(writtenSheet.size(), keptSheet.size());
  EXPECT_TRUE(WithoutCellAddresses(writtenSheet) == WithoutCellAddresses(keptSheet));
  EXPECT_EQ(writtenParts.at("xl/sharedStrings.xml"), keptParts.at("xl/sharedStrings.xml"));
  // Through the zip writer's threads, the same parts.
  namespace fs = std::filesystem;
  const fs::path file =
      fs::temp_directory_path() / ("kelmo_sheet_text_" + std::to_string(::getpid()) + ".xlsx");
  written->SaveAs(file.string());
  EXPECT_TRUE(ReadZipParts(file.string()) == writtenParts);
  // Its merges, many pieces of them, read back one for one.
  auto back = Workbook::Open(file.string());
  EXPECT_EQ(back->ActiveSheet().Merges(), written->ActiveSheet().Merges());
  EXPECT_EQ(back->ActiveSheet().Merges().size(), static_cast<size_t>(kRows / 4));
  fs::remove(file);
}

}  // namespace
