// Registries of the reception benchmark that the checks accept: a month of
// round-the-clock OMS cases of the regional hospital (institution 1 of the
// demonstration database, exchange code 450001), shaped as the
// demonstration registry and the demonstration package are, each person a
// different one (a person comes back only in another month). About 1.3
// treatment sheets, two diagnoses and 0.5 operations a case.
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
#include <memory>
#include <string>

#include "bytes/code_pages.h"
#include "dbf/table_builder.h"
#include "dbf/table_handler.h"
#include "domain/record_hash.h"
#include "reception/registry_dbf_set.h"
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

// The package's name: the hospital 450001 to the insurer 45001, for the
// month.
inline QString PackageName(const QDate& month) {
  return QStringLiteral("HS45001M450001_") + month.toString(QStringLiteral("yyMM")) +
         QStringLiteral("001");
}

// The package as a zip of its person file and main file, both written a
// case at a time into `work` first.
inline QString WritePackage(const QString& folder, const QString& work,
                            const RegistryShape& shape) {
  QDir().mkpath(folder);
  QDir().mkpath(work);
  const QString name = PackageName(shape.Month);
  const QString mainPath = QDir(work).filePath(name + QStringLiteral(".XML"));
  const QString personPath = QDir(work).filePath(QStringLiteral("L") + name.mid(1) + ".XML");
  {
    QStringEncoder encode("windows-1251");
    QFile persons(personPath);
    QFile main(mainPath);
    if (!persons.open(QIODevice::WriteOnly) || !main.open(QIODevice::WriteOnly))
      throw std::runtime_error("cannot write the package files");
    persons.write(encode(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<PERS_LIST><ZGLV>"
                       "<VERSION>3.2</VERSION><FILENAME>L%1</FILENAME><FILENAME1>%2</FILENAME1>"
                       "</ZGLV>\n")
            .arg(name.mid(1), name)));
    main.write(encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ZL_LIST><ZGLV><VERSION>3.2</VERSION>"
        "<EXPR_VER>3.1/7</EXPR_VER></ZGLV><SCHET><CODE>7</CODE><NSCHET>11</NSCHET>"
        "<DSCHET>2024-04-02</DSCHET></SCHET>\n")));
    const auto iso = [](const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); };
    for (int i = 1; i <= shape.Cases; ++i) {
      const GeneratedCase c = CaseOf(shape, i);
      const QString id = QString::number(i);
      persons.write(encode(
          QStringLiteral("<PERS><ID_PAC>P%1</ID_PAC><FAM>%2</FAM><IM>%3</IM><OT>%4</OT><W>1</W>"
                         "<DR>%5</DR><DOCTYPE>14</DOCTYPE><DOCSER>4501</DOCSER><DOCNUM>%6</DOCNUM>"
                         "</PERS>\n")
              .arg(id, c.Family, c.Name, c.Father, iso(c.Dr),
                   QString::number(100000 + i % 900000))));
      QString sheets;
      for (int n = 1; n <= c.Sheets; ++n) {
        sheets += QStringLiteral(
                      "<SL><SL_ID>%1</SL_ID><PROFIL>97</PROFIL><PROFIL_K>1</PROFIL_K>"
                      "<DATE_1>%2</DATE_1><DATE_2>%3</DATE_2><DS1>I10</DS1>"
                      "<CODE_MES1>10101</CODE_MES1><IDDOKT>1234</IDDOKT><SUM_M>15000.50</SUM_M>"
                      "<PRVS>76</PRVS><RSLT>101</RSLT><ISHOD>101</ISHOD>")
                      .arg(QString::number(n), iso(n == 1 ? c.In : c.In.addDays(3)),
                           iso(n == 1 ? c.FirstSheetEnd() : c.Out));
        if (n == 1) sheets += QStringLiteral("<DS2><CODE_DS>E11.9</CODE_DS></DS2>");
        if (n == c.Sheets && c.Operation)
          sheets += QStringLiteral(
                        "<USL><CODE_USL>A16.14.009</CODE_USL><DATE_IN>%1</DATE_IN>"
                        "<KOL_USL>1</KOL_USL></USL>")
                        .arg(iso(c.In.addDays(4)));
        sheets += QStringLiteral("</SL>");
      }
      main.write(encode(
          QStringLiteral(
              "<ZAP><N_ZAP>%1</N_ZAP><PR_NOV>0</PR_NOV><PACIENT><ID_PAC>P%1</ID_PAC>"
              "<VPOLIS>3</VPOLIS><NPOLIS>%2</NPOLIS><SMO>45001</SMO><SMO_OK>37000</SMO_OK>"
              "<NOVOR>0</NOVOR><MCOD>450001</MCOD></PACIENT><Z_SL><IDCASE>%1</IDCASE>"
              "<USL_OK>1</USL_OK><VIDPOM>31</VIDPOM><LPU>450001</LPU><DATE_Z_1>%3</DATE_Z_1>"
              "<DATE_Z_2>%4</DATE_Z_2><RSLT>101</RSLT><ISHOD>101</ISHOD><NHISTORY>%1</NHISTORY>"
              "<DS1>I10</DS1><P_PER>1</P_PER></Z_SL>%5</ZAP>\n")
              .arg(id, c.Number, iso(c.In), iso(c.Out), sheets)));
    }
    persons.write("</PERS_LIST>\n");
    main.write("</ZL_LIST>\n");
  }
  const QString zipPath = QDir(folder).filePath(name + QStringLiteral(".zip"));
  zip::TQorZip zip;
  zip.SetPackLevel(6);
  zip.SetStorePaths(false);
  zip.SetZipName(zipPath.toStdString());
  zip.FilesList() = {mainPath.toStdString(), personPath.toStdString()};
  zip.Compress();
  QFile::remove(mainPath);
  QFile::remove(personPath);
  return zipPath;
}

}  // namespace kelmo::bench
