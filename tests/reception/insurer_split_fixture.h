// What the tests of the split by insurer share: files made in a folder, the
// zip packages looked into with Info-ZIP and Python's zipfile, the uploaded
// reports counted, and a registry with cases of both regional insurers and
// of an out-of-region one.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

#include "firebird/fb_query.h"
#include "reception_fixture.h"
#include "reception_harness.h"

namespace kelmo::test {

inline void Touch(const QString& path, const QByteArray& bytes = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// The lines a Python script prints about a zip package, which it opens with
// zipfile as `z` (names in the DOS code page) and tests entry by entry;
// empty when the package does not open or fails its test.
inline QStringList PythonOnPackage(const QString& package, const char* script) {
  QProcess python;
  python.start("/usr/bin/python3",
               {"-c",
                QStringLiteral("import sys, zipfile\n"
                               "z = zipfile.ZipFile(sys.argv[1], metadata_encoding='cp866')\n"
                               "assert z.testzip() is None\n") +
                    QString::fromUtf8(script),
                package});
  python.waitForFinished(60000);
  if (python.exitCode() != 0) return {};
  return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// The names of the entries of a package.
inline QStringList PackageEntries(const QString& package) {
  return PythonOnPackage(package, "print('\\n'.join(z.namelist()))\n");
}

// The number of cases (ZAP elements) of each XML entry of a package, as
// "name:count".
inline QStringList CasesOfEntries(const QString& package) {
  return PythonOnPackage(package,
                         "for n in z.namelist():\n"
                         "    if n.lower().endswith('.xml'):\n"
                         "        print(n + ':' + str(z.read(n).count(b'<ZAP>')))\n");
}

inline int UnzipTest(const QString& package) {
  return QProcess::execute("unzip", {"-tq", package});
}

// The one package of a folder (the packages take the month's next numbers
// of the test program's database); empty when there is not exactly one.
inline QString OnlyZip(const QString& folder) {
  const QStringList zips = QDir(folder).entryList({"*.zip"}, QDir::Files);
  return zips.size() == 1 ? QDir(folder).filePath(zips[0]) : QString();
}

inline int Uploaded(ReceptionHarness& h) {
  FbQuery q(h.W().ibdb);
  q.setSql("select count(*) from reports where uploaded=1");
  q.Open();
  return q.Value(0, 0).toInt();
}

// The insurer 66004 of another territory (policy region "4500"), whose
// insured are out-of-region patients.
inline void AddOutOfRegionInsurer(ReceptionHarness& h) {
  FbQuery q(h.W().ibdb, &h.W().ibtr);
  q.setSql(
      "update or insert into smo (o_cod, o_terr, smocod, terr_okato, name) values (66004, "
      "'4500', '66004', '65000', 'Страховая компания «Уралсто»') matching (o_cod)");
  q.ExecSQL();
  h.W().ibtr.Commit();
}

// The DBF registry of March 2024 in the harness's registry folder: one case
// insured by 2778, one by 2779 and one by the out-of-region insurer 66004,
// which the database learns here; the institution's code is `mcod`, the
// sheets' standard of care `kodMes` (none when empty: no case is costed).
inline void BuildThreeInsurerRegistry(ReceptionHarness& h, const QString& mcod = "450001",
                                      const QString& kodMes = QString()) {
  AddOutOfRegionInsurer(h);
  RegistryCase a;
  a.polis = "2778";
  a.mcod = mcod;
  a.kodMes = kodMes;
  RegistryCase b;
  b.mcod = mcod;
  b.kodMes = kodMes;
  b.id = 2;
  b.nomib = "102";
  b.family = "ПЕТРОВ";
  b.polis = "2779";
  b.in = QDate(2024, 3, 5);
  b.out = QDate(2024, 3, 15);
  RegistryCase c = b;
  c.id = 3;
  c.nomib = "103";
  c.family = "ГОСТЕВА";
  c.polObl = "4500";
  c.polis = "66004";
  BuildRegistry(h.registry, {a, b, c});
}

// An institution's formation for the payers (March 2024): cases 101 and 102
// of insurer 2778, 103 and 104 of the out-of-region insurer 66004, the first
// of each pair sanctioned (МЭК) by every reception (PayersCase); `prepare`
// readies the institution's program first. Its packages of the folders
// "2778" and "Иногородние" are copied into `into`, by folder.
inline void InstitutionFormsForThePayers(QMap<QString, QString>& packageOf,
                                         const QTemporaryDir& into,
                                         const std::function<void(ReceptionHarness&)>& prepare) {
  ReceptionHarness institution;
  if (prepare) prepare(institution);
  AddOutOfRegionInsurer(institution);
  BuildRegistry(institution.registry,
                {PayersCase(1, "2778", "1137", false), PayersCase(2, "2778", "1137", true),
                 PayersCase(3, "66004", "4500", false), PayersCase(4, "66004", "4500", true)});
  institution.Choose(3, 2024, 1);
  institution.SelectLpu(1);
  institution.Press();
  ASSERT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  const QDir formed(TheReceptionState().FormedPackageFolder);
  for (const QString folder : {"2778", "Иногородние"}) {
    const QString zip = OnlyZip(formed.filePath(folder));
    ASSERT_FALSE(zip.isEmpty()) << folder.toStdString();
    packageOf[folder] = into.filePath(QFileInfo(zip).fileName());
    ASSERT_TRUE(QFile::copy(zip, packageOf[folder]));
  }
}

}  // namespace kelmo::test
