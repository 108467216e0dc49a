// The helpers of the unit Common and the fixed-point money, as tables of
// the cases that matter.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocale>
#include <optional>

#include "domain/common.h"
#include "domain/money.h"
#include "firebird/fb_decimal.h"
#include "system/account.h"

using namespace kelmo;

namespace {

// Dereferences FromString's result unchecked, so it is only called with texts that parse.
Money M(const char* text) {
  return *Money::FromString(text);
}

// Control characters as well as blanks are stripped from both ends; blanks inside the text are
// kept.
TEST(Common, TrimText) {
  struct Case {
    QString text, expected;
  } cases[] = {
      {" \t\r\n ", ""},           {"", ""},   {"  a  b  ", "a  b"}, {QString("\x01x\x1f"), "x"},
      {"\tЛПУ 25\r\n", "ЛПУ 25"}, {"!", "!"},
  };
  for (const Case& c : cases) EXPECT_EQ(TrimText(c.text), c.expected) << c.text.toStdString();
  // The result is trimmed as well as reversed: "  abc " gives "cba", not " cba  ".
  EXPECT_EQ(ReverseStr("  abc "), QString("cba"));
}

// Halves go to the even kopeck: 1.2250 gives 1.22 and 1.2350 gives 1.24. A negative amount that
// rounds to zero is written "0.00", without a sign.
TEST(Common, MoneyStrRoundsHalfToEvenWithAPoint) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"5", "5.00"},
      {"1234.5", "1234.50"},
      {"-0.004", "0.00"},
      {"0", "0.00"},
      {"1.2250", "1.22"},
      {"1.2350", "1.24"},
      {"1.2251", "1.23"},
      {"-1.2250", "-1.22"},
      {"-1.2350", "-1.24"},
      {"-0.015", "-0.02"},
      {"-0.005", "0.00"},
      {"0.995", "1.00"},
      {"99999999.9999", "100000000.00"},
  };
  // The default locale is switched to one with a decimal comma to show that MoneyStr still writes
  // a point. The next line restores the C locale so later tests are unaffected.
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));  // decimal comma
  for (const Case& c : cases) EXPECT_EQ(MoneyStr(M(c.value)), QString(c.text)) << c.value;
  QLocale::setDefault(QLocale::c());
}

// Thousands are grouped with spaces after rounding, so 999.995 goes to the even kopeck 1000.00 and
// prints as "1 000.00 р.".
TEST(Common, CurrencyTextGroupsThousands) {
  struct Case {
    const char* value;
    const char* text;
  } cases[] = {
      {"59420", "59 420.00 р."},  {"0", "0.00 р."},
      {"999.995", "1 000.00 р."}, {"1234567.891", "1 234 567.89 р."},
      {"-0.5", "-0.50 р."},       {"-120000.5", "-120 000.50 р."},
      {"100", "100.00 р."},       {"-0.004", "0.00 р."},
  };
  for (const Case& c : cases) EXPECT_EQ(CurrencyText(M(c.value)), QString(c.text)) << c.value;
}

// Units are ten-thousandths: 1234.5678 gives 12345678.
TEST(Common, MoneyValues) {
  EXPECT_EQ(M("1234.5678").units(), 12345678);
  EXPECT_EQ(M("1,5").units(), 15000);
  // Rounding to units is half to even: -0.00005 is -0.5 units and gives 0, 0.00015 is 1.5 and
  // gives 2, and anything past the half rounds up.
  EXPECT_EQ(M("-0.00005").units(), 0);  // half to even
  EXPECT_EQ(M("0.00015").units(), 2);
  EXPECT_EQ(M("0.000150001").units(), 2);
  EXPECT_EQ(M("0.000050001").units(), 1);
  EXPECT_EQ(M(".5").units(), 5000);
  EXPECT_FALSE(Money::FromString(""));
  EXPECT_FALSE(Money::FromString("1 234"));
  EXPECT_FALSE(Money::FromString("abc"));
  EXPECT_FALSE(Money::FromString("-"));
  // The largest amount that fits, and the first one beyond it.
  EXPECT_EQ(M("922337203685476.5807").units(), 9223372036854765807);
  // The whole part alone exceeds the int64 range in units, so the text is refused rather than
  // wrapped.
  EXPECT_FALSE(Money::FromString("922337203685477"));
  EXPECT_FALSE(Money::FromString("100000000000000000000"));
  EXPECT_EQ(M("1.2250").RoundToKopecks(), M("1.22"));
  EXPECT_EQ(M("-1.2350").RoundToKopecks(), M("-1.24"));
  // Half up to kopecks: whole kopecks stay whatever their sign, a half goes
  // up, a negative one too.
  for (auto [value, rounded] :
       {std::pair{"-1000", "-1000"}, std::pair{"-580", "-580"}, std::pair{"-0.01", "-0.01"},
        std::pair{"-0.005", "0"}, std::pair{"-0.015", "-0.01"}, std::pair{"-0.0051", "-0.01"},
        std::pair{"0.005", "0.01"}, std::pair{"0.0049", "0"}, std::pair{"-7999.9950", "-7999.99"}})
    EXPECT_EQ(RoundedHalfUp(M(value)), M(rounded)) << value;
  // ToString always writes four decimals, a sign included.
  EXPECT_EQ((M("1.5") + M("2.25")).ToString(), QString("3.7500"));
  EXPECT_EQ((M("1.5") - M("2.25")).ToString(), QString("-0.7500"));
  // FromDouble rounds to the nearest ten-thousandth, so the double sum of 0.1 and 0.2 becomes
  // exactly 0.3000.
  EXPECT_EQ(Money::FromDouble(0.1 + 0.2).ToString(), QString("0.3000"));
  EXPECT_LT(M("-1"), M("0.0001"));
}

// A field's amount, whatever the database or a workbook gives: exact
// decimals of NUMERIC columns at any scale, texts, integers as roubles,
// doubles to their nearest ten-thousandth, nothing for null or garbage.
TEST(Common, MoneyOfFields) {
  struct Case {
    QVariant field;
    std::optional<std::int64_t> units;
  } cases[] = {
      {QVariant::fromValue(FbDecimal{10000000, 2}), 1000000000},
      {QVariant::fromValue(FbDecimal{-5, 2}), -500},
      {QVariant::fromValue(FbDecimal{999999999999999, 2}), 99999999999999900},
      {QVariant::fromValue(FbDecimal{123456, 6}), 1235},  // 0.123456, half to even
      {QVariant::fromValue(FbDecimal{7, 0}), 70000},
      {QVariant(QString("1000.0050")), 10000050},
      {QVariant(QString("1e+05")), 1000000000},
      {QVariant(1234.5678), 12345678},
      {QVariant(qlonglong(7)), 70000},
      {QVariant(), std::nullopt},
      {QVariant(QMetaType(QMetaType::Double)), std::nullopt},
      {QVariant(QString("abc")), std::nullopt},
  };
  // A field yields a value exactly when its case lists units; null, a typed null double and
  // garbage text yield nothing.
  for (const Case& c : cases) {
    const std::optional<Money> m = Money::FromField(c.field);
    ASSERT_EQ(m.has_value(), c.units.has_value()) << c.field.toString().toStdString();
    if (m) EXPECT_EQ(m->units(), *c.units) << c.field.toString().toStdString();
  }
  // OfField turns a field that yields nothing into a zero amount.
  EXPECT_EQ(Money::OfField(QVariant()), Money());
  // An amount bound back is the same exact decimal.
  EXPECT_EQ(ExactDecimalOf(M("12000000.5").ToField()), (FbDecimal{120000005000, 4}));
}

TEST(Common, TextBetween) {
  struct Case {
    const char *start, *end, *text;
    bool fromEnd;
    const char* expected;
  } cases[] = {
      {"_2=", ";", "_1=A01;_2=B02;", false, "B02"},
      {"_", "=", "_1=A01;_2=B02;", true, "2"},
      {"x=", ";", "x=abc", false, "ab"},  // no end marker: last character dropped
      {"q=", ";", "x=abc;", false, ""},   // start marker missing
      {"", ";", "x=abc;", false, ""},
      {"q", "=", "_1=A01;", true, ""},
      {"_", "#", " _1=A01 ", true, "1=A01"},  // no end marker from the end: the rest
      {"x=", ";", "x=", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TextBetween(c.start, c.end, c.text, c.fromEnd), QString::fromUtf8(c.expected))
        << c.start << " " << c.text;
  // An earlier result never leaks into a later call.
  EXPECT_EQ(TextBetween("_2=", ";", "_1=A01;_2=B02;", false), QString("B02"));
  // A start marker not found gives an empty result, not the previous call's.
  EXPECT_EQ(TextBetween("_9=", ";", "_1=A01;_2=B02;", false), QString());
}

// Quotes around the program are removed, and placeholder arguments such as "%1" and "%U" and empty
// quoted arguments are dropped. Other arguments such as "--calc" are kept.
TEST(Common, CleanOpenCommand) {
  struct Case {
    const char *command, *program;
  } cases[] = {
      {"\"C:/Program Files/WinRAR/WinRAR.exe\" \"%1\"", "C:/Program Files/WinRAR/WinRAR.exe"},
      {"/usr/bin/libreoffice --calc %U", "/usr/bin/libreoffice --calc"},
      {"/usr/bin/rar", "/usr/bin/rar"},
      {"", ""},
      {"\"a\" \"\" ", "a"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanOpenCommand(c.command), QString(c.program));
  // An extension with no registered program, or none at all, gives an empty command.
  EXPECT_TRUE(ProgramForExtension("kelmo-no-such-extension").isEmpty());
  EXPECT_TRUE(ProgramForExtension("").isEmpty());
}

// The code is trimmed first. Seven digits give their first digit as the kind, twelve to fourteen
// digits give 4, and any other length gives 0.
TEST(Common, CodeKind) {
  struct Case {
    const char* code;
    int kind;
  } cases[] = {
      {"1234567", 1},        {" 7234567 ", 7}, {"12345678901", 0}, {"123456789012", 4},
      {"12345678901234", 4}, {"", 0},          {"123456", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeKind(c.code), c.kind) << c.code;
  // A non-digit makes CodeKind throw ConversionError quoting the offending character, not return
  // 0.
  try {
    CodeKind("x234567");
    ADD_FAILURE();
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "'x' is not a valid integer value");
  }
  EXPECT_THROW(CodeKind("12345678901a"), ConversionError);
}

// Only the first three parts of the version are kept; a shorter version passes unchanged.
TEST(Common, VersionAndFileDate) {
  EXPECT_EQ(VersionText("2.5.3.40"), QString("2.5.3"));
  EXPECT_EQ(VersionText("2.5.3.40000"), QString("2.5.3"));
  EXPECT_EQ(VersionText("2.5"), QString("2.5"));
  // A file without version information, or an empty path, gives an empty text.
  EXPECT_TRUE(FileVersionText(KELMO_SOURCE_DIR "/README.md").isEmpty());
  EXPECT_TRUE(FileVersionText("").isEmpty());
}

TEST(Common, DatesAndDigits) {
  struct Case {
    QDate date, end;
  } cases[] = {
      {{2024, 2, 10}, {2024, 2, 29}},  {{2023, 2, 10}, {2023, 2, 28}},
      {{2023, 12, 5}, {2023, 12, 31}}, {{2000, 2, 1}, {2000, 2, 29}},
      {{1900, 2, 1}, {1900, 2, 28}},  // day 29 does not exist in 1900
      {{2023, 4, 30}, {2023, 4, 30}},
  };
  // 2000 is a leap year (divisible by 400) and 1900 is not (divisible by 100 only), so February
  // ends on the 29th and the 28th respectively.
  for (const Case& c : cases)
    EXPECT_EQ(EndOfMonth(c.date), c.end) << c.date.toString().toStdString();

  EXPECT_EQ(DigitsOnly("1a-b2.3"), QString("123"));
  QString longText;
  // Every third character of the 300 is a digit, so 100 digits must come back with nothing cut
  // off.
  for (int i = 0; i < 300; ++i) longText += (i % 3 == 0) ? QChar('0' + i % 10) : QChar('x');
  EXPECT_EQ(DigitsOnly(longText).size(), 100);
  EXPECT_EQ(DigitsOnly("").size(), 0);
  EXPECT_TRUE(IsDigitChar('0'));
  EXPECT_TRUE(IsDigitChar('9'));
  EXPECT_FALSE(IsDigitChar('a'));
  EXPECT_FALSE(IsDigitChar(QChar(0x0663)));  // an Arabic-Indic digit is not "0".."9"
  QString variable = "old";
  CopyText("new", variable);
  EXPECT_EQ(variable, QString("new"));
  EXPECT_EQ(ShortDateText(QDate(2013, 3, 1)), QString("01.03.2013"));
}

TEST(Common, OmsDomainTest) {
  struct Case {
    const char* posixName;
    const char* userDomain;
    bool inDomain;
  } cases[] = {
      {"OMS\\ivanov", "", true},
      {"oms\\ivanov", "", true},
      {"ivanov@Oms", "", true},
      {"ivanov", " oms\t", true},  // blanks around the domain
      {"ivanov", "OMS2", false},
      {"OMS", "OTHER", false},  // an account named OMS in another
                                // domain
      {"OTHER\\OMS", "", false},
      {"ivanov", "", false},
      {"", "OMS", false},  // no account
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsOMSDomain({c.posixName, c.userDomain}), c.inDomain) << c.posixName << c.userDomain;
  // A domain longer than 50 characters makes the look-up fail.
  EXPECT_FALSE(IsOMSDomain({"ivanov", "OMS" + QString(48, ' ')}));
  EXPECT_TRUE(IsOMSDomain({"ivanov", "OMS" + QString(47, ' ')}));
}

}  // namespace
