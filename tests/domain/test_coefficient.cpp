// Exact coefficients: reading them from fields, their texts, their roundings
// and the products of amounts with them, rounded once where the cost
// calculation rounds. The rows marked "doubles" are amounts the earlier
// computation through doubles (and a four-decimal amount in between) got
// wrong.
#include <gtest/gtest.h>

#include <QVariant>
#include <limits>

#include "domain/coefficient.h"
#include "domain/money.h"
#include "firebird/fb_decimal.h"

using namespace kelmo;

namespace {

Money M(const char* text) {
  return *Money::FromString(QString::fromLatin1(text));
}

TEST(Coefficient, FieldsAndTexts) {
  RegisterFbDecimal();
  struct Case {
    QVariant field;
    std::optional<std::int64_t> units;
  } cases[] = {
      {QVariant::fromValue(FbDecimal{105, 2}), 1'050'000'000},
      {QVariant::fromValue(FbDecimal{-81, 2}), -810'000'000},
      // More decimals than a coefficient holds: halves away from zero.
      {QVariant::fromValue(FbDecimal{10000000005, 10}), 1'000'000'001},
      {QVariant::fromValue(FbDecimal{-10000000005, 10}), -1'000'000'001},
      // A DOUBLE PRECISION column gives back the decimal written into it.
      {QVariant(1.1), 1'100'000'000},
      {QVariant(0.19), 190'000'000},
      {QVariant(1.0055556), 1'005'555'600},
      {QVariant(2), 2'000'000'000},
      {QVariant(QStringLiteral("1,3")), 1'300'000'000},
      {QVariant(), std::nullopt},
      {QVariant(std::numeric_limits<double>::quiet_NaN()), std::nullopt},
      {QVariant(1e300), std::nullopt},
      {QVariant(QStringLiteral("abc")), std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Coefficient> k = Coefficient::FromField(c.field);
    ASSERT_EQ(k.has_value(), c.units.has_value()) << c.field.toString().toStdString();
    if (k) EXPECT_EQ(k->units(), *c.units) << c.field.toString().toStdString();
  }
  EXPECT_FALSE(Coefficient::FromString(QStringLiteral("1.0000000001")));
  EXPECT_EQ(Coefficient::FromString(QStringLiteral(" 1.05 ")), 1.05_kf);

  const std::pair<Coefficient, const char*> texts[] = {
      {1.05_kf, "1.05"},
      {0.0055556_kf, "0.0055556"},
      {-0.81_kf, "-0.81"},
      {Coefficient(), "0"},
      {2_kf, "2"},
      {0.00005_kf, "5e-05"},
      {1.8_kf, "1.8"},
      {-(0.4_kf), "-0.4"},
      {0.000123_kf, "0.000123"},
  };
  for (const auto& [k, text] : texts) EXPECT_EQ(k.Text(), QString::fromLatin1(text));
  // The long stay past the cap of the sum: the time's part as the comment
  // writes it (through doubles 1.0055556 - 1 printed 0.0055556000000001).
  EXPECT_EQ((1.0055556_kf - 1_kf).Text(), QStringLiteral("0.0055556"));
}

TEST(Coefficient, Roundings) {
  struct Case {
    Coefficient value;
    int decimals;
    Coefficient rounded;
  } cases[] = {
      {1.15_kf, 1, 1.2_kf},
      {1.14999999_kf, 1, 1.1_kf},
      {-(1.25_kf), 1, -(1.3_kf)},
      // doubles: 1.005 * 100 is 100.49999999999999, so the group coefficient
      // 1.005 was applied as 1.
      {1.005_kf, 2, 1.01_kf},
      {1.00555555_kf, 7, 1.0055556_kf},
      {1.1_kf, 9, 1.1_kf},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.value.RoundedTo(c.decimals), c.rounded) << c.value.Text().toStdString();
  // The long-stay part: (days - threshold) / threshold of the rate, to 7
  // decimals.
  EXPECT_EQ((0.25_kf).ScaledBy(1, 45, 7), 0.0055556_kf);
  EXPECT_EQ((0.4_kf).ScaledBy(16, 30, 7), 0.2133333_kf);
  EXPECT_EQ((0.25_kf).ScaledBy(158, 45, 7), 0.8777778_kf);
}

TEST(Coefficient, AmountTimesCoefficients) {
  struct Case {
    const char* amount;
    Coefficient factor, second;
    AmountStep step;
    const char* expected;
  } cases[] = {
      {"20000", 1.0055556_kf, 1_kf, AmountStep::Kopeck, "20111.11"},
      {"125876.54", 0.19_kf, 1_kf, AmountStep::Kopeck, "23916.54"},
      {"26254.11", 0.9_kf, 1_kf, AmountStep::TenThousandth, "23628.699"},
      // An exact half kopeck goes to the even kopeck.
      {"0.25", 0.1_kf, 1_kf, AmountStep::Kopeck, "0.02"},
      {"0.35", 0.1_kf, 1_kf, AmountStep::Kopeck, "0.04"},
      {"-0.35", 0.1_kf, 1_kf, AmountStep::Kopeck, "-0.04"},
      // doubles: 76453.27 * 1.1083333 = 84735.705034891 was first made an
      // amount of four decimals, 84735.7050, whose half went to the even
      // 84735.70.
      {"76453.27", 1.1083333_kf, 1_kf, AmountStep::Kopeck, "84735.71"},
      {"45577.74", 1.3083333_kf, 1_kf, AmountStep::Kopeck, "59630.87"},
      // doubles: 25003.91 * 1.05 * 0.9 = 23628.69495 became 23628.6950 and
      // then 23628.70.
      {"25003.91", 1.05_kf, 0.9_kf, AmountStep::Kopeck, "23628.69"},
      {"25004.09", 1.05_kf, 0.9_kf, AmountStep::Kopeck, "23628.87"},
  };
  for (const Case& c : cases) {
    const Money product = c.second == 1_kf ? Times(M(c.amount), c.factor, c.step)
                                           : Times(M(c.amount), c.factor, c.second, c.step);
    EXPECT_EQ(product, M(c.expected)) << c.amount << " * " << c.factor.Text().toStdString();
  }
  const Money most = Money::FromUnits(std::numeric_limits<std::int64_t>::max());
  EXPECT_THROW(Times(most, 2_kf, AmountStep::Kopeck), AmountOverflow);
  EXPECT_THROW(Times(most, 1000_kf, 1000_kf, AmountStep::Kopeck), AmountOverflow);
  EXPECT_EQ(Times(most, 1_kf, 1_kf, AmountStep::TenThousandth), most);
}

}  // namespace
