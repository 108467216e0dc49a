// Registries of the reception benchmark that the checks accept: a month of
// round-the-clock OMS cases of the regional hospital (institution 1 of the
// demonstration database, exchange code 450001), each person a different one
// (a person comes back only in another month). The DBF registry is shaped as
// the demonstration registry is: about 1.3 treatment sheets, two diagnoses
// and 0.5 operations a case. The packages are as rich as a real month's
// (WritePackage below).
//
// A share of the cases can be made refused by the rule checks: their first
// sheet ends before it starts ("Дата окончания лечения по МТЛ меньше даты
// начала лечения.").
#pragma once

#include <QDate>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <array>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bytes/code_pages.h"
#include "dbf/table_builder.h"
#include "dbf/table_handler.h"
#include "domain/record_hash.h"
#include "reception/loading/registry_dbf_set.h"
#include "workbook/workbook.h"
#include "zip/zip_writer.h"

namespace kelmo::bench {

struct RegistryShape {
  int Cases = 2000;
  QDate Month{2024, 3, 1};  // the first day of the registry's month
  int RefusedEvery = 0;     // every n-th case refused (0: none)
};

// One case's person, stay and sheets, the same for both registry forms.
struct GeneratedCase {
  int Id = 0;
  QString Family, Name, Father;
  QDate Dr, In, Out;
  QString Polis, Number;
  int Sheets = 1;
  bool Refused = false;
  bool Operation = false;

  // The first sheet ends on this day (before it starts when refused).
  QDate FirstSheetEnd() const {
    return Refused ? In.addDays(-1) : Sheets == 2 ? In.addDays(3) : Out;
  }
};

inline GeneratedCase CaseOf(const RegistryShape& shape, int i) {
  static const char* const kFamilies[] = {"ИВАНОВ", "ПЕТРОВ",   "СИДОРОВ", "СМИРНОВ",  "КУЗНЕЦОВ",
                                          "ПОПОВ",  "ВАСИЛЬЕВ", "СОКОЛОВ", "МИХАЙЛОВ", "НОВИКОВ"};
  static const char* const kNames[] = {"ИВАН", "ПЁТР",    "СЕРГЕЙ",  "АНДРЕЙ", "ОЛЕГ",
                                       "ЮРИЙ", "НИКОЛАЙ", "ДМИТРИЙ", "ПАВЕЛ",  "ЕГОР"};
  GeneratedCase c;
  c.Id = i;
  // Persons differ by the family's number suffix and the birth date, so
  // that two cases of one month are never one person.
  c.Family = QString::fromUtf8(kFamilies[i % 10]) + QString::number(i / 10 % 1000);
  c.Name = QString::fromUtf8(kNames[i / 10000 % 10]);
  c.Father = QStringLiteral("ИВАНОВИЧ");
  c.Dr = QDate(1940, 1, 1).addDays(i % 20000);
  const int days = shape.Month.daysInMonth();
  c.In = shape.Month.addDays(i % (days - 10));
  c.Out = c.In.addDays(9);
  c.Polis = i % 2 ? QStringLiteral("2778") : QStringLiteral("2779");
  c.Number = QString::number(4597000000000000LL + i);
  c.Sheets = i % 10 < 3 ? 2 : 1;
  c.Refused = shape.RefusedEvery > 0 && i % shape.RefusedEvery == 0;
  c.Operation = i % 2 == 0;
  return c;
}

inline std::string Cp1251Bytes(const QString& text) {
  QStringEncoder encode("windows-1251");
  const QByteArray bytes = encode(text);
  return bytes.toStdString();
}

inline QString DbfDate(const QDate& d) {
  return d.toString(QStringLiteral("yyyyMMdd"));
}

// A table of the registry set opened for appending rows.
inline std::unique_ptr<dbf::DFO_dBHandler> NewRegistryTable(const QString& folder,
                                                            const char* file) {
  const std::string path = QDir(folder).filePath(QString::fromLatin1(file)).toStdString();
  {
    dbf::DFO_DBFBuild build(path);
    build.SetLanguageByte(0xC9);
    for (const DbfFieldSpec& f : RegistryTableFields(QString::fromLatin1(file)))
      build.AddField(f.Name, f.Type, f.Width, f.Decimals);
    build.WriteFiles();
  }
  return std::make_unique<dbf::DFO_dBHandler>(path, false, true, "");
}

// The DBF tables and the institution's three workbooks.
inline void WriteDbfRegistry(const QString& folder, const RegistryShape& shape) {
  QDir().mkpath(folder);
  const QString mcod = QStringLiteral("450001");
  {
    auto stacion = NewRegistryTable(folder, "stacion.dbf");
    auto mtl = NewRegistryTable(folder, "mtl.dbf");
    auto operat = NewRegistryTable(folder, "operat.dbf");
    NewRegistryTable(folder, "parents.dbf");
    auto text = [](dbf::DFO_dBHandler& t, const char* field, const QString& value) {
      t.PutFieldTextByName(field, Cp1251Bytes(value));
    };
    for (int i = 1; i <= shape.Cases; ++i) {
      const GeneratedCase c = CaseOf(shape, i);
      stacion->BlankRecord();
      stacion->PutNumericByName("ID", i);
      text(*stacion, "FAMILY", c.Family);
      text(*stacion, "NAME", c.Name);
      text(*stacion, "FATHER", c.Father);
      stacion->PutNumericByName("POL", 1);
      text(*stacion, "DR", DbfDate(c.Dr));
      text(*stacion, "RESP", QStringLiteral("45"));
      stacion->PutNumericByName("OBL", 1137);
      text(*stacion, "RAION", QStringLiteral("Центральный"));
      text(*stacion, "PUNCT", QStringLiteral("Кельмо"));
      text(*stacion, "STRIT", QStringLiteral("Лесная"));
      text(*stacion, "HOUSE", QString::number(i % 200 + 1));
      text(*stacion, "NOMIB", QString::number(i));
      stacion->PutNumericByName("DOKUMENT", 14);
      text(*stacion, "D_SERIA", QStringLiteral("45 01"));
      text(*stacion, "D_NOMBER", QString::number(100000 + i % 900000));
      text(*stacion, "SOCIUM", QStringLiteral("1"));
      stacion->PutNumericByName("TIP_STAC", 1);
      text(*stacion, "IN_STAC", DbfDate(c.In));
      text(*stacion, "OUT_STAC", DbfDate(c.Out));
      text(*stacion, "NAPR_DIAG", QStringLiteral("I10"));
      text(*stacion, "STAC_DIAG", QStringLiteral("I10"));
      text(*stacion, "KOD_MES", QStringLiteral("3010101"));
      text(*stacion, "DZ", DbfDate(c.Out));
      stacion->PutNumericByName("RES_LECEN", 101);
      stacion->PutNumericByName("ISHOD_LECE", 101);
      text(*stacion, "ACCOMP1", QStringLiteral("E11.9"));
      text(*stacion, "IN_STAC_T", QStringLiteral("09:00"));
      text(*stacion, "OUT_STAC_T", QStringLiteral("12:00"));
      text(*stacion, "DATA_ZAPOL", DbfDate(c.Out));
      text(*stacion, "KOD_LPU", mcod);
      text(*stacion, "POL_OBL", QStringLiteral("1137"));
      text(*stacion, "NUMBER", c.Number);
      text(*stacion, "POLIS", c.Polis);
      stacion->PutNumericByName("NUM_KARTA", 100000 + i);
      stacion->PutNumericByName("VPOLIS", 3);
      text(*stacion, "MCOD", mcod);
      QStringEncoder encode("windows-1251");
      const QByteArray hashed =
          encode(HashFieldText(qlonglong(i)) + mcod + c.Polis + c.Number + HashFieldText(c.In));
      text(*stacion, "HASH", Md5Hex(hashed));
      stacion->Append();
      for (int n = 1; n <= c.Sheets; ++n) {
        mtl->BlankRecord();
        mtl->PutNumericByName("ID", i);
        mtl->PutNumericByName("NOM_MTL", n);
        mtl->PutNumericByName("OPLAT", 1);
        mtl->PutNumericByName("VID_POM", 3);
        mtl->PutNumericByName("OTDELENIE", 10);
        mtl->PutNumericByName("PROFILE", n);
        text(*mtl, "STAC_DIAG", QStringLiteral("I10"));
        text(*mtl, "KOD_MES", QStringLiteral("3010101"));
        mtl->PutNumericByName("STAN_OBSL", 1);
        mtl->PutNumericByName("STAN_LECEN", 1);
        mtl->PutNumericByName("RES_LECHEN", 101);
        mtl->PutNumericByName("ISHOD_LECE", 101);
        text(*mtl, "START", DbfDate(n == 1 ? c.In : c.In.addDays(3)));
        text(*mtl, "END", DbfDate(n == 1 ? c.FirstSheetEnd() : c.Out));
        mtl->PutNumericByName("APPEND", 0);
        mtl->PutNumericByName("APP_KD", 0);
        text(*mtl, "VR_SPEC", QStringLiteral("76"));
        text(*mtl, "VR_FIO", QStringLiteral("ВРАЧОВ В.В."));
        mtl->Append();
      }
      if (c.Operation) {
        operat->BlankRecord();
        operat->PutNumericByName("ID", i);
        operat->PutNumericByName("OPERATION", 1);
        operat->PutNumericByName("ANAESTHES", 1);
        text(*operat, "DATA_OPER", DbfDate(c.In.addDays(4)));
        text(*operat, "TIME_OPER", QStringLiteral("10:30"));
        text(*operat, "FIO", QStringLiteral("ХИРУРГОВ Х.Х."));
        text(*operat, "USLUG", QStringLiteral("A16.14.009"));
        operat->Append();
      }
    }
  }
  auto sfakt = workbook::Workbook::Create();
  sfakt->ActiveSheet().SetText(17, 1, "ВСЕГО");
  sfakt->ActiveSheet().SetNumber(17, 3, shape.Cases * 10);
  sfakt->ActiveSheet().SetNumber(17, 8, shape.Cases * 15000.5);
  sfakt->SaveAs(QDir(folder).filePath(QStringLiteral("sfakt1.xlsx")).toStdString());
  for (const char* name : {"sreestr1.xlsx", "profils1.xlsx"}) {
    auto book = workbook::Workbook::Create();
    book->ActiveSheet().SetText(1, 1, "ГБУ «Областная клиническая больница»");
    book->SaveAs(QDir(folder).filePath(QString::fromLatin1(name)).toStdString());
  }
}

// The packages of a month as the hospital sends them: one to each of the
// region's two insurers (HS45001M450001_..., HS45002M450001_...) and one to
// the fund with the out-of-region patients (HT45M450001_...), each a zip of
// its ordinary pair (person file L..., main file H...) and, for the
// insurers, its oncology pair (LC..., C...). A case has one to four
// treatment sheets (2.3 on average), each of one of five kinds of care
// (hypertension, angina, pneumonia, gallstones with their operation,
// diabetes) on its standard of care, with an accompanying diagnosis and one
// to three services, the last sheet a complication as well; about 15 % of
// the patients are insured in another region, and one case in 25 of the
// home region's is an oncology case (breast cancer, its consilium, stage and
// TNM signs, a histological diagnostic, a drug treatment with its scheme and
// injections), sent in the oncology pair. Every sheet is costed by the
// tariffs of the demonstration database and those the press adds
// (`PricedReferenceRows`), and claims what the fund calculates for it, as a
// month's sheets mostly do. A share of the cases can be refused by the rule
// checks as in the DBF registry (their first sheet ends before it starts).
namespace package_shape {

enum class Addressee { FirstInsurer, SecondInsurer, Fund };

inline Addressee AddresseeOf(int i) {
  if (i % 20 < 3) return Addressee::Fund;
  return i % 2 ? Addressee::FirstInsurer : Addressee::SecondInsurer;
}

inline bool Oncology(int i) {
  return AddresseeOf(i) != Addressee::Fund && i % 25 == 4;
}

inline int Sheets(int i) {
  static constexpr int kSheets[] = {1, 1, 2, 2, 2, 3, 3, 3, 4, 2};
  return kSheets[i / 3 % 10];
}

// A kind of care a sheet is of: its main diagnosis and standard of care (the
// first digit of a round-the-clock standard is the care level the tariff is
// read at: 3, the first), its accompanying diagnosis with that one's
// standard, the services its sheets give (the first ones first), and what
// its clinical-statistical group pays at the first level, in kopecks (the
// tariffs of db/registry/970_seed_case_costs.sql and PricedReferenceRows);
// an operation's group (the cholecystectomy's) pays more of an interrupted
// stay.
struct CareKind {
  const char* Diagnosis;
  const char* Standard;
  const char* Accompanying;
  const char* AccompanyingStandard;
  std::array<const char*, 3> Services;
  qint64 Tariff;
  bool Operation;
};

inline const CareKind& CareKindOf(int i, int sheet) {
  static const CareKind kKinds[] = {
      {"I10",
       "3010101",
       "E11.9",
       "20401",
       {"A06.09.005", "B03.016.003", "A05.10.006"},
       2145060,
       false},
      {"I20.0",
       "3010102",
       "E11.9",
       "20401",
       {"A05.10.006", "B03.016.003", "A06.09.005"},
       2591133,
       false},
      {"J18.9",
       "3010201",
       "E11.9",
       "20401",
       {"A06.09.005", "B03.016.003", "A05.10.006"},
       3024000,
       false},
      {"K80.2",
       "3030101",
       "E11.9",
       "20401",
       {"A16.14.009", "B03.016.003", "A06.09.005"},
       4788090,
       true},
      {"E11.9",
       "3010401",
       "I10",
       "3010101",
       {"B03.016.003", "A05.10.006", "A06.09.005"},
       2835000,
       false},
  };
  static const CareKind kOncology = {
      "C50.9", "3010901", "E11.9", "20401", {"B03.016.003", "A06.09.005", "A05.10.006"},
      7128000, false};
  if (Oncology(i)) return kOncology;
  return kKinds[(i / 7 + sheet - 1) % 5];
}

// The last day of sheet `n` of `sheets`: the stay cut into nearly equal
// parts, each sheet beginning on the day the one before it ends.
inline QDate SheetEnd(const GeneratedCase& c, int sheets, int n) {
  const int stay = static_cast<int>(c.In.daysTo(c.Out));
  return n == sheets ? c.Out : c.In.addDays(stay * n / sheets);
}

// What each sheet of a case claims (SUM_M), in kopecks: what the fund
// calculates for it, as the hospital's own program does. Its group's tariff
// at the first level, times the coefficient of the accompanying diabetes
// (1.1) and, for a stay of three days or less, the interrupted case's (0.5;
// with an operation 0.9), rounded to the kopeck; of the sheets whose
// diagnoses share their letter only the dearest is paid (the first of equal
// ones), the others claim nothing. One case in 50 claims 150 roubles more on
// its first sheet, a hospital's slip that the act's difference table lists.
inline std::vector<qint64> SheetClaims(const GeneratedCase& c, int sheets) {
  std::vector<qint64> claims;
  QDate start = c.In;
  for (int n = 1; n <= sheets; ++n) {
    const CareKind& kind = CareKindOf(c.Id, n);
    const QDate end = SheetEnd(c, sheets, n);
    // The coefficients in tenths: the product's numerator over 10 each.
    qint64 numerator = kind.Tariff;
    qint64 denominator = 1;
    if (QLatin1String(kind.Accompanying) == QLatin1String("E11.9")) {
      numerator *= 11;
      denominator *= 10;
    }
    if (start.daysTo(end) <= 3) {
      numerator *= kind.Operation ? 9 : 5;
      denominator *= 10;
    }
    claims.push_back((2 * numerator + denominator) / (2 * denominator));
    start = end;
  }
  const std::vector<qint64> priced = claims;
  for (size_t n = 0; n < priced.size(); ++n)
    for (size_t m = 0; m < priced.size(); ++m) {
      const bool sameLetter = CareKindOf(c.Id, static_cast<int>(n) + 1).Diagnosis[0] ==
                              CareKindOf(c.Id, static_cast<int>(m) + 1).Diagnosis[0];
      if (m != n && sameLetter && (priced[m] > priced[n] || (priced[m] == priced[n] && m < n)))
        claims[n] = 0;
    }
  if (c.Id % 50 == 1) claims.front() += 15000;
  return claims;
}

// The codes of the package names: the addressee's part.
inline QString AddresseeCode(Addressee a) {
  switch (a) {
    case Addressee::FirstInsurer:
      return QStringLiteral("S45001");
    case Addressee::SecondInsurer:
      return QStringLiteral("S45002");
    case Addressee::Fund:
      return QStringLiteral("T45");
  }
  return {};
}

}  // namespace package_shape

// The reference rows a fund's database holds beside the demonstration
// database's for the packages' sheets: the hospital's exchange code, an
// insurer of the region the out-of-region patients come from, the standards
// of care of angina, diabetes and breast cancer at the first care level, and
// the clinical-statistical group of breast cancer's drug treatment with its
// tariffs.
inline const std::vector<const char*>& PricedReferenceRows() {
  static const std::vector<const char*> kRows = {
      "update or insert into lpu_mcod (lpu_id, mcod) values (1, '450001') matching (lpu_id)",
      "update or insert into SMO (O_COD, O_TERR, SMOCOD, TERR_OKATO, NAME) values (4501, '4500', "
      "'50001', '50000', 'Страховая компания другой области') matching (O_COD)",
      "update or insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, SROK, VOZ, UR_G, "
      "UR_R, UR_K) values ('3010102', 'Стенокардия', 1, 'I20-I25', 12, '2020-01-01', 12, '0', '+', "
      "'+', '+') matching (KOD)",
      "update or insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, SROK, VOZ, UR_G, "
      "UR_R, UR_K) values ('3010401', 'Сахарный диабет', 1, 'E10-E14', 10, '2020-01-01', 10, '0', "
      "'+', '+', '+') matching (KOD)",
      "update or insert into MES (KOD, NAME, TIP_STAC, NOZOLOG, KD, DATEFROM, SROK, VOZ, UR_G, "
      "UR_R, UR_K) values ('3010901', 'ЗНО молочной железы', 1, 'C50-C50', 10, '2020-01-01', 10, "
      "'0', '+', '+', '+') matching (KOD)",
      "update or insert into SPR_KSG (ID, KSG_ID, NAME, TS, OPLAT, OVSHORT, OVLONG, IS_HIR_KSG, "
      "DBEG) values (101, 'st19.090', 'ЗНО молочной железы, лекарственная терапия', 1, 1, 0, 0, 0, "
      "'2019-01-01') matching (ID)",
      "update or insert into SPR_KSG_GROUP (ID, KSG_ID, TS, MKB, DBEG) values (101, 'st19.090', 1, "
      "'C50-C50', '2019-01-01') matching (ID)",
      "update or insert into SPR_KSG_COST (ID, KSG, TS, R_UR, G_UR, K_UR, N_UR, F_UR, DBEG) values "
      "(101, 'st19.090', 1, 71280.00, 78408.00, 85536.00, 85536.00, 92664.00, '2019-01-01') "
      "matching (ID)",
  };
  return kRows;
}

// The name of the package to `addressee` for the month, without ".zip".
inline QString PackageName(const QDate& month,
                           const QString& addressee = QStringLiteral("S45001")) {
  return QStringLiteral("H") + addressee + QStringLiteral("M450001_") +
         month.toString(QStringLiteral("yyMM")) + QStringLiteral("001");
}

// One file of a package, written a case at a time in windows-1251.
class PackageFile {
 public:
  explicit PackageFile(const QString& path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly))
      throw std::runtime_error("cannot write " + path.toStdString());
  }
  void Write(const QString& text) {
    const QByteArray bytes = encode_(text);
    if (file_.write(bytes) != bytes.size()) throw std::runtime_error("cannot write a package");
  }
  QString Path() const { return file_.fileName(); }
  void Close() {
    if (!file_.flush()) throw std::runtime_error("cannot write a package");
    file_.close();
  }

 private:
  QFile file_;
  QStringEncoder encode_{"windows-1251"};
};

// The person file and the main file of one pair of a package.
struct PackagePair {
  PackagePair(const QString& work, const QString& personName, const QString& mainName)
      : Persons(QDir(work).filePath(personName + QStringLiteral(".XML"))),
        Main(QDir(work).filePath(mainName + QStringLiteral(".XML"))) {
    Persons.Write(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<PERS_LIST><ZGLV>"
                       "<VERSION>3.2</VERSION><FILENAME>%1</FILENAME><FILENAME1>%2</FILENAME1>"
                       "</ZGLV>\n")
            .arg(personName, mainName));
    Main.Write(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ZL_LIST><ZGLV><VERSION>3.2</VERSION>"
        "<EXPR_VER>3.1/7</EXPR_VER></ZGLV><SCHET><CODE>7</CODE><NSCHET>11</NSCHET>"
        "<DSCHET>2024-04-02</DSCHET></SCHET>\n"));
  }
  void Close() {
    Persons.Write(QStringLiteral("</PERS_LIST>\n"));
    Main.Write(QStringLiteral("</ZL_LIST>\n"));
    Persons.Close();
    Main.Close();
  }
  PackageFile Persons;
  PackageFile Main;
  bool Used = false;
};

// The sheets of one case of a package.
inline QString PackageSheets(const GeneratedCase& c, int sheets, bool oncology) {
  const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
  const std::vector<qint64> claims = package_shape::SheetClaims(c, sheets);
  QString text;
  QDate start = c.In;
  for (int n = 1; n <= sheets; ++n) {
    const package_shape::CareKind& kind = package_shape::CareKindOf(c.Id, n);
    const QDate end = package_shape::SheetEnd(c, sheets, n);
    const qint64 claim = claims[static_cast<size_t>(n - 1)];
    const QDate shownEnd = n == 1 && c.Refused ? c.In.addDays(-1) : end;
    text += QStringLiteral(
                "<SL><SL_ID>%1</SL_ID><PROFIL>97</PROFIL><PROFIL_K>1</PROFIL_K>"
                "<DATE_1>%2</DATE_1><DATE_2>%3</DATE_2><DS1>%4</DS1>")
                .arg(QString::number(n), iso(start), iso(shownEnd),
                     QString::fromLatin1(kind.Diagnosis));
    if (oncology)
      text += QStringLiteral(
                  "<DS_ONK>0</DS_ONK><C_ZAB>2</C_ZAB><CONS><PR_CONS>1</PR_CONS>"
                  "<DT_CONS>%1</DT_CONS></CONS>")
                  .arg(iso(c.In.addDays(-10)));
    text +=
        QStringLiteral(
            "<CODE_MES1>%1</CODE_MES1><IDDOKT>1234</IDDOKT><SUM_M>%2</SUM_M>"
            "<PRVS>76</PRVS><RSLT>101</RSLT><ISHOD>101</ISHOD>"
            "<DS2><CODE_DS>%3</CODE_DS><CODE_MES>%4</CODE_MES></DS2>")
            .arg(QString::fromLatin1(kind.Standard),
                 QStringLiteral("%1.%2").arg(claim / 100).arg(claim % 100, 2, 10, QLatin1Char('0')),
                 QString::fromLatin1(kind.Accompanying),
                 QString::fromLatin1(kind.AccompanyingStandard));
    if (n == sheets) text += QStringLiteral("<DS3>I50</DS3>");
    if (oncology)
      text += QStringLiteral(
                  "<ONK_SL><DS1_T>0</DS1_T><STAD>5</STAD><ONK_T>10</ONK_T><ONK_N>1</ONK_N>"
                  "<ONK_M>0</ONK_M><B_DIAG><DIAG_DATE>%1</DIAG_DATE><DIAG_TIP>1</DIAG_TIP>"
                  "<DIAG_CODE>1</DIAG_CODE><DIAG_RSLT>1</DIAG_RSLT><REC_RSLT>1</REC_RSLT>"
                  "</B_DIAG><ONK_USL><USL_TIP>2</USL_TIP><LEK_TIP_L>1</LEK_TIP_L>"
                  "<LEK_TIP_V>1</LEK_TIP_V><LEK_PR><REGNUM>000123</REGNUM><CODE_SH>sh0001"
                  "</CODE_SH><DATE_INJ>%2</DATE_INJ><DATE_INJ>%3</DATE_INJ></LEK_PR></ONK_USL>"
                  "</ONK_SL>")
                  .arg(iso(c.In.addDays(-20)), iso(start), iso(end));
    const int services = 1 + (c.Id + n) % 3;
    for (int u = 0; u < services; ++u)
      text += QStringLiteral(
                  "<USL><CODE_USL>%1</CODE_USL><DATE_IN>%2</DATE_IN><KOL_USL>1</KOL_USL>"
                  "<PRVS>76</PRVS><CODE_MD>1234</CODE_MD></USL>")
                  .arg(QString::fromLatin1(kind.Services[static_cast<size_t>(u)]), iso(start));
    text += QStringLiteral("</SL>");
    start = end;
  }
  return text;
}

// The month's packages (package_shape above), each a zip in `folder`, their
// files written a case at a time into `work` first.
inline void WritePackage(const QString& folder, const QString& work, const RegistryShape& shape) {
  using namespace package_shape;
  QDir().mkpath(folder);
  QDir().mkpath(work);
  const QString month = shape.Month.toString(QStringLiteral("yyMM"));
  // Per addressee: the ordinary pair, then the oncology pair.
  std::map<Addressee, std::array<std::unique_ptr<PackagePair>, 2>> pairs;
  for (const Addressee a : {Addressee::FirstInsurer, Addressee::SecondInsurer, Addressee::Fund}) {
    const QString body =
        AddresseeCode(a) + QStringLiteral("M450001_") + month + QStringLiteral("001");
    pairs[a][0] = std::make_unique<PackagePair>(work, u'L' + body, u'H' + body);
    if (a != Addressee::Fund)
      pairs[a][1] = std::make_unique<PackagePair>(work, QStringLiteral("LC") + body, u'C' + body);
  }
  const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
  for (int i = 1; i <= shape.Cases; ++i) {
    const GeneratedCase c = CaseOf(shape, i);
    const Addressee a = AddresseeOf(i);
    const bool oncology = Oncology(i);
    PackagePair& pair = *pairs[a][oncology ? 1 : 0];
    pair.Used = true;
    const QString id = QString::number(i);
    pair.Persons.Write(
        QStringLiteral("<PERS><ID_PAC>P%1</ID_PAC><FAM>%2</FAM><IM>%3</IM><OT>%4</OT><W>%7</W>"
                       "<DR>%5</DR><DOCTYPE>14</DOCTYPE><DOCSER>4501</DOCSER><DOCNUM>%6</DOCNUM>"
                       "</PERS>\n")
            .arg(id, c.Family, c.Name, c.Father, iso(c.Dr), QString::number(100000 + i % 900000),
                 oncology ? QStringLiteral("2") : QStringLiteral("1")));
    // A patient of another region names the region's territory (SMO_OK),
    // one of the home region names the insurer.
    const QString insurer = a == Addressee::Fund
                                ? QStringLiteral("<SMO_OK>50000</SMO_OK>")
                                : QStringLiteral("<SMO>%1</SMO><SMO_OK>37000</SMO_OK>")
                                      .arg(a == Addressee::FirstInsurer ? QStringLiteral("45001")
                                                                        : QStringLiteral("45002"));
    pair.Main.Write(
        QStringLiteral(
            "<ZAP><N_ZAP>%1</N_ZAP><PR_NOV>0</PR_NOV><PACIENT><ID_PAC>P%1</ID_PAC>"
            "<VPOLIS>3</VPOLIS><NPOLIS>%2</NPOLIS>%6"
            "<NOVOR>0</NOVOR><MCOD>450001</MCOD></PACIENT><Z_SL><IDCASE>%1</IDCASE>"
            "<USL_OK>1</USL_OK><VIDPOM>31</VIDPOM><LPU>450001</LPU><DATE_Z_1>%3</DATE_Z_1>"
            "<DATE_Z_2>%4</DATE_Z_2><RSLT>101</RSLT><ISHOD>101</ISHOD><NHISTORY>%1</NHISTORY>"
            "<DS1>%7</DS1><P_PER>1</P_PER></Z_SL>%5</ZAP>\n")
            .arg(id, c.Number, iso(c.In), iso(c.Out), PackageSheets(c, Sheets(i), oncology),
                 insurer, QString::fromLatin1(CareKindOf(i, 1).Diagnosis)));
  }
  for (auto& [a, both] : pairs) {
    std::vector<std::string> files;
    for (auto& pair : both) {
      if (!pair) continue;
      pair->Close();
      // A pair without cases stays out of the package, as an institution
      // sends none.
      if (!pair->Used && &pair != &both[0]) continue;
      files.push_back(pair->Persons.Path().toStdString());
      files.push_back(pair->Main.Path().toStdString());
    }
    const QString zipPath =
        QDir(folder).filePath(PackageName(shape.Month, AddresseeCode(a)) + QStringLiteral(".zip"));
    zip::TQorZip zip;
    zip.SetPackLevel(6);
    zip.SetStorePaths(false);
    zip.SetZipName(zipPath.toStdString());
    zip.FilesList() = files;
    zip.Compress();
  }
  pairs.clear();
  QDir(work).removeRecursively();
}

}  // namespace kelmo::bench
