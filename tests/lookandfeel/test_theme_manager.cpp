// Theme binding and the theme handle cache, over a fake engine and over the
// QStyle-backed one.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QWidget>

#include "fake_theme.h"
#include "lookandfeel/qstyle_theme.h"
#include "qt_test_application.h"
#include "winshim/system_profile.h"
#include "winshim/theme.h"

namespace kelmo::le {
namespace {

using test::ThemeBinding;
using test::ThemeLog;

TEST(ThemeBinding, NoEngineBeforeVersionFivePointOne) {
  SetOsVersion({5, 0});
  {
    ThemeBinding b(true);
    EXPECT_FALSE(UxThemeLoaded());
    EXPECT_FALSE(ThemesActive());
    EXPECT_FALSE(ThemeChangeReceiverExists());
    for (int k = 0; k < kThemeKindCount; ++k) EXPECT_EQ(ThemeHandleOf(ThemeKind(k)), 0u);
    EXPECT_EQ(CloseThemeHandle(tkButton), 1);
  }
  SetOsVersion({5, 1});
  {
    ThemeBinding b(true);
    EXPECT_TRUE(UxThemeLoaded());
    EXPECT_TRUE(ThemesActive());
    EXPECT_TRUE(ThemeChangeReceiverExists());
  }
  // The receiver lives only as long as the binding, so leaving the scope removes it.
  EXPECT_FALSE(ThemeChangeReceiverExists());
  // Leaves the version at 6.1, above the 5.1 threshold, so tests after this one can load the
  // engine.
  SetOsVersion({6, 1});
}

// With false no engine is bound, so even the empty kind mask 0 reports no themes, while a bound
// engine answers true for mask 0.
TEST(ThemeBinding, WithoutTheEngineEverythingIsUnthemed) {
  ThemeBinding b(false);
  EXPECT_FALSE(ThemesAvailableFor(0));
  EXPECT_EQ(ThemeHandleOf(tkHeader), 0u);
}

// The first request for a kind opens its default class list; later requests return the cached
// handle without opening again, so the log holds a single entry.
TEST(ThemeManager, HandlesAreCachedPerKind) {
  ThemeBinding b(true);
  EXPECT_TRUE(ThemesAvailableFor(0));
  const ThemeHandle h = ThemeHandleOf(tkHeader);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(ThemeHandleOf(tkHeader), h);
  EXPECT_EQ(ThemeLog().opened, QStringList{"Header"});
  // The same list in other letters keeps the handle; another list replaces it.
  const QString lower = "header";
  EXPECT_EQ(ThemeHandleOf(tkHeader, &lower), h);
  const QString other = "ListView";
  // Switching to another list closes the old handle first, which is the one close counted, and the
  // new list becomes the kind's cached list.
  EXPECT_NE(ThemeHandleOf(tkHeader, &other), h);
  EXPECT_EQ(ThemeLog().closed, 1);
  EXPECT_EQ(CachedThemeClassList(tkHeader), "ListView");
}

// A named list that fails to open yields handle 0 and clears the kind's cached list to empty, so
// the next call without a list falls back to the kind's default and opens Button.
TEST(ThemeManager, FailedOpenFallsBackToTheDefaultList) {
  ThemeBinding b(true);
  const QString missing = "NoSuchClass";
  EXPECT_EQ(ThemeHandleOf(tkButton, &missing), 0u);
  EXPECT_EQ(CachedThemeClassList(tkButton), "");
  EXPECT_NE(ThemeHandleOf(tkButton), 0u);
  EXPECT_EQ(ThemeLog().opened.back(), "Button");
}

// Removing TAB from the fake's known classes makes the Tab open fail. The check returns false at
// that first failure, so Window is never opened and the log ends at Tab. With Tab left out of the
// mask, the answer is true.
TEST(ThemeManager, AvailabilityStopsAtTheFirstMissingKind) {
  ThemeBinding b(true);
  ThemeLog().known.removeAll("TAB");
  EXPECT_FALSE(ThemesAvailableFor(KindBit(tkButton) | KindBit(tkTab) | KindBit(tkWindow)));
  EXPECT_EQ(ThemeLog().opened, (QStringList{"Button", "Tab"}));
  EXPECT_TRUE(ThemesAvailableFor(KindBit(tkButton) | KindBit(tkWindow)));
}

TEST(ThemeManager, ThemeChangeClosesAndReopensWithTheSameList) {
  ThemeBinding b(true);
  int heard = 0;
  AddThemeChangeListener([&] { ++heard; });
  const QString list = "TreeView";
  // One kind is opened with a custom list and one with its default, so two handles are cached
  // before the change.
  ThemeHandleOf(tkListView, &list);
  ThemeHandleOf(tkButton);
  // Marking the fake inactive before the event makes the reopening after the change fail, so the
  // lookup after the event returns 0.
  ThemeLog().active = false;
  QEvent e(QEvent::ThemeChange);
  // The ThemeChange event sent to the application reaches the receiver the binding installed,
  // which closes both cached handles and notifies the listener once.
  QCoreApplication::sendEvent(QCoreApplication::instance(), &e);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(ThemeLog().closed, 2);
  EXPECT_FALSE(ThemesActive());
  EXPECT_EQ(ThemeHandleOf(tkListView), 0u);
  ThemeLog().active = true;
  // Calling ThemeChanged directly takes the same path as the event and notifies the listener
  // again.
  ThemeChanged();
  EXPECT_EQ(heard, 2);
  // Called without a list, the lookup reopens with TreeView: the custom list outlives both the
  // close and the failed reopen.
  ThemeHandleOf(tkListView);
  EXPECT_EQ(ThemeLog().opened.back(), "TreeView");
}

// Every one of the engine's 46 functions is bound by name; an engine that
// lacks some leaves those unbound, and without an engine none is.
TEST(ThemeBinding, EveryFunctionIsBoundByName) {
  {
    // While the binding lives, every name in kUxThemeFunctionNames is bound and an unknown name is
    // not.
    ThemeBinding b(true);
    EXPECT_EQ(BoundUxThemeFunctionCount(), 46);
    for (std::string_view name : kUxThemeFunctionNames) EXPECT_TRUE(UxThemeFunctionBound(name));
    EXPECT_FALSE(UxThemeFunctionBound("NoSuchFunction"));
  }
  // Destroying the binding unbinds all functions.
  EXPECT_EQ(BoundUxThemeFunctionCount(), 0);
  // A fake engine that exports every function except these two.
  struct Older : test::FakeTheme {
    bool Exports(std::string_view name) const override {
      return name != "GetThemeSysFont" && name != "SetWindowTheme";
    }
  };
  // The loader replaces the default engine source, and LoadUxTheme then binds only what Older
  // exports: 46 − 2 = 44.
  SetUxThemeLoader([]() -> std::unique_ptr<UxThemeApi> { return std::make_unique<Older>(); });
  LoadUxTheme();
  EXPECT_EQ(BoundUxThemeFunctionCount(), 44);
  EXPECT_FALSE(UxThemeFunctionBound("GetThemeSysFont"));
  EXPECT_TRUE(UxThemeFunctionBound("GetThemeSysColor"));
  // A function the engine does not implement answers that it does not.
  QFont font;
  EXPECT_EQ(UxTheme().GetThemeSysFont(0, 801, font), E_NOTIMPL);
  // Freeing the engine and clearing the loader keep the Older fake out of later tests.
  FreeUxTheme();
  SetUxThemeLoader(nullptr);
}

// The QStyle engine answers the rest of the functions from the window
// layer's profile, the application's fonts and the DC's font.
TEST(QStyleTheme, AnswersTheRestOfTheFunctions) {
  // The engine is made directly, without ThemeBinding, so the calls go straight to the QStyle
  // implementation.
  auto theme = CreateQStyleTheme();
  const ThemeHandle button = theme->OpenThemeData("Button");
  EXPECT_TRUE(theme->IsAppThemed());
  EXPECT_TRUE(theme->IsThemePartDefined(button, 1, 1));
  // Handle 0 defines no part.
  EXPECT_FALSE(theme->IsThemePartDefined(0, 1, 1));
  EXPECT_EQ(theme->GetThemeSysColor(button, winshim::COLOR_BTNFACE),
            winshim::GetSysColor(winshim::COLOR_BTNFACE));
  EXPECT_EQ(theme->GetThemeSysColorBrush(button, winshim::COLOR_WINDOW),
            winshim::GetSysColor(winshim::COLOR_WINDOW));
  // An unknown colour index gives no brush.
  EXPECT_FALSE(theme->GetThemeSysColorBrush(button, 999));
  EXPECT_EQ(theme->GetThemeSysSize(button, winshim::SM_CXVSCROLL),
            winshim::GetSystemMetrics(winshim::SM_CXVSCROLL));
  QFont font;
  EXPECT_EQ(theme->GetThemeSysFont(button, 801, font), S_OK);
  EXPECT_EQ(theme->GetThemeSysFont(button, 700, font), E_FAIL);
  winshim::Rect content{10, 10, 30, 20}, extent, margins;
  // The extent grows the 20 by 10 content rect by the button's margins, and the content rect of
  // that extent shrinks it back to the same content.
  EXPECT_EQ(theme->GetThemeBackgroundExtent(button, nullptr, 1, 1, content, extent), S_OK);
  winshim::Rect back;
  theme->GetThemeBackgroundContentRect(button, nullptr, 1, 1, extent, back);
  EXPECT_EQ(back, content);  // extent and content rect undo each other
  // The left margin equals how far the extent reaches left of the content.
  EXPECT_EQ(theme->GetThemeMargins(button, nullptr, 1, 1, 0, nullptr, margins), S_OK);
  EXPECT_EQ(margins.left, content.left - extent.left);
  winshim::Rect text;
  // Nine characters in the button's font measure wider than 20 pixels.
  EXPECT_EQ(theme->GetThemeTextExtent(button, nullptr, 1, 1, "Wide text", -1, 0, nullptr, text),
            S_OK);
  EXPECT_GT(text.Width(), 20);
  ThemeTextMetrics metrics;
  EXPECT_EQ(theme->GetThemeTextMetrics(button, nullptr, 1, 1, metrics), S_OK);
  EXPECT_EQ(metrics.height, metrics.ascent + metrics.descent);
  int hit = -1;
  // A point inside the 10 by 10 rect sets hit to 1, and a point to its right sets 0.
  theme->HitTestThemeBackground(button, nullptr, 1, 1, 0, {0, 0, 10, 10}, {5, 5}, hit);
  EXPECT_EQ(hit, 1);
  theme->HitTestThemeBackground(button, nullptr, 1, 1, 0, {0, 0, 10, 10}, {15, 5}, hit);
  EXPECT_EQ(hit, 0);
  int value = 0;
  EXPECT_EQ(theme->GetThemeInt(button, 1, 1, 2401, value), E_FAIL);
  theme->SetThemeAppProperties(1);
  EXPECT_EQ(theme->GetThemeAppProperties(), 1u);

  // The parent fills its background green from its palette, so drawing the parent background into
  // the child's DC must turn black pixels green.
  QWidget parent;
  parent.setAutoFillBackground(true);
  parent.setPalette(QPalette(QColor(Qt::green)));
  auto* child = new QWidget(&parent);
  child->resize(10, 10);
  const winshim::HWND h = winshim::HandleOf(child);
  // Flag 2 enables the dialog texture for the child and flag 1 disables it again, as the two
  // checks show.
  EXPECT_EQ(theme->EnableThemeDialogTexture(h, 2), S_OK);
  EXPECT_TRUE(theme->IsThemeDialogTextureEnabled(h));
  theme->EnableThemeDialogTexture(h, 1);
  EXPECT_FALSE(theme->IsThemeDialogTextureEnabled(h));
  QImage image(10, 10, QImage::Format_RGB32);
  image.fill(Qt::black);
  winshim::Dc dc(image);
  // The image starts black, so a green centre pixel proves the parent's background was painted
  // through the DC.
  EXPECT_EQ(theme->DrawThemeParentBackground(h, dc, nullptr), S_OK);
  EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::green));
  // Counting calls before and after shows the engine forwards to the window layer exactly once;
  // single-space names turn the window's theme off.
  const int calls = winshim::SetWindowThemeCalls(h);
  EXPECT_EQ(theme->SetWindowTheme(h, QString(" "), QString(" ")), S_OK);
  EXPECT_EQ(winshim::SetWindowThemeCalls(h), calls + 1);
  EXPECT_TRUE(winshim::WindowThemeOff(h));
}

TEST(QStyleTheme, OpensKnownClassesAndDraws) {
  auto theme = CreateQStyleTheme();
  // Clock is not a class the engine knows, so opening it yields 0.
  EXPECT_EQ(theme->OpenThemeData("Clock"), 0u);
  const ThemeHandle button = theme->OpenThemeData("Button");
  ASSERT_NE(button, 0u);
  // The list opens even though its first name is unknown, because Header follows in the
  // semicolon-separated list.
  EXPECT_NE(theme->OpenThemeData("Nothing;Header"), 0u);
  QImage image(40, 30, QImage::Format_ARGB32);
  image.fill(Qt::magenta);
  winshim::Dc dc(image);
  // The image is filled magenta first, so any pixel that is not magenta afterwards was painted by
  // the background draw; more than 100 of the 1200 must change.
  EXPECT_EQ(theme->DrawThemeBackground(button, dc, 1, 1, {0, 0, 40, 30}, nullptr), S_OK);
  int changed = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) changed += image.pixelColor(x, y) != QColor(Qt::magenta);
  }
  EXPECT_GT(changed, 100);
  QSize size;
  theme->GetThemePartSize(button, nullptr, 2, 1, nullptr, TS_TRUE, size);
  EXPECT_GT(size.width(), 0);
  winshim::ColorRef c = 0;
  EXPECT_EQ(theme->GetThemeColor(button, 1, 1, 3801, c), S_OK);
  QString file, color, sz;
  theme->GetCurrentThemeName(file, color, sz);
  EXPECT_TRUE(file.endsWith(".qstyle"));
}

}  // namespace
}  // namespace kelmo::le
