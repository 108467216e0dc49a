// A form skinned by its own form provider with the form fixture skin, for
// the provider's tests: the classic metrics, the form's measures and a few
// helpers that reach the window as the platform would.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QWidget>
#include <functional>
#include <memory>

#include "form_skin.h"
#include "qt_test_application.h"
#include "skin/skin_manager.h"
#include "skinwnd/form_provider.h"
#include "winshim/non_client.h"
#include "winshim/system_profile.h"

namespace kelmo::skinwnd::testing_form {

namespace ws = kelmo::winshim;
using skin::TkSkinManagerComponent;

// The classic metrics: frame 4, caption 19.
constexpr int kFrame = 4, kCaption = 19;
constexpr int kClientW = 300, kClientH = 200;
constexpr int kW = kClientW + 2 * kFrame, kH = kClientH + kCaption + 2 * kFrame;

// A manager with the form skin in force and a form with its provider.
struct SkinnedForm {
  QTemporaryDir dir;
  TkSkinManagerComponent manager;
  std::unique_ptr<QWidget> form;
  std::unique_ptr<TkSkinProvider> provider;

  // beforeProvider runs on the shown form before the provider comes (a
  // handler subclassed then lies below the provider's).
  explicit SkinnedForm(std::unique_ptr<QWidget> widget = std::make_unique<QWidget>(),
                       bool glowing = false, bool extended = false,
                       const std::function<void(QWidget*)>& beforeProvider = {}) {
    ws::ResetSystemProfile();
    WriteFormSkin(dir.path());
    manager.SetSkinDirectory(dir.path());
    manager.SetExtendedBorders(extended);
    manager.SetSkinName(extended ? QStringLiteral("FormExt") : QStringLiteral("Form"));
    manager.Manager.AllowGlowing = glowing;
    form = std::move(widget);
    form->setWindowTitle(QStringLiteral("Form"));
    form->setGeometry(100, 80, kClientW, kClientH);
    form->show();
    QCoreApplication::processEvents();
    if (beforeProvider) beforeProvider(form.get());
    provider = std::make_unique<TkSkinProvider>(form.get());
    provider->AfterConstruction();
    QCoreApplication::processEvents();
    // Offscreen windows are not activated by the platform.
    ws::SendMessage(H(), ws::WM_NCACTIVATE, 1, 0);
    Paint();
  }
  ~SkinnedForm() {
    provider.reset();
    form.reset();
  }

  ws::HWND H() const { return ws::HandleOf(form.get()); }
  QPoint Screen(int x, int y) const { return form->mapToGlobal(QPoint(x, y)); }
  int Hit(int x, int y) const {
    const QPoint s = Screen(x, y);
    return int(ws::SendMessage(H(), ws::WM_NCHITTEST, 0, ws::MakeLParam(s.x(), s.y())));
  }
  void Paint() {
    ws::SendMessage(H(), ws::WM_NCPAINT, 1, 0);
    QCoreApplication::processEvents();
  }
  const QImage& Cache() const { return provider->SkinData()->FCacheBmp; }
  // A click on a caption button: its hit code down and up at a window point.
  void Click(int x, int y) {
    const int code = Hit(x, y);
    const QPoint s = Screen(x, y);
    ws::SendMessage(H(), ws::WM_NCLBUTTONDOWN, ws::WPARAM(code), ws::MakeLParam(s.x(), s.y()));
    ws::SendMessage(H(), ws::WM_NCLBUTTONUP, ws::WPARAM(code), ws::MakeLParam(s.x(), s.y()));
    QCoreApplication::processEvents();
  }
};

}  // namespace kelmo::skinwnd::testing_form
