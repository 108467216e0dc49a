// The skinning modules' start-up and close-down, and the built-in shadows
// an extended border falls back to when the skin has none.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "qt_test_application.h"
#include "skin/built_in_images.h"
#include "skin/picture_helpers.h"
#include "skin/skin_manager.h"
#include "skin/skin_startup.h"
#include "skin/skin_state.h"
#include "skin/system_helpers.h"
#include "skin_fixture.h"

using namespace kelmo::skin;
namespace fx = kelmo::skin::testing_fixture;
namespace ws = kelmo::winshim;

namespace {
int AlphaAt(const QImage& image, int x, int y) {
  return qAlpha(image.pixel(x, y));
}
}  // namespace

TEST(SkinStartup, PreparesAndReleasesTheProcessValues) {
  EXPECT_FALSE(SkinModulesStarted());
  EXPECT_TRUE(ShadowImageActive().isNull());
  EXPECT_FALSE(StartSkinModules({}));
  EXPECT_TRUE(SkinModulesStarted());
  EXPECT_FALSE(StartSkinModules({}));  // once until the close-down

  EXPECT_TRUE(IsNT());
  EXPECT_FALSE(PictureFormatDescription("PNG").isEmpty());
  EXPECT_TRUE(PictureFormatDescription("gif").isEmpty());
  EXPECT_NE(SetWindowThemeProc(), nullptr);
  EXPECT_TRUE(SystemText(905, 0).isEmpty());  // no User32 here
  EXPECT_EQ(SkinConst().emptySource.X, -99);
  EXPECT_EQ(StartupImageList().Count(), 5);
  // The program's shell icons, when the desktop gives them, at their sizes.
  if (ExeSmallIcon()) EXPECT_EQ(ExeSmallIcon()->color.width(), 16);
  if (ExeLargeIcon()) EXPECT_EQ(ExeLargeIcon()->color.width(), 32);

  // The shadows: read through the PNG reader as 32-bit pictures, clear
  // where the form lies and at the far edge, darkest beside the form, the
  // active one darker than the inactive one and lighter above than below.
  const QImage& active = ShadowImageActive();
  const QImage& inactive = ShadowImageInactive();
  ASSERT_EQ(active.size(), QSize(kBuiltInShadowSize, kBuiltInShadowSize));
  ASSERT_EQ(inactive.size(), active.size());
  const int mid = kBuiltInShadowSize / 2;
  EXPECT_EQ(AlphaAt(active, mid, mid), 0);
  EXPECT_EQ(AlphaAt(active, 0, mid), 0);
  EXPECT_GT(AlphaAt(active, 10, mid), AlphaAt(active, 4, mid));
  EXPECT_GT(AlphaAt(active, 10, mid), AlphaAt(inactive, 10, mid));
  EXPECT_GT(AlphaAt(inactive, 10, mid), 0);
  EXPECT_GT(AlphaAt(active, mid, kBuiltInShadowSize - 5), AlphaAt(active, mid, 2));
  EXPECT_EQ(qRed(active.pixel(10, mid)), 0);

  QWidget form;
  RegisterProvider(&form);
  StopSkinModules();
  EXPECT_FALSE(SkinModulesStarted());
  EXPECT_TRUE(ShadowImageActive().isNull());
  EXPECT_TRUE(ProviderList().empty());
  EXPECT_EQ(SetWindowThemeProc(), nullptr);
  EXPECT_FALSE(StartSkinModules({}));  // starts again
  EXPECT_FALSE(ShadowImageInactive().isNull());
}

// A skin without an extended-border image gets the built-in shadow with
// the margins 11, 7, 11, 11, each one more while the desktop composes.
TEST(SkinStartup, ASkinWithoutItsOwnShadowGetsTheBuiltInOne) {
  StartSkinModules({});
  QTemporaryDir dir;
  fx::WriteFixtureSkins(dir.path());
  TkSkinManagerComponent c;
  c.SetSkinDirectory(dir.path());
  c.SetSkinName(QStringLiteral("Fixture"));
  ASSERT_LT(c.Manager.ConstData.ExBorder, 0);
  EXPECT_EQ(c.ShadowMargins, (ws::Rect{0, 0, 0, 0}));  // no extended borders yet
  c.SetExtendedBorders(true);
  EXPECT_EQ(c.ShadowMargins, (ws::Rect{11, 7, 11, 11}));
  ASSERT_EQ(c.ShadowActive.size(), ShadowImageActive().size());
  EXPECT_EQ(c.ShadowActive.pixel(10, 24), ShadowImageActive().pixel(10, 24));
  EXPECT_EQ(c.ShadowInactive.pixel(10, 24), ShadowImageInactive().pixel(10, 24));
  SetCompositionEnabled(true);
  c.UpdateShadowImages();
  SetCompositionEnabled(false);
  EXPECT_EQ(c.ShadowMargins, (ws::Rect{12, 8, 12, 12}));
  c.SetExtendedBorders(false);
  EXPECT_EQ(c.ShadowMargins, (ws::Rect{0, 0, 0, 0}));
}
