// Package file heads and the in-patient types of their cases.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <array>
#include <vector>

#include "domain/common.h"
#include "domain/package_header.h"
#include "package_test_support.h"

namespace kelmo {
namespace {

using test::PackageXmlBytes;
using test::SlSpec;

// Reads package heads from XML files written to a temporary folder. Checks the invoice code,
// number and date, each case's type and care codes, and the in-patient types InPatientTypesOf
// gives each case. ReadPackageXml takes the path, a flag the tests set for the T package, the
// sender code, and whether to read the cases. An absent head throws PackageHeaderMissing, while a
// value that is present but does not parse throws PackageRefused. Every Write goes to the same
// h.xml, so each test reads a file before it writes the next.
class PackageHeaderTest : public ::testing::Test {
 protected:
  QString Write(const QByteArray& bytes) {
    const QString path = dir.filePath(QStringLiteral("h.xml"));
    test::WriteBytes(path, bytes);
    return path;
  }
  QTemporaryDir dir;
};

// Returns one four-flag array per case, in case order, so whole packages compare at once.
std::vector<std::array<bool, 4>> TypesOf(const PackageXml& head) {
  std::vector<std::array<bool, 4>> out;
  for (const PackageCase& c : head.Cases) out.push_back(InPatientTypesOf(c));
  return out;
}

// Each constant sets only its own type's flag, at index type minus one; kNone sets none.
constexpr std::array<bool, 4> kNone{}, kT1{true, false, false, false},
    kT2{false, true, false, false}, kT3{false, false, true, false}, kT4{false, false, false, true};

TEST_F(PackageHeaderTest, TypeCodesAndCareCodesOfAnHPackage) {
  // Written in windows-1251: the Cyrillic code reads back through the
  // declared encoding.
  const QString path = Write(PackageXmlBytes(QStringLiteral(" 42 "), QStringLiteral("N-1"),
                                             QStringLiteral("2024-01-31"),
                                             {{"5"},
                                              {"9"},
                                              {"дс12345678901234"},
                                              {"0"},
                                              {nullptr},
                                              {"6001", false, "1"},
                                              {"7001", false, "0"},
                                              {"8001", true}}));
  // The padded code " 42 " reads as 42. The eight case specs give six cases in their order,
  // because the "0" spec and the null spec add none.
  const PackageXml head = ReadPackageXml(path, false, QStringLiteral("M450001"), true);
  EXPECT_EQ(head.Code, 42);
  EXPECT_EQ(head.NSchet, QStringLiteral("N-1"));
  EXPECT_EQ(head.DSchet, QDate(2024, 1, 31));
  QStringList types;
  QList<int> cares;
  for (const PackageCase& c : head.Cases) {
    types.append(c.TypeCode);
    cares.append(c.CareCode);
  }
  // The day-care code keeps its first two letters, upper-cased, and each four-digit code keeps its
  // first digit.
  EXPECT_EQ(types, (QStringList{"5", "9", QString::fromUtf8("ДС"), "6", "7", "8"}));
  // The sixth spec's third field "1" gives care code 5 and the flagged eighth spec gives 32; every
  // other case gives 31.
  EXPECT_EQ(cares, (QList<int>{31, 31, 31, 5, 31, 32}));
  EXPECT_EQ(TypesOf(head), (std::vector<std::array<bool, 4>>{kT1, kNone, kT4, kT3, kT2, kT1}));
}

TEST_F(PackageHeaderTest, TPackagesAndTheDayCareSenders) {
  const QString t =
      Write(PackageXmlBytes(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2024-01-31"),
                            {{nullptr, true}, {"1001"}, {nullptr}}));
  // Two of the three specs become cases here. The first, flagged and without a type code, gets
  // care code 32 and counts as type 1.
  const PackageXml high = ReadPackageXml(t, true, QStringLiteral("M450001"), true);
  ASSERT_EQ(high.Cases.size(), 2);
  EXPECT_EQ(high.Cases[0].CareCode, 32);
  EXPECT_TRUE(high.Cases[0].TypeCode.isEmpty());
  EXPECT_EQ(TypesOf(high), (std::vector<std::array<bool, 4>>{kT1, kNone}));

  const QString h = Write(PackageXmlBytes(QStringLiteral("1"), QStringLiteral("1"),
                                          QStringLiteral("2024-01-31"), {{"1001"}, {"xx", true}}));
  // For sender M450092, "1001" counts as type 2 and the flagged "xx" as type 1.
  const PackageXml day = ReadPackageXml(h, false, QStringLiteral("M450092"), true);
  EXPECT_EQ(TypesOf(day), (std::vector<std::array<bool, 4>>{kT2, kT1}));
}

TEST_F(PackageHeaderTest, MissingHeadsAndBadValues) {
  const QString missing = dir.filePath(QStringLiteral("none.xml"));
  // A missing file, cut-off XML, a file without a head, and a head without DSCHET all count as no
  // head.
  EXPECT_THROW(ReadPackageXml(missing, false, {}, true), PackageHeaderMissing);
  const QString garbage = Write("<ZL_LIST><SCHET>");
  EXPECT_THROW(ReadPackageXml(garbage, false, {}, true), PackageHeaderMissing);
  // The last argument false writes the cases without the invoice head.
  const QString headless = Write(PackageXmlBytes({}, {}, {}, {{"1"}}, false));
  EXPECT_THROW(ReadPackageXml(headless, false, {}, true), PackageHeaderMissing);
  const QString noDate =
      Write("<?xml version=\"1.0\"?><Z><SCHET><CODE>1</CODE><NSCHET>1</NSCHET></SCHET></Z>");
  EXPECT_THROW(ReadPackageXml(noDate, false, {}, true), PackageHeaderMissing);
  const QString badCode =
      Write(PackageXmlBytes({}, QStringLiteral("1"), QStringLiteral("2024-01-31"), {}));
  // A value that is no number or date refuses the file, naming it.
  try {
    ReadPackageXml(badCode, false, {}, true);
    ADD_FAILURE() << "read";
  } catch (const PackageRefused& e) {
    EXPECT_EQ(QString::fromUtf8(e.what()),
              "В файле " + badCode + ": '' is not a valid integer value");
  }
  const QString badDate = Write(
      PackageXmlBytes(QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2024-13-45"), {}));
  // Month 13 and day 45 make a date that does not parse, which refuses the file rather than
  // counting as a missing head.
  EXPECT_THROW(ReadPackageXml(badDate, false, {}, true), PackageRefused);
}

TEST_F(PackageHeaderTest, ShortNonDigitStandardCodeRefusesTheFile) {
  const QString path = Write(PackageXmlBytes(QStringLiteral("1"), QStringLiteral("1"),
                                             QStringLiteral("2024-01-31"), {{"кс123"}}));
  // With cases read, the code "кс123" refuses the whole file; with the last flag false the cases
  // are skipped and the head alone is read.
  EXPECT_THROW(ReadPackageXml(path, false, QStringLiteral("M450001"), true), PackageRefused);
  // The head alone reads.
  EXPECT_EQ(ReadPackageXml(path, false, QStringLiteral("M450001"), false).Code, 1);
}

}  // namespace
}  // namespace kelmo
