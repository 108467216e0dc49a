// Range, progress and plain painting of the progress gauge.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QImage>
#include <functional>
#include <memory>
#include <string_view>

#include "skin/k_gauge.h"

using kelmo::skin::CalcPercent;
using kelmo::skin::EInvalidOperation;
using kelmo::skin::ScaleByPercent;
using kelmo::skin::TkBorderStyle;
using kelmo::skin::TkGauge;
using kelmo::skin::TkGaugeKind;

namespace {

// Kept at namespace scope because QApplication holds on to argc and argv, so they must outlive the
// application object made below.
int argc_ = 1;
char arg0_[] = "test";
char* argv_[] = {arg0_, nullptr};

class GaugeTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Only one QApplication may exist per process, so a later suite reuses the first; it is never
    // deleted and lasts until the process ends, as widgets need it before they are constructed.
    if (!QApplication::instance()) app_ = new QApplication(argc_, argv_);
  }
  static inline QApplication* app_ = nullptr;
};

// The columns of a plain bar that hold the fore colour along one row.
int FilledColumns(const QImage& img, int row, QRgb fore) {
  // Counts every pixel in the row whose RGB equals the fore colour; masking with 0xffffff ignores
  // the alpha byte, which pixel() returns set.
  int n = 0;
  for (int x = 0; x < img.width(); ++x)
    if ((img.pixel(x, row) & 0xffffff) == (fore & 0xffffff)) ++n;
  return n;
}

}  // namespace

TEST_F(GaugeTest, CreationDefaults) {
  TkGauge g;
  EXPECT_EQ(g.MinValue(), 0);
  EXPECT_EQ(g.MaxValue(), 100);
  EXPECT_EQ(g.Progress(), 47);
  EXPECT_EQ(g.Text(), "47%");
  EXPECT_EQ(g.Kind(), TkGaugeKind::gkHorizontalBar);
  EXPECT_EQ(g.width(), 120);
  EXPECT_EQ(g.height(), 30);
}

TEST_F(GaugeTest, PercentHelpers) {
  struct Case {
    int percent, length, pixels;
  } cases[] = {{5, 20, 0}, {5, 100, 4}, {100, 242, 242}, {50, 242, 121}, {100, 21, 21}, {0, 50, 0}};
  for (const auto& c : cases)
    EXPECT_EQ(ScaleByPercent(c.percent, c.length), c.pixels) << c.percent << "% of " << c.length;
  // A zero total yields 0 rather than a division by zero.
  EXPECT_EQ(CalcPercent(5, 0), 0);
  // One of three truncates to 33, not rounding.
  EXPECT_EQ(CalcPercent(1, 3), 33);
  // 2000000000 times 100 would not fit in a 32-bit int; the true ratio 95.2 truncates to 95.
  EXPECT_EQ(CalcPercent(2000000000, 2100000000), 95);  // no integer overflow
}

TEST_F(GaugeTest, RangeChecksAndClamping) {
  TkGauge g;
  int changes = 0;
  g.OnChange = [&](TkGauge*) { ++changes; };
  // Progress starts at 47, so moving it to 0 is a real change and fires OnChange once.
  g.SetProgress(0);
  EXPECT_EQ(changes, 1);
  EXPECT_NO_THROW(g.SetMaxValue(0));  // maximum equal to the minimum is accepted
  EXPECT_EQ(g.PercentDone(), 0);
  EXPECT_EQ(g.Text(), "0%");
  try {
    g.SetMaxValue(-1);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Value must be between 1 and 2147483647");
  }
  // The rejected maximum leaves the previous one, 0, in place.
  EXPECT_EQ(g.MaxValue(), 0);
  g.SetMaxValue(10);
  try {
    g.SetMinValue(11);
    FAIL() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 9");
  }
  g.SetProgress(8);
  changes = 0;
  // Progress 8 exceeds the new maximum 5, so it is clamped to 5 without firing OnChange.
  g.SetMaxValue(5);  // lowers Progress silently
  EXPECT_EQ(g.Progress(), 5);
  EXPECT_EQ(changes, 0);
  g.SetProgress(99);
  EXPECT_EQ(g.Progress(), 5);  // already at the bound: nothing changes
  EXPECT_EQ(changes, 0);
  // -3 clamps to the minimum 0; the value differs from 5, so one change is reported.
  g.SetProgress(-3);
  EXPECT_EQ(g.Progress(), 0);
  EXPECT_EQ(changes, 1);
  g.AddProgress(2);
  EXPECT_EQ(g.Progress(), 2);
  // Raising the minimum above the progress of 2 pulls progress up to 3.
  g.SetMinValue(3);
  EXPECT_EQ(g.Progress(), 3);
}

TEST_F(GaugeTest, TextWithoutPercents) {
  TkGauge g;
  g.SetMaxValue(200);
  g.SetProgress(50);
  // 50 of 200 is 25 percent.
  EXPECT_EQ(g.Text(), "25%");
  g.SetCalcPercents(false);
  // Without percentages the raw value is shown with the default "%" suffix; a set suffix replaces
  // it.
  EXPECT_EQ(g.Text(), "50%");
  g.SetSuffix(" шт.");
  EXPECT_EQ(g.Text(), "50 шт.");
}

TEST_F(GaugeTest, PlainHorizontalBarPixels) {
  TkGauge g;
  g.resize(243, 22);
  g.SetForeColor(Qt::blue);
  g.SetShowText(false);
  struct Case {
    int progress, filled;
  } cases[] = {{100, 241}, {50, 120}, {0, 0}};
  for (const auto& c : cases) {
    g.SetProgress(c.progress);
    const QImage img = g.PaintPlain();
    // Filled rectangle (1, 1, N, 21): columns 1 .. N-1 on rows 1 .. 20.
    EXPECT_EQ(FilledColumns(img, 10, QColor(Qt::blue).rgb()), c.filled) << c.progress;
    // The four probes sit on the left, right, top and bottom frame lines, which stay black
    // whatever the progress.
    EXPECT_EQ(img.pixel(0, 10) & 0xffffff, 0u);  // frame
    EXPECT_EQ(img.pixel(242, 10) & 0xffffff, 0u);
    EXPECT_EQ(img.pixel(10, 0) & 0xffffff, 0u);
    EXPECT_EQ(img.pixel(10, 21) & 0xffffff, 0u);
  }
  g.SetProgress(50);
  const QImage half = g.PaintPlain();
  // At 50 percent column 120 is the last filled one and column 121 already shows the white
  // background.
  EXPECT_EQ(half.pixel(1, 1), QColor(Qt::blue).rgb());
  EXPECT_EQ(half.pixel(120, 20), QColor(Qt::blue).rgb());
  EXPECT_EQ(half.pixel(121, 20), QColor(Qt::white).rgb());
}

TEST_F(GaugeTest, PlainVerticalBarAndTinyBar) {
  TkGauge g;
  g.resize(22, 30);
  g.SetKind(TkGaugeKind::gkVerticalBar);
  g.SetForeColor(Qt::red);
  g.SetShowText(false);
  g.SetProgress(100);
  QImage img = g.PaintPlain();
  EXPECT_EQ(img.pixel(5, 1), QColor(Qt::red).rgb());  // N cut to H - 1: from row 1
  g.SetProgress(0);
  img = g.PaintPlain();
  // At 0 percent every inner row of the vertical bar stays white.
  for (int y = 1; y < 29; ++y) EXPECT_EQ(img.pixel(5, y), QColor(Qt::white).rgb());

  TkGauge tiny;
  tiny.resize(21, 10);  // R is 19 wide: W = 20, and 5 percent of 20 pixels is 0
  tiny.SetShowText(false);
  tiny.SetProgress(5);
  // Row 5 then holds black only at the left and right frame columns, 0 and 20.
  EXPECT_EQ(FilledColumns(tiny.PaintPlain(), 5, QColor(Qt::black).rgb()), 2);  // frame only
}

TEST_F(GaugeTest, TextInvertsWhatLiesUnder) {
  TkGauge g;
  g.resize(243, 22);
  g.SetForeColor(Qt::blue);
  g.SetProgress(100);
  const QImage img = g.PaintPlain();
  // Over the blue bar the glyphs are blue xor white: yellow.
  EXPECT_GT(FilledColumns(img, 11, qRgb(255, 255, 0)), 0);
  g.SetProgress(0);
  // Over the white background they are black.
  const QImage empty = g.PaintPlain();
  int dark = 0;
  for (int y = 1; y < 21; ++y)
    for (int x = 1; x < 242; ++x) dark += (empty.pixel(x, y) & 0xffffff) == 0;
  EXPECT_GT(dark, 0);
}

TEST_F(GaugeTest, ShownGaugeGrabsItsPicture) {
  TkGauge g;
  g.resize(243, 22);
  g.SetForeColor(Qt::blue);
  g.SetShowText(false);
  g.SetProgress(50);
  g.show();
  const QImage shot = g.grab().toImage();
  // Column 60 lies inside the half fill (columns 1 to 120), column 200 beyond it.
  EXPECT_EQ(shot.pixel(60, 10), QColor(Qt::blue).rgb());
  EXPECT_EQ(shot.pixel(200, 10), QColor(Qt::white).rgb());
}

TEST_F(GaugeTest, OtherKindsPaintAndZeroSizePaintsNothing) {
  for (auto kind : {TkGaugeKind::gkText, TkGaugeKind::gkPie, TkGaugeKind::gkNeedle}) {
    TkGauge g;
    g.resize(60, 40);
    g.SetKind(kind);
    g.SetProgress(60);
    const QImage img = g.PaintPlain();
    EXPECT_EQ(img.size(), QSize(60, 40));
  }
  TkGauge none;
  none.resize(0, 0);
  // A zero-sized gauge may yield a null image or one of width 0; both count as painting nothing.
  EXPECT_TRUE(none.PaintPlain().isNull() || none.PaintPlain().width() == 0);
}

// A gauge painted once and then changed paints as a gauge made with the new
// look from the start: the picture kept between repaints is never shown for
// a look it was not made for.
TEST_F(GaugeTest, ARepaintAfterAnyChangeShowsTheNewLook) {
  struct Change {
    const char* what;
    std::function<void(TkGauge&)> apply;
  };
  const Change changes[] = {
      {"progress within the same percentage", [](TkGauge& g) { g.SetProgress(471); }},
      {"percentage", [](TkGauge& g) { g.SetProgress(800); }},
      {"size", [](TkGauge& g) { g.resize(200, 22); }},
      {"kind", [](TkGauge& g) { g.SetKind(TkGaugeKind::gkPie); }},
      {"border", [](TkGauge& g) { g.SetBorderStyle(TkBorderStyle::bsNone); }},
      {"fore colour", [](TkGauge& g) { g.SetForeColor(Qt::red); }},
      {"back colour", [](TkGauge& g) { g.SetBackColor(Qt::yellow); }},
      {"colour",
       [](TkGauge& g) {
         g.SetColor(Qt::green);
         g.SetKind(TkGaugeKind::gkNeedle);
       }},
      {"text shown", [](TkGauge& g) { g.SetShowText(false); }},
      {"suffix", [](TkGauge& g) { g.SetSuffix(QStringLiteral(" шт.")); }},
      {"raw value", [](TkGauge& g) { g.SetCalcPercents(false); }},
      {"font",
       [](TkGauge& g) {
         QFont f = g.font();
         f.setPointSize(f.pointSize() + 4);
         g.setFont(f);
       }},
  };
  // Builds a fresh gauge with the base look, 470 of 1000, then applies the given change, so it
  // serves as the reference painted without any earlier picture.
  const auto made = [](const std::function<void(TkGauge&)>& look) {
    auto g = std::make_unique<TkGauge>();
    g->resize(243, 22);
    g->SetForeColor(Qt::blue);
    g->SetMaxValue(1000);
    g->SetProgress(470);
    look(*g);
    return g;
  };
  for (const Change& c : changes) {
    const auto painted = made([](TkGauge&) {});
    const QImage before = painted->PaintPlain();
    c.apply(*painted);
    const QImage after = painted->PaintPlain();
    EXPECT_EQ(after, made(c.apply)->PaintPlain()) << c.what;
    // 471 of 1000 is still 47 percent, like 470, so that change alone may leave the picture equal
    // to the earlier one.
    if (std::string_view(c.what) != "progress within the same percentage")
      EXPECT_NE(after, before) << c.what;
    // A second paint with nothing changed must reproduce the same picture.
    EXPECT_EQ(painted->PaintPlain(), after) << c.what;  // painted again unchanged
  }
}

TEST_F(GaugeTest, AnimationTimerStopsWhileUnskinned) {
  TkGauge g;
  g.Loaded();
  EXPECT_TRUE(g.AnimationRunning());
  // Events are processed in slices of up to 50 ms until the animation stops by itself or one
  // second passes, so a stuck timer fails the test rather than hanging it.
  const auto deadline = QDateTime::currentMSecsSinceEpoch() + 1000;
  while (g.AnimationRunning() && QDateTime::currentMSecsSinceEpoch() < deadline)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_FALSE(g.AnimationRunning());
}
