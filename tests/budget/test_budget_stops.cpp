// The budget intake's stops, and the listing and removal of blocking stays.
#include <gtest/gtest.h>

#include <functional>

#include "budget_fixture.h"
#include "domain/act_file.h"
#include "reception/frame/reception_run.h"
#include "workbook/workbook.h"
#include "workbook/worksheet.h"

namespace kelmo::test {
namespace {

// Builds a date in March 2026, so the stays below can be written by day alone.
const QDate M(int day) {
  return QDate(2026, 3, day);
}

// Makes one stay for АНДРЕЕВ from 2 to 12 March and sets its first sheet's Oplat. The default 2
// matches the OPLAT=2 that the tests look for in REPORTS. The cases below pass 0 for a sheet
// without a payment kind and 1 for a registry with no budget sheet.
std::vector<BudgetStay> OneStay(int oplat = 2) {
  std::vector<BudgetStay> stays{Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12))};
  stays[0].Sheets[0].Oplat = oplat;
  return stays;
}

// Puts a link to `target` (a name of the folder) under `name`, in place of
// the file there.
void PutLinkOver(const QString& folder, const QString& name, const QString& target) {
  const QString path = QDir(folder).filePath(name);
  // QFile::link does not overwrite an existing entry, so the file must go first. When target
  // equals name, this removal is what leaves a link pointing at itself.
  QFile::remove(path);
  // The link's target is resolved inside the folder, so a target that was never written, such as
  // gone.dbf, gives a link that leads nowhere.
  ASSERT_TRUE(QFile::link(QDir(folder).filePath(target), path));
}

// The closing sentence of a stop for missing files. StopBlock wraps it into the block that ends
// the protocol.
const QString kFilesMissing = QStringLiteral(
    "Дальнейший прием отчета не возможен, в связи с тем, что не найдены все необходимые файлы.");

// Runs each case on a fresh fixture. It checks the stop reported, the protocol's last lines,
// whether one banner was raised, that exactly one entry was shown, and that no REPORTS row with
// OPLAT=2 was left behind.
TEST(BudgetStops, EachStopWritesItsLines) {
  struct Case {
    const char* what;
    std::function<void(BudgetFixture&)> prepare;
    // The stop the run must report for this case.
    BudgetStop stop;
    QStringList tail;  // the protocol's last lines
    // True when the stop must raise exactly one banner; false when it must raise none.
    bool banner;
  };
  // Shared tail of the receiving-mode file stops and of the missing-register case.
  const QStringList block = StopBlock({kFilesMissing});
  const Case cases[] = {
      {"otpusk.dbf missing",
       [](BudgetFixture& f) {
         BudgetRegistryShape shape;
         // The registry is written without otpusk.dbf.
         shape.Otpusk = false;
         WriteBudgetRegistry(f.registry, OneStay(), shape);
       },
       BudgetStop::FilesMissing,
       QStringList{QStringLiteral("Отсутствует файл otpusk.dbf.")} + block, true},
      // A link that leads nowhere under a table's name counts as missing, as
      // the registry folder's look before the run counts it.
      {"stacion.dbf a link to a file that is not there",
       [](BudgetFixture& f) {
         WriteBudgetRegistry(f.registry, OneStay());
         // stacion.dbf is replaced by a link to gone.dbf, a file that is never written.
         PutLinkOver(f.registry, QStringLiteral("stacion.dbf"), QStringLiteral("gone.dbf"));
       },
       BudgetStop::FilesMissing,
       QStringList{QStringLiteral("Отсутствует файл stacion.dbf.")} + block, true},
      {"mtl.dbf a link to itself",
       [](BudgetFixture& f) {
         WriteBudgetRegistry(f.registry, OneStay());
         // A self-link cannot be resolved to a file, so it must count as missing like an absent
         // table.
         PutLinkOver(f.registry, QStringLiteral("mtl.dbf"), QStringLiteral("mtl.dbf"));
       },
       BudgetStop::FilesMissing, QStringList{QStringLiteral("Отсутствует файл mtl.dbf.")} + block,
       true},
      {"otpusk.dbf missing when forming",
       [](BudgetFixture& f) {
         // Receiving off is the forming mode. Here the protocol ends with a blank line and the
         // missing-file line, with no StopBlock after them.
         f.in.Receiving = false;
         BudgetRegistryShape shape;
         shape.Otpusk = false;
         WriteBudgetRegistry(f.registry, OneStay(), shape);
       },
       BudgetStop::FilesMissing,
       {QString(), QStringLiteral("Отсутствует файл otpusk.dbf.")},
       true},
      {"no REANIM",
       [](BudgetFixture& f) {
         BudgetRegistryShape shape;
         shape.Reanim = false;
         // Both fields are dropped, yet the receiving message names only REANIM.
         shape.Otdelenie = false;
         WriteBudgetRegistry(f.registry, OneStay(), shape);
       },
       BudgetStop::MtlStructure,
       StopBlock(
           {QStringLiteral("Дальнейший прием отчета не возможен, в связи с тем, что не верная"),
            QStringLiteral("структура файла mtl.dbf(нет поля REANIM).")}),
       true},
      {"no OTDELENIE when forming",
       [](BudgetFixture& f) {
         f.in.Receiving = false;
         BudgetRegistryShape shape;
         // In forming mode the message starts with "Формирование и прием" and names OPLAT or
         // OTDELENIE together.
         shape.Otdelenie = false;
         WriteBudgetRegistry(f.registry, OneStay(), shape);
       },
       BudgetStop::MtlStructure,
       StopBlock(
           {QStringLiteral("Формирование и прием отчета не возможен, в связи с тем, что не верная"),
            QStringLiteral("структура файла mtl.dbf(нет поля OPLAT или OTDELENIE).")}),
       true},
      {"a sheet without payment kind",
       [](BudgetFixture& f) {
         f.in.Receiving = false;
         // Oplat 0 leaves the only sheet without a payment kind. The stop lists that sheet in a
         // table ruled by 75 dashes and ends with the economist's signature line.
         WriteBudgetRegistry(f.registry, OneStay(0));
       },
       BudgetStop::PaymentKind,
       {RuleLine(QLatin1Char('-'), 75),
        QStringLiteral(
            "|          101/1|             АНДРЕЕВ|           ИВАН|            ИВАНОВИЧ|"),
        RuleLine(QLatin1Char('-'), 75), QString(), QStringLiteral("Подпись экономиста:")},
       true},
      {"no register", [](BudgetFixture& f) { WriteBudgetRegistry(f.registry, OneStay()); },
       BudgetStop::RegisterMissing, block, true},
      {"no stay of the period",
       [](BudgetFixture& f) {
         // An April period while the only stay is in March, so no stay falls in it. This stop
         // raises no banner.
         f.in.PeriodStart = QDate(2026, 4, 1);
         f.in.PeriodEnd = QDate(2026, 4, 30);
         WriteBudgetRegistry(f.registry, OneStay());
         WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("10000"), 10, {}, QString());
       },
       BudgetStop::NoStays,
       {QStringLiteral("В базе не найден ни один больной, относящийся к выбранному периоду.")},
       false},
      {"an invoice without its total row",
       [](BudgetFixture& f) {
         WriteBudgetRegistry(f.registry, OneStay());
         WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("10000"), 10, {}, QString());
         // Opens the invoice that WriteBudgetWorkbooks wrote, puts Итого into cell (17, 1), and
         // saves it over itself. The intake must then reject the layout with InvoiceLayout.
         auto book = workbook::Workbook::Open(
             QDir(f.registry).filePath(QStringLiteral("sfakt1.xlsx")).toStdString());
         book->ActiveSheet().SetText(17, 1, "Итого");
         book->SaveAs(QDir(f.registry).filePath(QStringLiteral("sfakt1.xlsx")).toStdString());
       },
       BudgetStop::InvoiceLayout,
       {QStringLiteral("Неверный формат файла счет-фактуры! Дальнейший прием невозможен.")},
       false},
  };
  for (const Case& c : cases) {
    // A new fixture per case keeps one case's registry, database and protocol from reaching the
    // next.
    BudgetFixture f;
    c.prepare(f);
    const BudgetOutcome out = f.Run();
    EXPECT_EQ(out.Stop, c.stop) << c.what;
    // Compares only the protocol's last c.tail.size() lines. On a mismatch it prints the whole
    // protocol.
    EXPECT_EQ(f.protocol.mid(f.protocol.size() - c.tail.size()), c.tail)
        << c.what << "\n"
        << f.protocol.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f.banners, c.banner ? 1 : 0) << c.what;
    EXPECT_EQ(f.shown.size(), 1) << c.what;
    // Every stop must leave no REPORTS row with OPLAT=2.
    EXPECT_TRUE(f.Rows(QStringLiteral("select REPN from REPORTS where OPLAT=2")).isEmpty())
        << c.what;
  }
}

TEST(BudgetStops, ExpiringLicencesAreListedShownAndSounded) {
  BudgetFixture f;
  // One licence row ending on 20.04.2026. The protocol is expected to name it under the profile
  // Терапевтический.
  f.db.Insert(QStringLiteral("PASS_LPU"), {{QStringLiteral("LPU_CODE"), 1},
                                           {QStringLiteral("TIP_STAC"), 1},
                                           {QStringLiteral("PROF_CODE"), 1},
                                           {QStringLiteral("MZ"), 2},
                                           {QStringLiteral("DATE_BEG"), Day(2020, 1, 1)},
                                           {QStringLiteral("DATE_END"), Day(2026, 4, 20)}});
  f.Run();
  EXPECT_EQ(f.protocol.mid(10, 2),
            (QStringList{QStringLiteral("Обнаружены заканчивающиеся лицензии:"),
                         QStringLiteral("Терапевтический. Окончание лицензии: 20.04.2026")}));
  // The attention sound follows the warning at once.
  const QStringList events = f.user.events;
  // Events are recorded in order, so the beep must be the event right after the warning message.
  const qsizetype warning =
      events.indexOf(QStringLiteral("message: Внимание, обнаружены заканчивающиеся лицензии..."));
  ASSERT_GE(warning, 0) << events.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(events.value(warning + 1), QStringLiteral("beep"));
}

TEST(BudgetStops, NoBudgetSheetAskedTwice) {
  // The same question is answered No in the first run and Yes in the second.
  for (const bool load : {false, true}) {
    BudgetFixture f;
    // Oplat 1 gives a registry with no budget sheet, which makes the intake ask whether to load
    // anyway.
    WriteBudgetRegistry(f.registry, OneStay(1));
    WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("0"), 0, {}, QString());
    // Queues the scripted answer that the question will consume.
    f.ui.messageAnswers.push_back(load ? MessageAnswer::Yes : MessageAnswer::No);
    const BudgetOutcome out = f.Run();
    // The first message call must be the question, with its "\n\r" kept exactly as written.
    EXPECT_EQ(
        f.ui.CallsOf(ScriptedInteraction::Kind::Message).front().text,
        QStringLiteral("Не найден ни одной больной с формой оплаты бюджет.\n\rВсе равно загрузить "
                       "данные в базу?"));
    if (load) {
      // Answering Yes loads the data despite the missing budget sheet and reports ForcedLoad.
      EXPECT_EQ(out.Stop, BudgetStop::ForcedLoad);
      // The recount after the loading is the progress window's last phase;
      // the window is closed before the closing message.
      const QStringList events = f.user.events;
      EXPECT_EQ(events.mid(events.size() - 3),
                (QStringList{QStringLiteral("Расчет кол-ва койко-дней..."), QStringLiteral("end"),
                             QStringLiteral("message: Kelmo.exe")}));
      // Loaded and recounted, nothing checked or costed.
      EXPECT_EQ(f.Rows(QStringLiteral("select m.KD, m.KDOMS, s.KDMTL from MTL m join STACION s on "
                                      "s.ID_ILL=m.ID_ILL where m.REPN=%1")
                           .arg(out.ReportNumber)),
                QStringList{QStringLiteral("10|10|10")});
    } else {
      // Answering No loads nothing: the report number stays 0, the summary shows a zero sum, and
      // no budget report is saved.
      EXPECT_EQ(out.Stop, BudgetStop::NothingToLoad);
      EXPECT_EQ(out.ReportNumber, 0);
      EXPECT_TRUE(f.Has(QStringLiteral("Ни один случай не загружен.")));
      EXPECT_TRUE(f.Has(QStringLiteral("      Сумма по расчетам: 0.00 р.")));
      EXPECT_TRUE(f.Rows(QStringLiteral("select REPN from REPORTS where OPLAT=2")).isEmpty());
    }
  }
}

TEST(BudgetStops, BlockingStaysAreListedAndRemoved) {
  BudgetFixture f;
  std::vector<BudgetStay> stays;
  // A stay with no error, which must stay loaded.
  stays.push_back(Stay(1, QStringLiteral("АНДРЕЕВ"), M(2), M(12)));
  // Three sheets; the second has an unknown diagnosis, the third is carried.
  BudgetStay three = Stay(2, QStringLiteral("БОРИСОВ"), M(1), M(10));
  SplitLastSheet(three, M(4)).Diag = QStringLiteral("X99");
  SplitLastSheet(three, M(7)).Diag = QStringLiteral("I10");
  stays.push_back(three);
  // The same patient twice at overlapping dates, names stored in page 866.
  BudgetStay a = Stay(3, QStringLiteral("ВАСИЛЬЕВ"), M(1), M(11));
  a.NamesInPage866 = true;
  // Stay 4 starts on 10 March, while stay 3 runs to 11 March, so they overlap on 10 and 11 March.
  BudgetStay b = Stay(4, QStringLiteral("ВАСИЛЬЕВ"), M(10), M(20));
  b.NamesInPage866 = true;
  stays.push_back(a);
  stays.push_back(b);
  WriteBudgetRegistry(f.registry, stays);
  // The second register row carries ИТОГО in its number column. The protocol still lists stay 102
  // with 9000 and totals the listed amounts as 9000.
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("10000"), 10,
                       {{QStringLiteral("101"), QStringLiteral("АНДРЕЕВ"), QDate(1960, 5, 20),
                         QStringLiteral("10000")},
                        {QStringLiteral("ИТОГО"), QStringLiteral("БОРИСОВ"), QDate(1960, 5, 20),
                         QStringLiteral("9000")}},
                       QString());
  const BudgetOutcome out = f.Run();
  // The run finishes without a stop but must not accept the report, because a blocking stay was
  // found.
  ASSERT_EQ(out.Stop, BudgetStop::None) << f.protocol.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(out.Accepted);
  // The error table's rows start four lines below this heading.
  const int at = static_cast<int>(f.protocol.indexOf(QStringLiteral(
      "Обнаружены ошибки, по которым прием реестра пролеченных больных не возможен:")));
  ASSERT_GE(at, 0) << f.protocol.join(QLatin1Char('\n')).toStdString();
  const QString blank = QStringLiteral("|               |                    |          |");
  // The two error texts run together and are cut at 65 characters. The first piece goes on the row
  // with number, name and amount.
  EXPECT_EQ(f.protocol.mid(at + 4, 1),
            QStringList{
                QStringLiteral("|            102|             БОРИСОВ|      9000|") +
                QStringLiteral("Несоот.диаг.МЭСу по осн.заб.(3010101, X99).Несущ.шифр МКБ по осн.")
                    .leftJustified(65) +
                QLatin1Char('|')});
  // The rest of the text, "забол.", continues on a row whose first three columns are blank.
  EXPECT_EQ(f.protocol.value(at + 5),
            blank + QStringLiteral("забол.").leftJustified(65) + QLatin1Char('|'));
  EXPECT_TRUE(f.Has(QStringLiteral("|                        ИТОГО СУММА |      9000|")));
  // The overlapping stays, their names readable.
  EXPECT_TRUE(f.Has(
      QStringLiteral("В базе обнаружены случаи госпитализации с перекрытием сроков лечения:")));
  // Stay 3's row shows the names readably even though they were stored in page 866, along with its
  // dates from 1 to 11 March.
  EXPECT_TRUE(
      f.Has(QStringLiteral("|          103/3|            ВАСИЛЬЕВ|           ИВАН|       "
                           "ИВАНОВИЧ|20.05.1960|  1|01.03.2026|11.03.2026|")))
      << f.protocol.join(QLatin1Char('\n')).toStdString();
  // The blocking stay left with all its rows (the loading keeps the names
  // as they are stored).
  EXPECT_EQ(
      f.Rows(QStringLiteral("select count(*) from STACION where REPN=%1").arg(out.ReportNumber)),
      QStringList{QStringLiteral("3")});
  // Stay 2, which blocks, is gone. Stays 1, 3 and 4 remain, which gives the count of 3 above: the
  // overlapping stays are listed but not removed.
  EXPECT_TRUE(
      f.Rows(QStringLiteral("select ID_ILL from STACION where FAMILY='БОРИСОВ'")).isEmpty());
  // The remaining MTL rows are one sheet each for АНДРЕЕВ and the two ВАСИЛЬЕВ stays, 3 in all.
  // All three of БОРИСОВ's sheets were removed with his stay.
  EXPECT_EQ(f.Rows(QStringLiteral("select count(*) from MTL where REPN=%1").arg(out.ReportNumber)),
            QStringList{QStringLiteral("3")});
}

// A register amount that is not a number ends the pass that reads it: the
// stay stays listed, the section is closed, the act says why, and the run
// ends with the error, so no section's total is too low without a sign.
TEST(BudgetStops, RegisterAmountThatIsNoNumberEndsTheRun) {
  BudgetFixture f;
  BudgetStay s = Stay(2, QStringLiteral("БОРИСОВ"), M(2), M(12));
  // An unknown diagnosis makes the stay blocking, so its register amount is read for the listing.
  s.Sheets[0].Diag = QStringLiteral("X99");
  WriteBudgetRegistry(f.registry, {s});
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("10000"), 10,
                       {{QStringLiteral("102"), QStringLiteral("БОРИСОВ"), QDate(1960, 5, 20),
                         QStringLiteral("девять тысяч")}},
                       QString());
  // The run must end by throwing. If it returns instead, the test fails.
  try {
    f.Run();
    FAIL() << "the run went on";
  } catch (const std::exception& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              QStringLiteral("Сумма больного 102 в реестре пролеченных больных sreestr1.xlsx не "
                             "является числом: \"девять тысяч\""));
  }
  // The act is read back from the saved protocol file after the exception.
  const QStringList act = ReadProtocol(f.ProtocolName());
  // The stay is listed with the amount as the register gives it.
  EXPECT_EQ(act.filter(QStringLiteral("|            102|             БОРИСОВ|девять тысяч|Несоот."))
                .size(),
            1)
      << act.join(QLatin1Char('\n')).toStdString();
  // The unreadable amount adds nothing, so the closed section's total is 0.
  EXPECT_TRUE(act.contains(QStringLiteral("|                        ИТОГО СУММА |         0|")));
  // The section ends with the line saying the check pass was broken off, and it carries the
  // exception's text.
  EXPECT_TRUE(
      act.contains(QStringLiteral("Проверка ошибок прервана: Сумма больного 102 в реестре "
                                  "пролеченных больных sreestr1.xlsx не является числом: "
                                  "\"девять тысяч\"")));
}

// The check pass failing half-way: the blocking stays found before the
// failure go with all their rows, and the protocol ends saying the intake was
// broken, not with a summary.
TEST(BudgetStops, ChecksFailingHalfWayRemoveTheBlockingStaysFoundSoFar) {
  BudgetFixture f;
  // The blocking stay comes first, so it is found before the pass fails.
  BudgetStay blocking = Stay(1, QStringLiteral("БОРИСОВ"), M(1), M(10));
  blocking.Sheets[0].Diag = QStringLiteral("X99");
  WriteBudgetRegistry(f.registry, {blocking, Stay(2, QStringLiteral("АНДРЕЕВ"), M(2), M(12)),
                                   Stay(3, QStringLiteral("ВАСИЛЬЕВ"), M(13), M(20))});
  WriteBudgetWorkbooks(f.registry, 1, *Money::FromString("10000"), 10, {}, QString());
  // The scripted user fails during the check phase at step 2, partway through the three stays.
  f.user.failPhase = QStringLiteral("Проверка ошибок...");
  f.user.failAtStep = 2;
  try {
    f.Run();
    FAIL() << "the intake ran through";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "отказ на записи 2");
  }
  // The blocking stay found before the failure is removed, while both other stays remain.
  EXPECT_TRUE(
      f.Rows(QStringLiteral("select ID_ILL from STACION where FAMILY='БОРИСОВ'")).isEmpty());
  EXPECT_EQ(f.Rows(QStringLiteral(
                "select count(*) from STACION where FAMILY in ('АНДРЕЕВ', 'ВАСИЛЬЕВ')")),
            QStringList{"2"});
  const QStringList protocol = ReadProtocol(f.ProtocolName());
  ASSERT_GE(protocol.size(), 2);
  // The protocol ends with the broken check pass, then the broken run, both carrying the failure's
  // text.
  EXPECT_EQ(protocol.value(protocol.size() - 2),
            QStringLiteral("Проверка ошибок прервана: отказ на записи 2"));
  EXPECT_EQ(protocol.last(), QStringLiteral("Работа прервана из-за ошибки: отказ на записи 2"));
  // No signature line appears, so no summary was written after the failure.
  EXPECT_FALSE(protocol.contains(QStringLiteral("Подпись экономиста:")));
}

}  // namespace
}  // namespace kelmo::test
