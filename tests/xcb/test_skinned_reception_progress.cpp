// Under a skin, on a real X display without a window manager (which
// activates no tool window), the progress window a reception shows is
// skinned as the other windows are: from the reception's second phase on it
// has the skin's frame, and the screen shows its caption in the skin's
// title colour, with its text written, above its phase text.
#include <gtest/gtest.h>

#include "dialog_skin.h"
#include "reception_harness.h"
#include "screen_check.h"
#include "skin/skin_manager.h"
#include "skinwnd/form_provider.h"
#include "winshim/non_client.h"
#include "winshim/system_profile.h"

using namespace kelmo;
namespace ws = kelmo::winshim;
namespace td = kelmo::skinwnd::testing_dialogs;

namespace {

// The pixels of the rectangle (on the screen) in the colour.
int PixelsOf(const QImage& screen, const QRect& place, skin::TColor colour) {
  int n = 0;
  const QRect r = place & screen.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = screen.pixel(x, y);
      n += td::Bgr(qRed(p), qGreen(p), qBlue(p)) == colour;
    }
  return n;
}

}  // namespace

TEST(SkinnedReceptionProgress, ProgressWindowIsSkinned) {
  ws::ResetSystemProfile();
  test::ReceptionHarness h;
  QTemporaryDir skins;
  td::WriteDialogsSkin(skins.path());
  skin::TkSkinManagerComponent& manager = *h.forms.DM->kSkin;
  manager.SetSkinDirectory(skins.path());
  manager.SetSkinName(QStringLiteral("Dialogs"));
  manager.SetActive(true);
  TfmKelmo& window = h.W();
  window.move(40, 40);
  window.show();
  window.activateWindow();
  QApplication::setActiveWindow(&window);
  ASSERT_TRUE(test::WaitUntil([&] { return skinwnd::TkSkinProvider::Of(&window) != nullptr; }));

  TfmPrgs& progress = *h.forms.fmPrgs;
  int phases = 0, skinnedPhases = 0;
  QImage screen;
  QObject::connect(&progress, &TfmPrgs::PhaseBegun, &progress, [&](const QString& text, int) {
    ++phases;
    if (!skinwnd::TkSkinProvider::Of(&progress) ||
        ws::NonClientMargins(ws::HandleOf(&progress)).top() <= 0)
      return;
    ++skinnedPhases;
    if (!screen.isNull()) return;
    // The first skinned phase, once the screen shows its caption.
    const QMargins frame = ws::NonClientMargins(ws::HandleOf(&progress));
    const QRect caption(progress.geometry().topLeft(), QSize(progress.width(), frame.top()));
    EXPECT_TRUE(test::WaitUntil([&] {
      screen = test::Xvfb().Screen();
      return PixelsOf(screen, caption, td::kTitleColor) > caption.width();
    }));
    EXPECT_EQ(progress.Label1->text(), text);
  });
  h.CopyDemonstrationRegistry();
  h.Choose();
  h.Press();
  EXPECT_EQ(TheReceptionState().LastStop, ReceptionStop::None);
  EXPECT_FALSE(progress.isVisible());

  EXPECT_GT(phases, 1);
  EXPECT_GE(skinnedPhases, phases - 1) << "phases with the progress window skinned";
  ASSERT_FALSE(screen.isNull());
  // For review by eye.
  screen.save(QStringLiteral("reception_progress.png"));
  const QMargins frame = ws::NonClientMargins(ws::HandleOf(&progress));
  const QRect outer = progress.geometry();
  const QRect caption(outer.topLeft(), QSize(outer.width(), frame.top()));
  EXPECT_GT(PixelsOf(screen, caption, td::kTitleColor), caption.width());
  EXPECT_GE(test::InkPixels(screen, caption), 6) << "the caption is not written";
  // The phase text lies below the caption, in the client area.
  EXPECT_EQ(progress.Label1->geometry().topLeft(), QPoint(8 + frame.left(), 4 + frame.top()));
  EXPECT_EQ(
      PixelsOf(screen, test::OnScreen(progress.Label1, progress.Label1->rect()), td::kTitleColor),
      0);
  manager.SetActive(false);
}
