// Skinned frames on a real X display: a form and a standard dialog whose
// children are placed by fixed geometry (the progress window; a dialog the
// thread hook skins) keep those children in their client area, clear of the
// skin's caption, as the screen shows them; switching the skin off gives
// each window back pixel for pixel.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include "dialog_skin.h"
#include "screen_check.h"
#include "shell/data_module.h"
#include "shell/progress_window.h"
#include "shell_test_support.h"
#include "skin/skin_manager.h"
#include "skinwnd/dialog_wnd.h"
#include "skinwnd/form_provider.h"
#include "winshim/non_client.h"
#include "winshim/system_profile.h"

using namespace kelmo;
namespace ws = kelmo::winshim;
namespace td = kelmo::skinwnd::testing_dialogs;
namespace tc = kelmo::skinwnd::testing_controls;

namespace {

// Whether a pixel of the rectangle (in the window) on the screen has the
// colour.
bool ScreenShows(const QImage& screen, const QWidget& window, const QRect& place,
                 skin::TColor colour) {
  const QRect r = place.translated(window.geometry().topLeft()) & screen.rect();
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (tc::Bgr(qRed(screen.pixel(x, y)), qGreen(screen.pixel(x, y)),
                  qBlue(screen.pixel(x, y))) == colour)
        return true;
  return false;
}

struct SkinnedFrames : ::testing::Test {
  test::TempStart start;
  QTemporaryDir skins;
  std::unique_ptr<TDM> dm;

  void SetUp() override {
    ws::ResetSystemProfile();
    td::WriteDialogsSkin(skins.path());
    // The program's skin manager, stored inactive.
    dm = std::make_unique<TDM>(QStringLiteral("frames"));
    dm->kSkin->SetSkinDirectory(skins.path());
    dm->kSkin->SetSkinName(QStringLiteral("Dialogs"));
  }
  void TearDown() override { dm->kSkin->SetActive(false); }

  // Shows the window and makes it the active one, as a window manager
  // would (the bare server gives a window shown again no focus, and may
  // take it from the window again: the hook hears the activation all the
  // same).
  static void ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
  }

  // Shows the window unskinned; shows it again with the skin switched on
  // (the hook skins it as it becomes active) and checks the screen: every
  // child it places by geometry lies in the client area, clear of the
  // caption, the first one where it was moved by the frame's margins; the
  // caption shows the skin's title colour and the first child's place does
  // not. With the skin off, shown again, the window is as it was.
  void Check(QWidget* window, const QString& name, const std::function<bool()>& skinned) {
    // The children it places (its system menu is a window of its own).
    auto children = [&] {
      QList<QWidget*> placed;
      for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow()) placed.push_back(child);
      return placed;
    };
    ShowActive(window);
    test::ExpectScreenShows(window, name + QStringLiteral("_own"));
    const QImage own = window->grab().toImage();
    const QRect ownFirst = children().first()->geometry();
    window->hide();

    dm->kSkin->SetActive(true);
    ShowActive(window);
    ASSERT_TRUE(test::WaitUntil(skinned));
    const QImage screen = test::ExpectScreenShows(window, name + QStringLiteral("_skinned"));
    const QMargins frame = ws::NonClientMargins(ws::HandleOf(window));
    ASSERT_GT(frame.top(), 0);
    const QRect caption(0, 0, window->width(), frame.top());
    const QRect client = window->rect().marginsRemoved(frame);
    QWidget* first = children().first();
    EXPECT_EQ(first->geometry(), ownFirst.translated(frame.left(), frame.top()));
    for (QWidget* child : children()) {
      SCOPED_TRACE(child->metaObject()->className());
      EXPECT_FALSE(child->geometry().intersects(caption));
      EXPECT_TRUE(client.contains(child->geometry()));
    }
    EXPECT_TRUE(ScreenShows(screen, *window, caption, td::kTitleColor));
    EXPECT_FALSE(ScreenShows(screen, *window, first->geometry(), td::kTitleColor));

    dm->kSkin->SetActive(false);
    window->hide();
    ShowActive(window);
    test::ExpectScreenShows(window, name + QStringLiteral("_given_back"));
    EXPECT_EQ(children().first()->geometry(), ownFirst);
    EXPECT_TRUE(window->grab().toImage() == own);
    window->hide();
  }
};

}  // namespace

TEST_F(SkinnedFrames, ProgressWindowKeepsItsTextUnderTheCaption) {
  TfmPrgs progress;
  progress.move(300, 200);
  Check(&progress, QStringLiteral("progress_window"),
        [&] { return skinwnd::TkSkinProvider::Of(&progress) != nullptr; });
  EXPECT_EQ(progress.Label1->geometry(), QRect(8, 4, 243, 16));
  EXPECT_EQ(progress.size(), QSize(260, 49));
}

TEST_F(SkinnedFrames, HookedDialogKeepsItsPlacedChildrenInItsClientArea) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Dialog"));
  auto* text = new QLabel(QStringLiteral("Загрузка данных..."), &dialog);
  text->setGeometry(8, 4, 200, 16);
  auto* button = new QPushButton(QStringLiteral("OK"), &dialog);
  button->setGeometry(8, 26, 80, 24);
  dialog.setGeometry(300, 200, 260, 60);
  Check(&dialog, QStringLiteral("hooked_dialog"),
        [&] { return skinwnd::DialogWndOf(ws::HandleOf(&dialog)) != nullptr; });
  EXPECT_EQ(text->geometry(), QRect(8, 4, 200, 16));
  EXPECT_EQ(dialog.size(), QSize(260, 60));
}
