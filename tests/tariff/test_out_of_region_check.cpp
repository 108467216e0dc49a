// The out-of-region check over DBF registries built by code: the field cases
// and the protocol lines they give, the cases the check selects, the whole
// protocol, the archive made by the stand-in archiver (tests/fixtures/bin/rar
// on PATH) and its copy, the registry without findings, the missing tables,
// and the archiver's failure paths.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <deque>
#include <optional>

#include "domain/run_state.h"
#include "out_of_region_registry.h"
#include "tariff/out_of_region_check.h"
#include "tariff/out_of_region_rules.h"

namespace kelmo::tariff {
namespace {

using test::CleanOutOfRegionCase;
using test::CleanOutOfRegionSheet;
using test::CleanRepresentative;
using test::With;

// Returns the application Qt already has, or makes one the first time, which later calls then
// reuse. argc and argv are static because QCoreApplication keeps references to them for as long as
// it lives. SetUp calls this before every test, so the check always runs with an application
// object present.
QCoreApplication& CoreApp() {
  static int argc = 1;
  static char name[] = "tariff_tests";
  static char* argv[] = {name, nullptr};
  if (auto* app = QCoreApplication::instance()) return *app;
  static QCoreApplication app(argc, argv);
  return app;
}

const QString kStandInFolder = QStringLiteral(KELMO_SOURCE_DIR "/tests/fixtures/bin");

// PATH for the test's lifetime.
class ScopedPath {
 public:
  // Reads PATH when it is built and writes that same value back in the destructor. Each test, and
  // each pass of the archiver loop, therefore gets back the PATH it started with.
  explicit ScopedPath(const QByteArray& path) : old_(qgetenv("PATH")) { qputenv("PATH", path); }
  ~ScopedPath() { qputenv("PATH", old_); }

 private:
  QByteArray old_;
};

// Stands in for the user of CheckOutOfRegionRegistry and records each call it receives. The tests
// then assert on the progress, messages, icons, archive-copy proposals and protocol views without
// any dialog being shown.
class RecordingCheckUser : public OutOfRegionCheckUser {
 public:
  // Records the caption and case count as one string. In the selection test, three selected cases
  // give "Проверка иногородних 3".
  void BeginProgress(const QString& caption, int caseCount) override {
    progress << QStringLiteral("%1 %2").arg(caption).arg(caseCount);
  }
  // Counted rather than listed, so a test can compare the step count with the number of cases the
  // check went through.
  void StepProgress() override { ++steps; }
  void EndProgress() override { progress << QStringLiteral("end"); }
  void Message(const QString& caption, const QString& text, RunMessageIcon icon) override {
    messages << caption + QStringLiteral(" | ") + text;
    icons.push_back(icon);
  }
  // Every proposed name is recorded, and the answers are handed out in queue order. When the queue
  // is empty the answer is an empty string, the same answer the archiver test gives for a
  // cancelled dialog.
  QString ChooseArchiveCopy(const QString& proposedName) override {
    proposed << proposedName;
    if (answers.empty()) return {};
    const QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
  // Records the path held in the run state at the moment the viewer is called, not the path in the
  // result. The tests therefore check the path the viewer would actually open.
  void ShowProtocol(bool archiveMode) override {
    shown << TheRunState().ProtocolPath;
    archiveModes.push_back(archiveMode);
  }

  // Each list is filled by its own callback, and each grows by one entry per call.
  QStringList progress, messages, proposed, shown;
  std::vector<RunMessageIcon> icons;
  std::vector<bool> archiveModes;
  std::deque<QString> answers;
  int steps = 0;
};

// Returns an empty array when the file cannot be opened. A missing archive or copy then shows up
// as a mismatch in the comparison, not as a crash.
QByteArray ReadBytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The protocol's lines; every line must end in CR LF.
QStringList ProtocolLines(const QString& path) {
  // Reads the raw bytes, so the line-ending checks below see the file exactly as it was written.
  const QByteArray bytes = ReadBytes(path);
  EXPECT_TRUE(bytes.endsWith("\r\n")) << path.toStdString();
  // A bare LF would add to the first count but not to the second, so equal counts mean every line
  // ends in CR LF.
  EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
  QStringDecoder decode("windows-1251");
  // Splitting text that ends in CR LF leaves one empty element at the end. For example,
  // "a\r\nb\r\n" gives a, b and "", and the next line drops that last element.
  QStringList lines = QString(decode(bytes)).split(QStringLiteral("\r\n"));
  lines.removeLast();
  return lines;
}

// The prefix the check writes before each finding of a case. The tests build the history number as
// 500 plus the case id, the number the clean fixture cases carry.
QString Label(int nomib) {
  return QStringLiteral(" - ПЕТРОВ П.И. (№ ист.бол. %1)").arg(nomib);
}

class OutOfRegionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CoreApp();
    ResetRunState();
    folder = dir.filePath(QStringLiteral("реестр марта"));
    QDir().mkpath(folder);
    qputenv("KELMO_RAR_LOG", dir.filePath(QStringLiteral("rar.log")).toLocal8Bit());
    qunsetenv("KELMO_RAR_FAIL");
  }
  // Unsets the log variable so a later test that does not set it finds no log path from this one.
  void TearDown() override { qunsetenv("KELMO_RAR_LOG"); }

  // March 2026, in-patient type 1, at the city level "Г". The institution name carries extra
  // spaces, which Head expects trimmed. Started fixes the protocol's name: 02.04.2026 09:30:05
  // gives Инг_02042026093005.
  OutOfRegionCheckInputs Inputs() const {
    OutOfRegionCheckInputs in;
    in.Folder = folder;
    in.Month = 3;
    in.Year = 2026;
    in.StacType = 1;
    in.LpuName = QStringLiteral("  Городская больница № 1 ");
    in.LpuLevel = QStringLiteral("Г");
    in.Started = QDateTime(QDate(2026, 4, 2), QTime(9, 30, 5));
    return in;
  }

  // PATH is changed only for this call and is joined with ':' in the Unix way. The Inputs are
  // built fresh on every call, so every Run in a test shares the same start time.
  OutOfRegionCheckResult Run() {
    const ScopedPath path(kStandInFolder.toLocal8Bit() + ':' + qgetenv("PATH"));
    return CheckOutOfRegionRegistry(Inputs(), user);
  }

  // The eight lines every protocol begins with. The month in the period is written without a
  // leading zero (01.3.2026), while the check date is padded (02.04.2026). Tests append their own
  // lines after these.
  QStringList Head() const {
    return {"Проверка отчета по иногородним",
            "",
            "ЛПУ: Городская больница № 1",
            "Отчет за период с 01.3.2026 по 31.3.2026",
            "Дата проверки: 02.04.2026. Время проверки: 09:30:05.",
            "",
            "Обнаружены ошибки заполнения:",
            ""};
  }

  // The temporary folder is removed when the test ends and holds the registry folder and the
  // archiver log.
  QTemporaryDir dir;
  QString folder;
  RecordingCheckUser user;
};

// One case of the registry: the changes to a clean case, to its sheets (one
// clean sheet each; more entries make more sheets, NOM_MTL in order) and to
// its representative (none without), and the lines it must give.
struct FieldCase {
  const char* what;
  QVariantMap stac;
  // Each map here makes one sheet of the case, numbered from 1 in list order, and an empty map
  // makes a clean sheet.
  std::vector<QVariantMap> sheets;
  // nullopt writes no representative row for the case, while an empty map writes a clean one.
  std::optional<QVariantMap> parent;
  // The finding suffixes expected after the case's label, in the order the check writes them.
  QStringList lines;
};

// A null QVariant, used for a field left blank. The cases show some blank fields read as 0, such
// as the completeness field.
const QVariant kBlank;

// Case i of this list becomes registry case i + 1, whose history number is 501 + i. The fields
// that each entry does not change stay at their clean values.
std::vector<FieldCase> FieldCases() {
  // The trailing space belongs to the protocol line, because the expected lines are compared
  // whole.
  const QString impossible = QStringLiteral(": невозможное зн. поля \"%1\" ");
  return {
      {"a clean case", {}, {{}}, std::nullopt, {}},
      {"volumes of examination and treatment",
       {},
       {{{"STAN_OBSL", 0}, {"STAN_LECEN", 5}}},
       std::nullopt,
       {impossible.arg("Объём обследования"), impossible.arg("Объём лечения")}},
      {"quality criteria, and a blank complexity",
       {},
       {{{"KACH_MES", 3}, {"KURACIA", kBlank}}},
       std::nullopt,
       {impossible.arg("Критерии качества стандарта медицинской помощи"),
        impossible.arg("Категория сложности курации")}},
      {"urgency 2; a blank completeness reads as 0",
       {},
       {{{"EXTREN", 2}, {"INTERRUPT", kBlank}}},
       std::nullopt,
       {impossible.arg("Экстренность")}},
      {"a sheet's result 7 is impossible and differs from the case's",
       {},
       {{{"RES_LECHEN", 7}}},
       std::nullopt,
       {impossible.arg("Результат госпитализации"), ": Несоот.рез.леч.по стац.карте и посл.МТЛ. "}},
      {"a sheet's outcome 8 is impossible and differs from the case's",
       {},
       {{{"ISHOD_LECE", 8}}},
       std::nullopt,
       {impossible.arg("Исход госпитализации"), ": Несоот.исход.леч.по стац.карте и посл.МТЛ. "}},
      {"no profile, diagnosis or doctor's speciality",
       {},
       {{{"PROFILE", 0}, {"STAC_DIAG", kBlank}, {"VR_SPEC", kBlank}}},
       std::nullopt,
       {": Отсутствие профиля в МТЛ", ": Отсутствие диагноза в МТЛ",
        ": У иногороднего больного не указана специальность врача"}},
      {"MES code 2999999 is not round-the-clock care",
       {},
       {{{"KOD_MES", "2999999"}}},
       std::nullopt,
       {": Несоответствие кода МЭС типу стационара "}},
      {"MES code 6000000 is round-the-clock care",
       {},
       {{{"KOD_MES", "6000000"}}},
       std::nullopt,
       {}},
      {"a MES code that is no number fits no type",
       {},
       {{{"KOD_MES", "31A"}}},
       std::nullopt,
       {": Несоответствие кода МЭС типу стационара "}},
      {"a third accompanying disease at a city hospital",
       {},
       {{{"MES_ACC3", "1"}, {"ACCOMP3", "I11"}, {"ACCOMP_L3", 1}}},
       std::nullopt,
       {": Кол-во соп.заб.прев.допуст.кол-во для город.и район.уровней"}},
      {"intensive care without its MES code",
       {},
       {{{"INTENSIV", 1}, {"REANIM", 0}}},
       std::nullopt,
       {": Нет кода МЭС по реанимации"}},
      {"intensive care with its MES code",
       {},
       {{{"INTENSIV", 1}, {"REANIM", 5}}},
       std::nullopt,
       {}},
      {"a parent staying without the days",
       {},
       {{{"APPEND", 1}, {"APP_KD", 0}}},
       std::nullopt,
       {": Не указано кол-во дней совместного нахождения с ребенком одного из родителей"}},
      {"a last sheet of another kind: its rows and the comparisons are skipped",
       {},
       {{{"STAN_OBSL", 9}}, {{"VIDMTL", 3}, {"STAN_OBSL", 9}, {"RES_LECHEN", 4}}},
       std::nullopt,
       {impossible.arg("Объём обследования")}},
      {"sheets all of another kind give nothing",
       {},
       {{{"VIDMTL", 5}, {"PROFILE", 0}, {"RES_LECHEN", 4}}},
       std::nullopt,
       {}},
      {"the last paid sheet is compared; an unpaid one is not read",
       {},
       {{{"RES_LECHEN", 2}}, {}, {{"OPLAT", 0}, {"RES_LECHEN", 3}, {"PROFILE", 0}}},
       std::nullopt,
       {}},
      {"document type 15",
       {{"DOKUMENT", 15}},
       {{}},
       std::nullopt,
       {impossible.arg("Тип документа")}},
      {"sex 3", {{"POL", 3}}, {{}}, std::nullopt, {impossible.arg("Биологический пол пациента")}},
      {"no birth date", {{"DR", kBlank}}, {{}}, std::nullopt, {": Отсутствие даты рождения\" "}},
      {"neither policy nor document number",
       {{"NUMBER", kBlank}, {"D_NOMBER", kBlank}},
       {{}},
       std::nullopt,
       {": Не записан ни один документ\" "}},
      {"insurer \"0\"",
       {{"POLIS", "0"}},
       {{}},
       std::nullopt,
       {": Отсутствует код страховой компании"}},
      {"no insurer",
       {{"POLIS", kBlank}},
       {{}},
       std::nullopt,
       {": Отсутствует код страховой компании"}},
      {"no social status",
       {{"F_STATUS", 0}},
       {{}},
       std::nullopt,
       {": У иногороднего больного не указан социальный статус"}},
      {"no citizenship with a passport",
       {{"F_OKSM", kBlank}},
       {{}},
       std::nullopt,
       {": У иногороднего больного не указано гражданство"}},
      {"no passport without a temporary certificate",
       {{"VPOLIS", 1}, {"D_SERIA", kBlank}, {"D_NOMBER", kBlank}},
       {{}},
       std::nullopt,
       {": Не записан паспорт у иногороднего больного "}},
      {"no passport type",
       {{"VPOLIS", 1}, {"DOKUMENT", 1}, {"F_DOCS", 0}},
       {{}},
       std::nullopt,
       {": У иногороднего больного не указан тип паспорта"}},
      {"a passport at eleven",
       {{"DR", QDate(2015, 1, 1)}},
       {{}},
       std::nullopt,
       {": У иногороднего больного до 14 лет не может быть паспорта."}},
      {"a passport at fourteen", {{"DR", QDate(2012, 3, 1)}}, {{}}, std::nullopt, {}},
      {"a newborn's month is not tested", {{"DR", QDate(2026, 2, 15)}}, {{}}, std::nullopt, {}},
      {"a worker without the place of work",
       {{"F_STATUS", 4}},
       {{}},
       std::nullopt,
       {": У иногороднего больного не указано место работы/учёбы "}},
      {"a short policy number has its document checked",
       {{"NUMBER", "12345"}, {"D_SERIA", "4501"}},
       {{}},
       std::nullopt,
       {": Ошибка в заполнении документа(№14): 4501 1234567"}},
      {"a short policy number with a good document", {{"NUMBER", "12345"}}, {{}}, std::nullopt, {}},
      {"a 16-character policy number skips the document",
       {{"D_SERIA", "4501"}},
       {{}},
       std::nullopt,
       {}},
      {"a representative with nothing filled in",
       {},
       {{}},
       QVariantMap{{"FAMILY", kBlank},
                   {"NAME", kBlank},
                   {"FATHER", kBlank},
                   {"DR", kBlank},
                   {"NUMBER", kBlank},
                   {"OBL", kBlank}},
       {": В данных представителя не заполнена фамилия",
        ": В данных представителя не заполнено имя ",
        ": В данных представителя не заполнено отчество",
        ": В данных представителя не заполнена дата рождения",
        ": В данных представителя не заполнена серия, номер полиса",
        ": В данных представителя не указана область проживания",
        ": Несовпадение области проживания представителя и ребенка"}},
      {"a region written \"037\" is another region",
       {},
       {{}},
       QVariantMap{{"OBL", "037"}},
       {": Несовпадение области проживания представителя и ребенка"}},
      {"a representative in order", {}, {{}}, QVariantMap{}, {}},
  };
}

TEST_F(OutOfRegionCheckTest, FieldCasesGiveTheirProtocolLines) {
  const std::vector<FieldCase> cases = FieldCases();
  test::OutOfRegionRegistry registry;
  for (size_t i = 0; i < cases.size(); ++i) {
    const int id = static_cast<int>(i) + 1;
    // With lays the entry's changes over a clean case with the same id. Fields the entry does not
    // name keep their clean values.
    registry.cases.push_back(With(CleanOutOfRegionCase(id), cases[i].stac));
    int nom = 0;
    for (const QVariantMap& sheet : cases[i].sheets)
      registry.sheets.push_back(With(CleanOutOfRegionSheet(id, ++nom), sheet));
    if (cases[i].parent)
      registry.parents.push_back(With(CleanRepresentative(id), *cases[i].parent));
  }
  // Writes the DBF tables for all cases into the folder before the single run that checks them
  // together.
  test::BuildOutOfRegionRegistry(folder, registry);
  const OutOfRegionCheckResult result = Run();
  // Found is true because at least one case here has findings.
  EXPECT_TRUE(result.Found);

  const QStringList lines = ProtocolLines(result.ProtocolPath);
  int findingLines = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const QString label = Label(500 + static_cast<int>(i) + 1);
    QStringList expected, got;
    for (const QString& line : cases[i].lines) expected << label + line;
    // Picks out the protocol lines of this one case, so that each case's expected lines are
    // compared on their own and named by what.
    for (const QString& line : lines)
      if (line.startsWith(label + QLatin1Char(':'))) got << line;
    EXPECT_EQ(got, expected) << cases[i].what;
    findingLines += static_cast<int>(expected.size());
  }
  // Nothing else was found, and every case has its empty line.
  EXPECT_EQ(lines.filter(QRegularExpression("^ - ")).size(), findingLines);
  // After the eight header lines there is one empty line per case and one more. The whole-protocol
  // test shows this with two cases and three empty lines.
  EXPECT_EQ(lines.mid(8).count(QString()), static_cast<int>(cases.size()) + 1);
  // One step per case shows the check went through all of the cases, the clean ones included.
  EXPECT_EQ(user.steps, static_cast<int>(cases.size()));
}

TEST_F(OutOfRegionCheckTest, SelectsThePeriodsPaidOutOfRegionCasesOnce) {
  // Every case carries the insurer fault, so each case the check selects gives exactly one line.
  // The selection can then be read off the findings.
  const QVariantMap fault{{"POLIS", "0"}};
  test::OutOfRegionRegistry registry;
  // The case's own changes are applied after the fault. Without sheets given, a case gets one
  // clean sheet.
  auto add = [&](int id, const QVariantMap& changes, std::vector<QVariantMap> sheets = {{}}) {
    registry.cases.push_back(With(With(CleanOutOfRegionCase(id), fault), changes));
    int nom = 0;
    for (const QVariantMap& s : sheets)
      registry.sheets.push_back(With(CleanOutOfRegionSheet(id, ++nom), s));
  };
  add(1, {});                                 // in
  add(2, {}, {{}, {}});                       // in once, with two paid sheets
  add(3, {{"POL_OBL", "1137"}});              // a home-region case
  add(4, {{"OUT_STAC", QDate(2026, 4, 1)}});  // discharged in April
  add(5, {{"RES_LECEN", 6}, {"OUT_STAC", QDate(2026, 4, 2)}, {"DZ", QDate(2026, 3, 31)}},
      {{{"RES_LECHEN", 6}}});  // in: died in March
  add(6, {{"RES_LECEN", 6}, {"DZ", QDate(2026, 4, 1)}}, {{{"RES_LECHEN", 6}}});  // died in April
  add(7, {}, {{{"OPLAT", 0}}, {{"OPLAT", 2}}});                                  // no paid sheet
  add(8, {{"TIP_STAC", 2}}, {{{"KOD_MES", "7000001"}}});  // another in-patient type
  test::BuildOutOfRegionRegistry(folder, registry);

  const OutOfRegionCheckResult result = Run();
  const QStringList findings =
      ProtocolLines(result.ProtocolPath).filter(QRegularExpression("^ - "));
  QStringList expected;
  // Only cases 1, 2 and 5 are selected. Case 2 has two paid sheets but is still reported once.
  // Case 5 was discharged in April but died in March, and that case is in.
  for (int id : {1, 2, 5}) expected << Label(500 + id) + ": Отсутствует код страховой компании";
  QStringList sorted = findings;
  // Sorted because this test fixes which cases are selected, not the order in which the protocol
  // lists them.
  sorted.sort();
  EXPECT_EQ(sorted, expected);
  // The count at the start of progress is the number of selected cases, three here, and not the
  // eight rows in the table.
  EXPECT_EQ(user.progress, (QStringList{"Проверка иногородних 3", "end"}));
}

TEST_F(OutOfRegionCheckTest, WritesPacksAndShowsTheProtocol) {
  test::OutOfRegionRegistry registry;
  // Case 1 has sex 3 and insurer "0", so it gives two findings. Case 2 changes only the birth date
  // and gives none.
  registry.cases = {With(CleanOutOfRegionCase(1), {{"POL", 3}, {"POLIS", "0"}}),
                    With(CleanOutOfRegionCase(2), {{"DR", QDate(1990, 1, 1)}})};
  registry.sheets = {CleanOutOfRegionSheet(1), CleanOutOfRegionSheet(2)};
  test::BuildOutOfRegionRegistry(folder, registry);
  // The answer has no extension, and the result shows the copy written with ".rar" added.
  const QString copy = dir.filePath(QStringLiteral("копии/архив ошибок"));
  QDir().mkpath(dir.filePath(QStringLiteral("копии")));
  user.answers.push_back(copy);

  const OutOfRegionCheckResult result = Run();

  // The protocol is written into the registry folder and named from the Started time in Inputs.
  const QString protocol = folder + QStringLiteral("/Инг_02042026093005.txt");
  EXPECT_EQ(result.ProtocolPath, protocol);
  // The cases come in the order of their columns: the clean one (sex 1)
  // first, with its empty line only.
  QStringList expected = Head();
  expected << "" << Label(501) + ": невозможное зн. поля \"Биологический пол пациента\" "
           << Label(501) + ": Отсутствует код страховой компании"
           << ""
           << "";
  EXPECT_EQ(ProtocolLines(protocol), expected);

  // The archiver got each path as one argument, and the copy was made from
  // the finished archive (the stand-in writes it only after a pause).
  const QString base = folder + QStringLiteral("/Инг_02042026093005");
  QFile log(dir.filePath(QStringLiteral("rar.log")));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLocal8Bit(log.readAll()).split('\n', Qt::SkipEmptyParts),
            (QStringList{"a", "-ep", base, base + ".txt"}));
  EXPECT_TRUE(result.Archived);
  EXPECT_EQ(user.proposed, QStringList{"Инг_02042026093005"});
  EXPECT_EQ(result.ArchiveCopy, copy + ".rar");
  EXPECT_EQ(ReadBytes(copy + ".rar"), "Rar!" + ReadBytes(protocol));
  // The archive stays beside the protocol after the copy has been made.
  EXPECT_EQ(ReadBytes(base + ".rar"), ReadBytes(copy + ".rar"));

  EXPECT_EQ(user.shown, QStringList{protocol});
  // The viewer is told it is in archive mode because an archive was made.
  EXPECT_EQ(user.archiveModes, std::vector<bool>{true});
  EXPECT_TRUE(user.messages.isEmpty());
  EXPECT_EQ(user.progress, (QStringList{"Проверка иногородних 2", "end"}));
  EXPECT_EQ(user.steps, 2);
}

TEST_F(OutOfRegionCheckTest, AMonthWithoutFindingsGivesTheMessageOnly) {
  test::OutOfRegionRegistry registry;
  // The only case has a fault but was discharged in April, so it is not selected and the month has
  // no findings.
  registry.cases = {
      With(CleanOutOfRegionCase(1), {{"POLIS", "0"}, {"OUT_STAC", QDate(2026, 4, 3)}})};
  registry.sheets = {CleanOutOfRegionSheet(1)};
  test::BuildOutOfRegionRegistry(folder, registry);
  // A protocol of the same second is written anew.
  QFile old(folder + QStringLiteral("/Инг_02042026093005.txt"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // A longer file already in the protocol's place. If it were not replaced, ProtocolLines would
  // see its x bytes and no CR LF ending.
  old.write(QByteArray(4000, 'x'));
  old.close();

  const OutOfRegionCheckResult result = Run();

  EXPECT_FALSE(result.Found);
  // With no findings, the header is followed by an empty line and the "no errors" line only.
  EXPECT_EQ(ProtocolLines(result.ProtocolPath), Head() << ""
                                                       << "Ошибок не обнаружено");
  EXPECT_EQ(user.messages, QStringList{"Проверка иногородних | Ошибок заполнения не обнаружено"});
  EXPECT_EQ(user.icons, std::vector<RunMessageIcon>{RunMessageIcon::Information});
  EXPECT_TRUE(user.shown.isEmpty());
  EXPECT_TRUE(user.proposed.isEmpty());
  // No log file means the archiver was never run.
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("rar.log"))));
  // The run state keeps no protocol path when there was nothing to show.
  EXPECT_TRUE(TheRunState().ProtocolPath.isEmpty());
}

TEST_F(OutOfRegionCheckTest, MissingTablesAreNamedInTheViewer) {
  // Only MTL.DBF is written, with its fields and no rows. The other two tables are left absent.
  test::BuildTable(folder, "MTL.DBF", test::OutOfRegionMtlFields(), {});

  const OutOfRegionCheckResult result = Run();

  EXPECT_TRUE(result.TablesMissing);
  // Each missing table gets a line of its own, in this order.
  EXPECT_EQ(ProtocolLines(result.ProtocolPath), Head() << " - не найден файл stacion.dbf"
                                                       << " - не найден файл parents.dbf");
  EXPECT_EQ(user.shown, QStringList{result.ProtocolPath});
  // The viewer shows the protocol but not in archive mode.
  EXPECT_EQ(user.archiveModes, std::vector<bool>{false});
  // No progress is reported, since no case was read.
  EXPECT_TRUE(user.progress.isEmpty());
}

// Two checks of one second keep two protocols: the second takes a free name
// beside the first, and the viewer shows it there.
TEST_F(OutOfRegionCheckTest, ASecondCheckOfTheSecondKeepsTheFirstProtocol) {
  test::BuildTable(folder, "MTL.DBF", test::OutOfRegionMtlFields(), {});
  const OutOfRegionCheckResult first = Run();
  const OutOfRegionCheckResult second = Run();
  // chopped(4) drops ".txt", so the second protocol is the first one's name with "_1" added, e.g.
  // Инг_02042026093005_1.txt.
  EXPECT_EQ(second.ProtocolPath, first.ProtocolPath.chopped(4) + "_1.txt");
  EXPECT_EQ(user.shown, (QStringList{first.ProtocolPath, second.ProtocolPath}));
  // Both runs found the same two tables missing, so the two protocols have the same lines.
  EXPECT_EQ(ProtocolLines(first.ProtocolPath), ProtocolLines(second.ProtocolPath));
}

TEST_F(OutOfRegionCheckTest, WithoutAWorkingArchiverTheViewerStillShows) {
  struct Road {
    const char* what;
    bool onPath;
    bool fails;
    std::optional<QString> answer;
    bool archived;
  };
  // A file that exists before each pass. The last path's answer names it, and every pass checks it
  // still holds "mine".
  const QString target = dir.filePath(QStringLiteral("есть.rar"));
  // Without an archiver, or when it fails, no archive is made and no name is proposed. A cancelled
  // dialog, or an answer naming a file that already exists, still leaves the archive, but no copy
  // is made.
  const Road roads[] = {
      {"no archiver", false, false, std::nullopt, false},
      {"the archiver fails", true, true, std::nullopt, false},
      {"the dialog cancelled", true, false, QString(), true},
      {"the copy would overwrite a file", true, false, target, true},
  };
  test::OutOfRegionRegistry registry;
  registry.cases = {With(CleanOutOfRegionCase(1), {{"POLIS", "0"}})};
  registry.sheets = {CleanOutOfRegionSheet(1)};
  test::BuildOutOfRegionRegistry(folder, registry);
  int second = 0;
  for (const Road& road : roads) {
    SCOPED_TRACE(road.what);
    QFile existing(target);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("mine");
    existing.close();
    RecordingCheckUser u;
    // Only the last two paths queue an answer. The cancelled dialog's answer is an empty string.
    if (road.answer) u.answers.push_back(*road.answer);
    if (road.fails) qputenv("KELMO_RAR_FAIL", "1");
    OutOfRegionCheckInputs in = Inputs();
    // Each pass starts one second later, so its protocol and archive get names of their own. The
    // first pass is 09:30:06, giving Инг_02042026093006.
    in.Started = in.Started.addSecs(++second);
    const ScopedPath path(road.onPath ? kStandInFolder.toLocal8Bit() + ':' + qgetenv("PATH")
                                      : QByteArray("/nonexistent"));
    const OutOfRegionCheckResult result = CheckOutOfRegionRegistry(in, u);
    // Cleared at once so the next pass's archiver does not fail as well.
    qunsetenv("KELMO_RAR_FAIL");
    EXPECT_EQ(result.Archived, road.archived);
    // A copy name is proposed only once an archive exists.
    EXPECT_EQ(u.proposed.size(), road.archived ? 1 : 0);
    // No path here leaves an archive copy.
    EXPECT_TRUE(result.ArchiveCopy.isEmpty());
    // The existing file is never written over, whatever the dialog answered.
    EXPECT_EQ(ReadBytes(target), "mine");
    EXPECT_EQ(u.archiveModes, std::vector<bool>{road.archived});
    // The archive is looked for beside the protocol, under the protocol's name with ".rar" in
    // place of ".txt".
    EXPECT_EQ(QFile::exists(result.ProtocolPath.chopped(4) + ".rar"), road.archived);
  }
}

// The rules alone: the MES code's ranges by in-patient type, the levels the
// accompanying-disease rule applies to, and the label.
TEST(OutOfRegionRules, MesCodeRangesByStacType) {
  struct Range {
    int type;
    const char* code;
    bool fits;
  };
  // Type 1 accepts 3000000 through 6000000 and type 3 accepts 6000000 through 6999999, both ends
  // included. Type 2 accepts 7000000 but not 8000000. Type 4 accepts 8999999 but not 9000000 or an
  // empty code. Type 5 accepts any code, even "x".
  const Range ranges[] = {{1, "3000000", true},  {1, "6000000", true},  {1, "2999999", false},
                          {1, "6000001", false}, {2, "7000000", true},  {2, "8000000", false},
                          {3, "6000000", true},  {3, "6999999", true},  {3, "5999999", false},
                          {4, "8999999", true},  {4, "9000000", false}, {4, "", false},
                          {5, "1", true},        {5, "x", true}};
  for (const Range& r : ranges) {
    // The case record carries only the in-patient type, the one field this rule is compared
    // against here.
    const CheckRecord stac{{"TIP_STAC", r.type}};
    // A clean sheet copied field by field into a CheckRecord, with KOD_MES replaced. Whether there
    // are findings then depends only on the code.
    const CheckRecord sheet = [&] {
      CheckRecord s;
      const QVariantMap clean = CleanOutOfRegionSheet(1);
      for (auto it = clean.begin(); it != clean.end(); ++it) s.Set(it.key(), it.value());
      s.Set("KOD_MES", QString::fromLatin1(r.code));
      return s;
    }();
    // Level "Ц" is not one of the levels at which the next test shows the accompanying-disease
    // rule firing.
    EXPECT_EQ(SheetFindings(sheet, stac, "Ц").isEmpty(), r.fits) << r.type << " " << r.code;
  }
}

TEST(OutOfRegionRules, AccompanyingDiseasesCountOnlyAtCityAndDistrictLevels) {
  CheckRecord sheet;
  const QVariantMap clean = CleanOutOfRegionSheet(1);
  for (auto it = clean.begin(); it != clean.end(); ++it) sheet.Set(it.key(), it.value());
  // A third accompanying disease, filled in with a MES value of "2".
  sheet.Set("MES_ACC3", "2");
  sheet.Set("ACCOMP3", "I11");
  sheet.Set("ACCOMP_L3", 1);
  const CheckRecord stac{{"TIP_STAC", 1}};
  const QStringList line{": Кол-во соп.заб.прев.допуст.кол-во для город.и район.уровней"};
  EXPECT_EQ(SheetFindings(sheet, stac, "Г"), line);
  // " Р " gives the finding despite its spaces, as "Р" does.
  EXPECT_EQ(SheetFindings(sheet, stac, " Р "), line);
  // At level "О" the count is not checked.
  EXPECT_TRUE(SheetFindings(sheet, stac, "О").isEmpty());
  // With a MES value of "0" the third disease brings no finding, even at the city level.
  sheet.Set("MES_ACC3", "0");
  EXPECT_TRUE(SheetFindings(sheet, stac, "Г").isEmpty());
}

TEST(OutOfRegionRules, CaseLabel) {
  // The family name is trimmed and upper-cased, and the name's initial is upper-cased. A null
  // patronymic leaves an empty initial, hence "О..". The history number is taken as text or as a
  // number.
  EXPECT_EQ(
      CaseLabel(
          {{"FAMILY", " сидорова "}, {"NAME", "ольга"}, {"FATHER", QVariant()}, {"NOMIB", "12/а"}}),
      QString("СИДОРОВА О.. (№ ист.бол. 12/а)"));
  EXPECT_EQ(CaseLabel({{"FAMILY", "Ли"}, {"NAME", "Ян"}, {"FATHER", "Сунович"}, {"NOMIB", 7}}),
            QString("ЛИ Я.С. (№ ист.бол. 7)"));
}

}  // namespace
}  // namespace kelmo::tariff
