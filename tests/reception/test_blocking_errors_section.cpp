// The blocking-errors section of the act: its table, headings, the 65
// character wrap, the listing of a case's further sheets, the removal of
// refused cases, the XML-load findings and the total.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>

#include "reception/checks/blocking_errors_section.h"

using namespace kelmo;

namespace {

QString Rule() {
  return QString(115, QLatin1Char('-'));
}
// Closing rule under the total: 49 = 1 + 36 + 1 + 10 + 1, the width of TotalLine()'s two
// bars-enclosed columns.
QString ShortRule() {
  return QString(49, QLatin1Char('-'));
}

// One section written into an act of its own.
struct SectionRun {
  // Owns the act's folder; a SectionRun must stay alive until Lines() has read the file.
  QTemporaryDir dir;
  ActFile act;
  // The section is handed this member, and a test checks afterwards that it is empty, so the
  // findings are taken out of it as they are written.
  XmlLoadErrorList xml;
  // One id per callback call, duplicates kept: a refused case with three rows gives {5, 5, 5}.
  QList<int> removed;
  Money total;

  // Writes a whole section in one go: create the act, feed every row in order, end the section,
  // close the act, so Lines() sees finished text.
  explicit SectionRun(Population pass, bool fund, const QList<ListedRow>& rows,
                      const XmlLoadErrorList& xmlErrors = {}, QList<bool>* refusedOut = nullptr) {
    act.Create(dir.filePath(QStringLiteral("act.txt")));
    xml = xmlErrors;
    BlockingErrorsSection section(act, pass, fund, xml, [this](int id) { removed << id; });
    bool last = false;
    for (ListedRow row : rows) {
      section.ListRow(row);
      last = row.Refused;
      if (refusedOut) refusedOut->append(row.Refused);
    }
    // End is told whether the final row was refused and returns the section's total.
    total = section.End(last);
    act.Close();
  }

  // Reads the act as windows-1251 with CRLF lines; one trailing CRLF is dropped so the split gives
  // no empty last element, and an empty or unopenable file gives an empty list.
  QStringList Lines() const {
    QFile file(dir.filePath(QStringLiteral("act.txt")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringDecoder decode("windows-1251");
    QString text = decode(file.readAll());
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    return text.isEmpty() ? QStringList() : text.split(QStringLiteral("\r\n"));
  }
};

// The default family carries two trailing spaces while expected lines show "ИВАНОВ", so the
// section trims it.
ListedRow Row(int id, const QString& text, bool refused, const QString& nomib = "101",
              const QString& family = "ИВАНОВ  ") {
  ListedRow row;
  row.IdIll = id;
  row.Nomib = nomib;
  row.Family = family;
  row.ErrorText = text;
  row.Refused = refused;
  return row;
}

// Expected table row: 15 + 20 + 10 + 65 columns plus five bars is 115; the first three are
// right-justified, the error text left-justified.
QString Line(const QString& nomib, const QString& family, const QString& amount,
             const QString& text) {
  return "|" + nomib.rightJustified(15) + "|" + family.rightJustified(20) + "|" +
         amount.rightJustified(10) + "|" + text.leftJustified(65) + "|";
}

}  // namespace

TEST(BlockingErrorsSection, FixedLinesHaveTheirWidths) {
  EXPECT_EQ(BlockingErrorsSection::Head(),
            "|       Ист.бол.|             Фамилия|     Сумма|Ошибка:" + QString(58, ' ') + "|");
  EXPECT_EQ(BlockingErrorsSection::Head().size(), 115);
  EXPECT_EQ(BlockingErrorsSection::NextSheetLine(), "|" + QString(15, ' ') + "|" +
                                                        QString(20, ' ') + "|" + QString(10, ' ') +
                                                        "|Следующий МТЛ:" + QString(51, ' ') + "|");
  // A zero amount prints as "0" in the 10-wide column under a 36-wide label.
  EXPECT_EQ(BlockingErrorsSection::TotalLine(Money()),
            "|" + QString("ИТОГО СУММА ").rightJustified(36) + "|" +
                QString("0").rightJustified(10) + "|");
  // A case's amount as its column gives it.
  const std::pair<const char*, std::optional<std::int64_t>> amounts[] = {
      {"1234.5", 12345000},    {" 1500,25 ", 15002500}, {"-0.3", -3000},
      {"1.5e+05", 1500000000}, {"1 234", std::nullopt}, {"abc", std::nullopt}};
  // Units are ten-thousandths: "1234.5" gives 12345000; a comma works as the point, outer spaces
  // are trimmed, an exponent is accepted, and an inner space or letters give no value.
  for (const auto& [text, units] : amounts) {
    const std::optional<Money> amount = SectionAmount(QString::fromLatin1(text));
    EXPECT_EQ(amount.has_value(), units.has_value()) << text;
    if (amount && units) EXPECT_EQ(amount->units(), *units) << text;
  }
}

// Exactly 65 characters stays on one line; a 66th goes to a continuation line whose first three
// columns are blank.
TEST(BlockingErrorsSection, WrapsAt65Characters) {
  const QString exact(65, QLatin1Char('x'));
  EXPECT_EQ(BlockingErrorsSection::TextLines("1", "A", "", exact),
            QStringList{Line("1", "A", "", exact)});
  const QStringList two = BlockingErrorsSection::TextLines("1", "A", "", exact + "y");
  EXPECT_EQ(two, (QStringList{Line("1", "A", "", exact), Line("", "", "", "y")}));
  EXPECT_EQ(two[1].size(), 115);
}

// Case 5 is refused by its first row; its next row with text is listed below NextSheetLine, its
// empty-text row adds nothing, and case 6 with no text is not listed.
TEST(BlockingErrorsSection, RefusedCaseWithFurtherSheets) {
  QList<bool> refused;
  SectionRun run(Population::Local, false,
                 {Row(5, "Отс.зак.сл.в МТЛ.", true), Row(5, "Отс.проф.в МТЛ.", false),
                  Row(5, "", false), Row(6, "", false)},
                 {}, &refused);
  EXPECT_EQ(
      run.Lines(),
      (QStringList{"Обнаружены ошибки, по которым прием реестра пролеченных больных по "
                   "местному населению не возможен:",
                   Rule(), BlockingErrorsSection::Head(), Rule(),
                   Line("101", "ИВАНОВ", "", "Отс.зак.сл.в МТЛ."),
                   BlockingErrorsSection::NextSheetLine(), Line("", "", "", "Отс.проф.в МТЛ."),
                   Rule(), BlockingErrorsSection::TotalLine(Money()), ShortRule()}));
  EXPECT_EQ(refused, (QList<bool>{true, true, true, false}));
  // Every row of the refused case removes it; the other case stays.
  EXPECT_EQ(run.removed, (QList<int>{5, 5, 5}));
  EXPECT_EQ(run.total, Money());
}

TEST(BlockingErrorsSection, FindingsOnAFurtherSheetRefuseACaseListedWithSanctions) {
  // A case listed with sanctions whose next sheet has findings too is listed
  // again in full and refused from that sheet on; its later sheets come as
  // continuations. A case with sanctions on one sheet only stays.
  QList<bool> refused;
  // No row is refused up front, so the heading is the sanctions one; case 5 gains findings on a
  // second sheet and is refused from there.
  SectionRun run(Population::Local, false,
                 {Row(5, "Отс.проф.в МТЛ.", false), Row(5, "Отс.диаг.в МТЛ.", false),
                  Row(5, "Отс.рез.леч.в МТЛ.", false), Row(5, "", false),
                  Row(6, "Отс.проф.в МТЛ.", false, "202", "ПЕТРОВ"), Row(6, "", false)},
                 {}, &refused);
  EXPECT_EQ(
      run.Lines(),
      (QStringList{
          "Обнаружены ошибки по местному населению, на которые были наложены санкции МЭК:", Rule(),
          BlockingErrorsSection::Head(), Rule(), Line("101", "ИВАНОВ", "", "Отс.проф.в МТЛ."),
          Line("101", "ИВАНОВ", "", "Отс.диаг.в МТЛ."), BlockingErrorsSection::NextSheetLine(),
          Line("", "", "", "Отс.рез.леч.в МТЛ."), Line("202", "ПЕТРОВ", "", "Отс.проф.в МТЛ."),
          Rule(), BlockingErrorsSection::TotalLine(Money()), ShortRule()}));
  // Case 5's first row stays unrefused and each later row is refused; case 6, with findings on one
  // sheet, keeps false.
  EXPECT_EQ(refused, (QList<bool>{false, true, true, true, false, false}));
  EXPECT_EQ(run.removed, (QList<int>{5, 5, 5}));
}

// The fund writes no line for a stay that meets no other while its case
// stays in the registry; a case it refuses, by one row or by findings on two
// sheets, is listed with every finding, as it leaves the registry.
TEST(BlockingErrorsSection, TheFundListsEveryCaseItRefuses) {
  const QString refusedHeading =
      "Обнаружены ошибки, по которым прием реестра пролеченных больных по местному населению не "
      "возможен:";
  const QStringList nothing{
      "Ошибки, по которым прием реестра пролеченных больных по "
      "местному населению не возможен не обнаружены."};
  // Each case gives the rows fed in, the lines expected between the heads and the total, and the
  // ids expected in removed.
  const struct {
    const char* what;
    QList<ListedRow> rows;
    QStringList listed;  // the lines of the cases, between the heads and the total
    QList<int> removed;
  } cases[] = {
      {"sanctions on one sheet: kept, unlisted",
       {Row(5, "Отс.проф.в МТЛ.", false), Row(5, "", false)},
       {},
       {}},
      {"refused by its first sheet",
       {Row(5, "Отс.зак.сл.в МТЛ.", true), Row(5, "Отс.проф.в МТЛ.", false)},
       {Line("101", "ИВАНОВ", "", "Отс.зак.сл.в МТЛ."), BlockingErrorsSection::NextSheetLine(),
        Line("", "", "", "Отс.проф.в МТЛ.")},
       {5, 5}},
      {"refused by findings on two sheets, after a kept case",
       {Row(4, "Отс.диаг.в МТЛ.", false, "100", "СИДОРОВ"), Row(5, "Отс.проф.в МТЛ.", false),
        Row(5, "Отс.диаг.в МТЛ.", false), Row(5, "Отс.рез.леч.в МТЛ.", false)},
       {Line("101", "ИВАНОВ", "", "Отс.проф.в МТЛ."), Line("101", "ИВАНОВ", "", "Отс.диаг.в МТЛ."),
        BlockingErrorsSection::NextSheetLine(), Line("", "", "", "Отс.рез.леч.в МТЛ.")},
       {5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fund flag is true here, unlike the other tests.
    SectionRun run(Population::Local, true, c.rows);
    // An empty list means no case was listed, so the act holds only the "not found" sentence.
    if (c.listed.isEmpty()) {
      EXPECT_EQ(run.Lines(), nothing);
    } else {
      EXPECT_EQ(run.Lines(),
                QStringList({refusedHeading, Rule(), BlockingErrorsSection::Head(), Rule()}) +
                    c.listed +
                    QStringList({Rule(), BlockingErrorsSection::TotalLine(Money()), ShortRule()}));
    }
    EXPECT_EQ(run.removed, c.removed);
  }
}

// For the fund, the quiet case with sanctions only is left out while the refused one is listed.
TEST(BlockingErrorsSection, FundListsOnlyMeetingStaysOfTheLocalPass) {
  ListedRow quiet = Row(5, "Отс.проф.в МТЛ.", false);
  ListedRow meeting = Row(6, "Отс.зак.сл.в МТЛ.", true, "202", "ПЕТРОВ");
  // These two flags on the listed row bring an extra line ahead of the heading.
  meeting.SumMekMinusOne = true;
  meeting.NoInsurer = true;
  SectionRun run(Population::Local, true, {quiet, meeting});
  EXPECT_EQ(run.Lines(),
            (QStringList{"В базе присутствуют СМО, не действующие на территории Толвенской "
                         "области",
                         "Обнаружены ошибки, по которым прием реестра пролеченных больных по "
                         "местному населению не возможен:",
                         Rule(), BlockingErrorsSection::Head(), Rule(),
                         Line("202", "ПЕТРОВ", "", "Отс.зак.сл.в МТЛ."), Rule(),
                         BlockingErrorsSection::TotalLine(Money()), ShortRule()}));
  // The out-of-region pass lists every row also for the fund.
  SectionRun out(Population::OutOfRegion, true, {quiet});
  // The out-of-region pass with the fund flag still lists the quiet case, under the sanctions
  // heading.
  EXPECT_EQ(out.Lines().first(),
            "Обнаружены ошибки по иногороднему населению, на которые были наложены санкции МЭК:");
}

// Rows without text list nothing, and nothing is removed; the sentence names the population.
TEST(BlockingErrorsSection, NothingListed) {
  SectionRun local(Population::Local, false, {Row(5, "", false)});
  EXPECT_EQ(local.Lines(), QStringList{"Ошибки, по которым прием реестра пролеченных больных по "
                                       "местному населению не возможен не обнаружены."});
  EXPECT_TRUE(local.removed.isEmpty());
  SectionRun out(Population::OutOfRegion, false, {});
  EXPECT_EQ(out.Lines(), QStringList{"Ошибки, по которым прием реестра пролеченных больных по "
                                     "иногороднему населению не возможен не обнаружены."});
}

// A load finding is listed although no row has text, and its text is right-justified in the 65
// column, unlike row errors.
TEST(BlockingErrorsSection, XmlLoadFindingsWithoutListedRows) {
  SectionRun out(Population::OutOfRegion, false, {Row(5, "", false)},
                 {{"Неизвестная СМО;", "77", "СИДОРОВ"}});
  EXPECT_EQ(out.Lines(),
            (QStringList{"Обнаружены ошибки по иногороднему населению:", Rule(),
                         BlockingErrorsSection::Head(), Rule(),
                         "|" + QString("77").rightJustified(15) + "|" +
                             QString("СИДОРОВ").rightJustified(20) + "|" + QString(10, ' ') + "|" +
                             QString("Неизвестная СМО;").rightJustified(65) + "|",
                         Rule(), BlockingErrorsSection::TotalLine(Money()), ShortRule()}));
  // The section emptied the findings it wrote.
  EXPECT_TRUE(out.xml.isEmpty());
}

// The prefix is 20 characters, so 80 in all: 65 on the case's line, 15 on a continuation.
TEST(BlockingErrorsSection, LongLoadFindingGoesOnBelowItsCase) {
  const QString refusal = "Случай не загружен: " + QString(60, QLatin1Char('e'));
  SectionRun out(Population::Local, false, {},
                 {{refusal, "77", "СИДОРОВ"}, {"Неизвестная СМО;", "78", "ПЕТРОВ"}});
  const QStringList lines = out.Lines();
  // Ten lines: heading, rule, head, rule, two lines of the long finding, the short finding, rule,
  // total, short rule.
  ASSERT_EQ(lines.size(), 10) << lines.join('\n').toStdString();
  EXPECT_EQ(lines[4], Line("77", "СИДОРОВ", "", refusal.left(65)));
  EXPECT_EQ(lines[5], Line("", "", "", refusal.mid(65)));
  EXPECT_TRUE(lines[6].endsWith(" Неизвестная СМО;|")) << lines[6].toStdString();
  // Indices 1 to 6 are the rules, head and finding lines, each 115 wide.
  for (const QString& line : lines.mid(1, 6)) EXPECT_EQ(line.size(), 115) << line.toStdString();
}

// Each case counts its amount once: 100.5 for case 5 plus 20 for case 6 is 120.5, that is 1205000
// units; case 5's second row adds nothing.
TEST(BlockingErrorsSection, AmountsAddUpOncePerCase) {
  ListedRow first = Row(5, "Отс.зак.сл.в МТЛ.", true);
  first.AmountText = "100.5";
  ListedRow second = Row(5, "Отс.проф.в МТЛ.", false);
  second.AmountText = "100.5";
  ListedRow other = Row(6, "Отс.проф.в МТЛ.", false);
  other.AmountText = "20";
  SectionRun run(Population::OutOfRegion, false, {first, second, other});
  EXPECT_EQ(run.total, Money::FromUnits(1205000));
  EXPECT_EQ(run.Lines()[4], Line("101", "ИВАНОВ", "100.5", "Отс.зак.сл.в МТЛ."));
  // The total line is the last but one, just above the short rule.
  EXPECT_EQ(run.Lines().mid(run.Lines().size() - 2, 1),
            QStringList{BlockingErrorsSection::TotalLine(Money::FromUnits(1205000))});
}
