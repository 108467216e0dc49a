// The skinned form's window messages beyond the frame's own: the provider's
// two refusals, the screen snap of a move, the cover over the frame while
// the caption text changes, the MDI icon window over a menu loop, and the
// messages that keep the adapter and the frame's cache in step.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <functional>
#include <memory>
#include <vector>

#include "skin/skin_message_box.h"
#include "skinned_form_fixture.h"
#include "skinwnd/form_cover.h"
#include "skinwnd/form_frame_geometry.h"
#include "skinwnd/form_messages.h"
#include "skinwnd/menu_module.h"
#include "winshim/non_client.h"
#include "winshim/system_menu.h"

using namespace kelmo::skinwnd;
using namespace kelmo::skinwnd::testing_form;
namespace ws = kelmo::winshim;
namespace sk = kelmo::skin;

namespace {

// The messages the library's boxes would show, taken instead of shown.
struct ShownMessages {
  std::vector<QString> texts;
  sk::MessageBoxPresenter before;
  ShownMessages() {
    before = sk::SetMessageBoxPresenter([this](const sk::MessageBoxRequest& r) {
      texts.push_back(r.text);
      return sk::IDOK;
    });
  }
  ~ShownMessages() { sk::SetMessageBoxPresenter(before); }
};

}  // namespace

TEST(FormProviderLife, RefusesAnOwnerThatIsNoFormAndASecondProviderWhileDesigning) {
  const QString formsOnly =
      QStringLiteral("TkSkinProvider component must be used with forms only!");
  const QString onlyOne =
      QStringLiteral("Only one instance of the TkSkinProvider component is allowed!");
  QWidget form;
  auto* child = new QWidget(&form);
  form.show();
  QCoreApplication::processEvents();
  struct Case {
    const char* what;
    std::function<std::unique_ptr<TkSkinProvider>()> make;
    std::vector<QString> shown;
    QWidget* takes;
  };
  std::unique_ptr<TkSkinProvider> designed;
  const Case cases[] = {
      {"a form", [&] { return std::make_unique<TkSkinProvider>(&form); }, {}, &form},
      {"a control on a form",
       [&] { return std::make_unique<TkSkinProvider>(child); },
       {formsOnly},
       &form},
      {"designing, the form free",
       [&] { return std::make_unique<TkSkinProvider>(&form, true); },
       {},
       &form},
      {"designing, a provider there",
       [&] {
         designed = std::make_unique<TkSkinProvider>(&form, true);
         return std::make_unique<TkSkinProvider>(&form, true);
       },
       {onlyOne},
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ShownMessages shown;
    auto provider = c.make();
    EXPECT_EQ(shown.texts, c.shown);
    EXPECT_EQ(provider->FormWidget(), c.takes);
    provider.reset();
    designed.reset();
    EXPECT_EQ(TkSkinProvider::Of(&form), nullptr);
  }
}

// A move within the snap buffer of the work area's edge lands on the edge;
// one further away, or with the snap off, stays where it was asked.
TEST(FormProviderMessages, ScreenSnapHoldsAMoveNearAnEdgeOnTheEdge) {
  SkinnedForm f;
  TkSkinProvider& p = *f.provider;
  const ws::Rect area = FormWorkArea(p);
  const int w = f.form->frameGeometry().width(), h = f.form->frameGeometry().height();
  struct Case {
    bool snap;
    QPoint asked, lands;
  };
  const Case cases[] = {
      {true, {area.left + 6, 200}, {area.left, 200}},
      {true, {area.left + 12, 200}, {area.left + 12, 200}},
      {true, {area.right - w - 4, area.top + 9}, {area.right - w, area.top}},
      {true, {150, area.bottom - h + 7}, {150, area.bottom - h}},
      {false, {area.left + 6, area.top + 6}, {area.left + 6, area.top + 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.asked.x() << "," << c.asked.y());
    p.ScreenSnap = c.snap;
    // Placed by the program and dragged by the window system alike.
    ws::SetWindowPos(f.H(), c.asked.x(), c.asked.y(), 0, 0,
                     ws::SWP_NOSIZE | ws::SWP_NOZORDER | ws::SWP_NOACTIVATE);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.form->pos(), c.lands);
    f.form->move(200, 200);
    f.form->move(c.asked);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.form->pos(), c.lands);
  }
}

// While the previous procedure takes the new caption text the cover lies
// over the caption strip showing the frame as painted; it goes after.
TEST(FormProviderMessages, CoverKeepsTheFrameOnTheScreenWhileTheCaptionChanges) {
  struct Seen {
    bool covered = false;
    QRect place;
    QImage picture;
  } seen;
  TkSkinProvider* provider = nullptr;
  SkinnedForm f(std::make_unique<QWidget>(), false, false, [&](QWidget* form) {
    ws::Subclass(ws::HandleOf(form), [&](ws::HWND, ws::Msg& m, const ws::NextHandler& next) {
      if (m.msg == ws::WM_SETTEXT && provider && provider->CoverForm) {
        seen.covered = provider->CoverForm->isVisible();
        seen.place = provider->CoverForm->geometry();
        seen.picture = provider->CoverForm->grab().toImage().convertToFormat(QImage::Format_RGB888);
      }
      next(m);
    });
  });
  provider = f.provider.get();
  const QImage frame = f.Cache().convertToFormat(QImage::Format_RGB888);
  ws::SendMessage(f.H(), ws::WM_SETTEXT, 0, 0);
  ASSERT_TRUE(seen.covered);
  const QPoint origin = WindowOrigin(*provider);
  EXPECT_EQ(seen.place, QRect(origin, QSize(f.form->width(), TopStripHeight(*provider))));
  // The caption's pixels, right of the title's text.
  const QPoint at(f.form->width() - 80, kCaption / 2);
  EXPECT_EQ(seen.picture.pixel(at), frame.pixel(at + QPoint(0, 0)));
  EXPECT_FALSE(provider->CoverForm);
}

// A menu loop of an MDI parent whose active child is maximized covers the
// child's buttons in the menu line; its end takes the cover away.
TEST(FormProviderMessages, MenuLoopOfAnMdiParentCoversTheChildsButtons) {
  auto main = std::make_unique<QMainWindow>();
  QMenu* file = main->menuBar()->addMenu(QStringLiteral("File"));
  auto* area = new QMdiArea;
  main->setCentralWidget(area);
  QMdiSubWindow* child = area->addSubWindow(new QWidget);
  child->resize(120, 90);
  SkinnedForm f(std::move(main));
  TkSkinProvider& p = *f.provider;
  ws::SendMessage(f.H(), WM_ENTERMENULOOP);
  EXPECT_FALSE(MdiIconsForm());  // no maximized child
  ws::SendMessage(f.H(), WM_EXITMENULOOP);
  child->showMaximized();
  QCoreApplication::processEvents();
  // The menu bar's menu opening starts the loop.
  MenuModule().PopupInitialized = false;
  emit file->aboutToShow();
  EXPECT_TRUE(MenuModule().PopupInitialized);
  ASSERT_TRUE(MdiIconsForm());
  EXPECT_TRUE(p.RgnLocked);
  EXPECT_TRUE(MdiIconsForm()->isVisible());
  EXPECT_EQ(MdiIconsForm()->objectName(), QStringLiteral("kaMDIIcons"));
  const QPoint origin = WindowOrigin(p);
  EXPECT_EQ(MdiIconsForm()->geometry(),
            QRect(origin.x() + f.form->width() - kFrame - 60, origin.y() + kFrame + kCaption, 60,
                  ws::GetSystemMetrics(ws::SM_CYMENU) + 3));
  emit file->aboutToHide();
  EXPECT_FALSE(MdiIconsForm());
  EXPECT_FALSE(p.RgnLocked);
}

// Each message with the state it leaves.
TEST(FormProviderMessages, MessagesKeepTheAdapterMenusAndCacheInStep) {
  SkinnedForm f;
  TkSkinProvider& p = *f.provider;
  ASSERT_TRUE(p.Adapter);
  auto addButton = [&] {
    auto* button = new QPushButton(QStringLiteral("B"), f.form.get());
    button->show();
    return button;
  };
  auto itemOf = [&](QWidget* w) {
    for (int i = 0; i < p.Adapter->Count(); ++i)
      if (p.Adapter->GetItem(i)->Ctrl == w) return i;
    return -1;
  };
  NMHDR pageChange{0, 0, TCN_SELCHANGE};
  struct Case {
    const char* what;
    std::function<void(QWidget*)> send;
  };
  const Case adds[] = {
      {"a tab page change",
       [&](QWidget*) { ws::SendMessage(f.H(), WM_NOTIFY, 0, ws::LPARAM(&pageChange)); }},
      {"a child created",
       [&](QWidget*) { ws::SendMessage(f.H(), ws::WM_PARENTNOTIFY, ws::WM_CREATE, 0); }},
      {"a control put on the form",
       [&](QWidget* b) { ws::SendMessage(f.H(), CM_FORMCONTROLCHANGE, ws::WPARAM(b), 1); }},
  };
  for (const Case& c : adds) {
    SCOPED_TRACE(c.what);
    QWidget* button = addButton();
    // The adapter may have met it already; it is taken out to be met anew.
    if (const int item = itemOf(button); item >= 0) p.Adapter->RemoveItem(item);
    ASSERT_EQ(itemOf(button), -1);
    c.send(button);
    EXPECT_GE(itemOf(button), 0);
  }

  // Settings changed: the frame is painted anew, the caption copy dropped.
  p.SkinData()->BGChanged = false;
  p.CaptionCopy = QImage(4, 4, QImage::Format_ARGB32);
  ws::SendMessage(f.H(), WM_SETTINGCHANGE);
  EXPECT_TRUE(p.SkinData()->BGChanged);
  EXPECT_TRUE(p.CaptionCopy.isNull());

  // A popup opening marks the skinned menus; the system menu's size
  // command is not the window system's to run.
  MenuModule().PopupInitialized = false;
  ws::SendMessage(f.H(), WM_INITMENUPOPUP, 0, 0);
  EXPECT_TRUE(MenuModule().PopupInitialized);
  QMenu system;
  QAction* size = system.addAction(QStringLiteral("Size"));
  size->setData(unsigned(ws::SC_SIZE));
  ws::SendMessage(f.H(), WM_INITMENUPOPUP, ws::WPARAM(&system), ws::MakeLParam(0, 1));
  EXPECT_FALSE(size->isEnabled());

  // Hidden, the form lets its frame's cache go.
  ASSERT_FALSE(f.Cache().isNull());
  f.form->hide();
  QCoreApplication::processEvents();
  EXPECT_TRUE(f.Cache().isNull() || f.Cache().size().isEmpty());
}

// The update bracket around a change the screen must not show half done:
// the link holds its painting back and the form draws nothing until the
// bracket closes.
TEST(FormProviderMessages, RedrawLockHoldsTheLinkAndTheFormBack) {
  SkinnedForm f;
  TkSkinProvider& p = *f.provider;
  p.LockRedraw(false);
  EXPECT_TRUE(p.SkinData()->FHot);
  EXPECT_FALSE(f.form->updatesEnabled());
  EXPECT_EQ(p.RedrawLock, 1);
  p.UnlockRedraw(false);
  EXPECT_FALSE(p.SkinData()->FHot);
  EXPECT_TRUE(f.form->updatesEnabled());
  EXPECT_EQ(p.RedrawLock, 0);
}

// Activation under the cover: while the previous procedure draws the
// system's caption in its new state the cover lies over the caption strip
// (without desktop composition); a form hidden with its owner while
// maximized holds its painting back at the next activation, and forgets
// that state at the next deactivation.
TEST(FormProviderStateMessages, ActivationIsCoveredAndRemembersAMaximizedOwnerHide) {
  TkSkinProvider* provider = nullptr;
  std::vector<bool> coveredAt;
  SkinnedForm f(std::make_unique<QWidget>(), false, false, [&](QWidget* form) {
    ws::Subclass(ws::HandleOf(form), [&](ws::HWND, ws::Msg& m, const ws::NextHandler& next) {
      if (m.msg == ws::WM_NCACTIVATE && provider)
        coveredAt.push_back(provider->CoverForm && provider->CoverForm->isVisible());
      next(m);
    });
  });
  provider = f.provider.get();
  TkSkinProvider& p = *provider;
  struct Case {
    int showState;
    ws::WPARAM active;
    bool heldBack;
    int showStateAfter;
  };
  const Case cases[] = {
      {0, 1, false, 0},  // an ordinary activation
      {3, 1, true, 3},   // back from its owner's hiding, maximized
      {3, 0, false, 0},  // deactivated: the remembered state goes
      {1, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.showState << " " << c.active);
    p.ShowState = c.showState;
    p.SkinData()->SetHot(false);
    coveredAt.clear();
    ws::SendMessage(f.H(), ws::WM_NCACTIVATE, c.active, 0);
    EXPECT_EQ(coveredAt, std::vector<bool>{true});
    EXPECT_FALSE(p.CoverForm);
    EXPECT_EQ(p.SkinData()->FHot, c.heldBack);
    EXPECT_EQ(p.ShowState, c.showStateAfter);
    EXPECT_EQ(p.FormActive, c.active != 0);
  }
}

// A child made while its parent's active child is maximized maximizes
// itself at its first paint: a restore asked for meanwhile does nothing.
TEST(FormProviderStateMessages, RestoreOfAnMdiChildBeingMadeIsSwallowed) {
  auto main = std::make_unique<QMainWindow>();
  auto* area = new QMdiArea;
  main->setCentralWidget(area);
  QMdiSubWindow* child = area->addSubWindow(new QWidget);
  child->resize(120, 90);
  SkinnedForm f(std::move(main));
  auto childProvider = std::make_unique<TkSkinProvider>(child);
  childProvider->AfterConstruction();
  const ws::HWND ch = ws::HandleOf(child);
  ws::SendMessage(ch, ws::WM_SYSCOMMAND, ws::SC_MAXIMIZE, 0);
  QCoreApplication::processEvents();
  ASSERT_TRUE(child->isMaximized());
  for (const bool creating : {true, false}) {
    SCOPED_TRACE(creating);
    ProviderState().MaxChildCreating = creating;
    ws::SendMessage(ch, ws::WM_SYSCOMMAND, ws::SC_RESTORE, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(child->isMaximized(), creating);
  }
  ProviderState().MaxChildCreating = false;
  childProvider.reset();
}
