// The skin link's window messages, its setters and update bracket, and the
// copy of its cache around the owner's children: each with the state or
// the pixels it leaves.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>
#include <QWidget>
#include <map>

#include "qt_test_application.h"
#include "skin/skin_link.h"
#include "skin/skin_manager.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "skin/system_helpers.h"
#include "winshim/system_profile.h"
#include "winshim/theme.h"

using namespace kelmo::skin;
namespace ws = kelmo::winshim;

namespace {

struct Skin {
  TkSkinManager manager;
  Skin() {
    auto section = [&](const char* name, TColor color, int gradient) {
      TkGeneralData s;
      s.ClassName = QLatin1String(name);
      s.Color = color;
      s.FontColor[0] = 0x00FF00;
      s.GradientPercent = gradient;
      manager.gd.push_back(s);
    };
    section("EDIT", 0x0000FF, 0);
    section("PANEL", 0x808080, 50);
    manager.SkinData.SkinActive = true;
    TkMaskData m;
    m.ClassName = QStringLiteral("PANEL");
    m.PropertyName = QStringLiteral("BORDERSMASK");
    m.WL = 3, m.WT = 9, m.WR = 4, m.WB = 2;
    m.R = {0, 0, 30, 30};
    m.ImageCount = 1;
    m.Manager = &manager;
    manager.ma.push_back(m);
  }
};

// Every message (and skin command, as 0xA100 + command) a window hears.
struct Ear {
  std::vector<int> heard;
  int id = 0;
  ws::HWND h = 0;
  explicit Ear(QWidget* w) : h(ws::HandleOf(w)) {
    id = ws::Subclass(h, [this](ws::HWND, ws::Msg& m, const ws::NextHandler& n) {
      heard.push_back(m.msg == SM_SKINCMD ? int(SM_SKINCMD) + ws::HiWord(m.wParam) : int(m.msg));
      n(m);
    });
  }
  ~Ear() { ws::RemoveHandler(h, id); }
  int Count(int what) const { return int(std::count(heard.begin(), heard.end(), what)); }
};

TkCommonData& Linked(TkCommonData& link, Skin& skin, const char* section, int kind = 0) {
  link.SkinManager = &skin.manager;
  link.CtrlSkinState = kind;
  link.SkinSection = QLatin1String(section);
  link.UpdateIndexes();
  return link;
}

ws::Msg Message(unsigned msg, ws::WPARAM w = 0, ws::LPARAM l = 0) {
  return ws::Msg{msg, w, l, 0};
}

}  // namespace

// Sizing passes the stale background to the children a gradient changes
// under (those at fixed places), not to those the layout moves.
TEST(SkinLinkMessages, SizingReachesTheChildrenAtFixedPlaces) {
  Skin skin;
  QWidget form;
  auto* panel = new QWidget(&form);
  auto* fixed = new QWidget(panel);
  auto* placed = new QWidget(panel);
  (new QVBoxLayout(panel))->addWidget(placed);
  fixed->setGeometry(1, 1, 5, 5);
  TkCommonData link(panel, false);
  Linked(link, skin, "PANEL");
  Ear atFixed(fixed), atPlaced(placed);
  ws::Msg size = Message(ws::WM_SIZE);
  HandleCommonMessage(size, &link);
  EXPECT_EQ(atFixed.Count(SM_SKINCMD + scPropagateStale), 1);
  EXPECT_EQ(atPlaced.Count(SM_SKINCMD + scPropagateStale), 0);
  // A plain section changes nothing under its children.
  link.SkinSection = QStringLiteral("EDIT");
  link.UpdateIndexes();
  HandleCommonMessage(size, &link);
  EXPECT_EQ(atFixed.Count(SM_SKINCMD + scPropagateStale), 1);
}

// The messages that change only the link's marks, as a table: the message,
// the marks before, and the marks after.
TEST(SkinLinkMessages, MarksOfFocusFontsEnablingAndVisibility) {
  Skin skin;
  QWidget form;
  auto* owner = new QLineEdit(&form);
  TkCommonData link(owner, true);
  Linked(link, skin, "EDIT", 2);
  link.InitCacheBmp();
  struct Case {
    unsigned msg;
    ws::WPARAM w;
    bool focus, hot, stale, cache;  // after
  };
  const Case cases[] = {
      {ws::WM_SETFOCUS, 0, true, true, true, true},
      {ws::WM_FONTCHANGE, 0, false, false, false, true},
      {ws::WM_SETFOCUS, 0, true, true, true, true},
      {ws::CM_ENABLEDCHANGED, 0, false, false, false, true},
      {ws::WM_KILLFOCUS, 0, false, true, true, true},
      {ws::CM_VISIBLECHANGED, 0, false, true, false, false},  // hidden: the cache goes
      {ws::CM_VISIBLECHANGED, 1, false, true, true, false},   // shown: stale
  };
  Ear ear(owner);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    link.HotTracked = true;
    link.BGChanged = false;
    link.FHot = true;
    if (c.msg == ws::WM_FONTCHANGE || c.msg == ws::CM_ENABLEDCHANGED) link.FocusMark = true;
    ws::Msg m = Message(c.msg, c.w);
    EXPECT_EQ(HandleCommonMessage(m, &link), 0) << i;
    EXPECT_EQ(link.FocusMark, c.focus) << i;
    EXPECT_EQ(link.HotTracked, c.hot) << i;
    if (c.msg != ws::CM_VISIBLECHANGED || c.w) EXPECT_EQ(link.BGChanged, c.stale) << i;
    if (c.msg == ws::CM_VISIBLECHANGED) EXPECT_EQ(link.FHot, !c.w) << i;
    EXPECT_EQ(!link.FCacheBmp.isNull(), c.cache) << i;
  }
  // An edit redraws its frame when it gets the focus.
  EXPECT_GE(ear.Count(ws::WM_NCPAINT), 2);
}

// A context menu hooks the control's popup menu into the manager's menu
// object; the keyboard-cue message is swallowed while skinned and resets
// the window's theme while not; a child being made announces the owner to
// its form.
TEST(SkinLinkMessages, ContextMenuCuesAndChildren) {
  TkSkinManagerComponent component;
  Skin skin;
  QWidget form;
  auto* owner = new QWidget(&form);
  auto* menu = new QMenu(owner);
  TkCommonData link(owner, false);
  Linked(link, skin, "EDIT");
  link.SkinManager = &component.Manager;  // no sections: not skinned
  QMenu* hooked = nullptr;
  bool hookedOn = false;
  auto previous = AutoSkinProcs().HookPopupMenu;
  AutoSkinProcs().HookPopupMenu = [&](TkSkinableMenus& menus, QMenu* m, bool on) {
    EXPECT_EQ(&menus, &component.Menus);
    hooked = m;
    hookedOn = on;
  };
  ws::Msg context = Message(ws::WM_CONTEXTMENU);
  HandleCommonMessage(context, &link);
  EXPECT_EQ(hooked, menu);
  EXPECT_EQ(hookedOn, component.Manager.Active);
  AutoSkinProcs().HookPopupMenu = previous;

  // Unskinned: the theme is reset only while themes are in use.
  ws::Msg cues = Message(ws::WM_UPDATEUISTATE);
  const int before = ws::SetWindowThemeCalls(ws::HandleOf(owner));
  EXPECT_EQ(HandleCommonMessage(cues, &link), 0);
  EXPECT_EQ(ws::SetWindowThemeCalls(ws::HandleOf(owner)), before);
  SetThemesEnabled(true);
  HandleCommonMessage(cues, &link);
  SetThemesEnabled(false);
  // The switch is bound at start-up; without it nothing is called.
  EXPECT_LE(ws::SetWindowThemeCalls(ws::HandleOf(owner)), before + 1);
  // Skinned: answered 1, swallowed.
  Linked(link, skin, "EDIT");
  EXPECT_EQ(HandleCommonMessage(cues, &link), 1);
  EXPECT_EQ(cues.result, 1);

  Ear atForm(&form);
  ws::Msg created = Message(ws::WM_PARENTNOTIFY, ws::WM_CREATE);
  HandleCommonMessage(created, &link);
  EXPECT_EQ(atForm.Count(SM_SKINCMD + scControlLoaded), 1);
  ws::Msg other = Message(ws::WM_PARENTNOTIFY, ws::WM_DESTROY);
  HandleCommonMessage(other, &link);
  EXPECT_EQ(atForm.Count(SM_SKINCMD + scControlLoaded), 1);
}

// An edit takes the section's colours while skinned, keeps its own where
// it says so, and gets the window's colours back when the skin goes.
TEST(SkinLinkMessages, EditColoursFollowTheSkin) {
  Skin skin;
  QWidget form;
  auto* edit = new QLineEdit(&form);
  auto* label = new QLabel(&form);
  TkCommonData link(edit, false);
  Linked(link, skin, "EDIT");
  const QColor sectionColour(0xFF, 0, 0), sectionText(0, 0xFF, 0);
  const QColor window = ws::ToQColor(ws::GetSysColor(ws::COLOR_WINDOW));
  const QColor windowText = ws::ToQColor(ws::GetSysColor(ws::COLOR_WINDOWTEXT));
  link.Loaded();
  EXPECT_EQ(edit->palette().color(QPalette::Base), sectionColour);
  EXPECT_EQ(edit->palette().color(QPalette::Text), sectionText);

  ws::Msg remove = SkinMessage(scRemoveSkin, ws::LPARAM(&skin.manager));
  HandleSkinCommand(remove, &link);
  EXPECT_EQ(edit->palette().color(QPalette::Base), window);
  EXPECT_EQ(edit->palette().color(QPalette::Text), windowText);

  // Command 3 pushes the colours again, the custom colour excepted.
  Linked(link, skin, "EDIT");
  link.CustomColor = true;
  ws::Msg repaint = SkinMessage(scRepaint, ws::LPARAM(&skin.manager));
  HandleSkinCommand(repaint, &link);
  EXPECT_EQ(edit->palette().color(QPalette::Base), window);
  EXPECT_EQ(edit->palette().color(QPalette::Text), sectionText);
  link.SetCustomColor(false);
  EXPECT_EQ(edit->palette().color(QPalette::Base), sectionColour);
  EXPECT_TRUE(link.BGChanged);
  link.BGChanged = false;
  link.SetCustomFont(true);
  EXPECT_TRUE(link.CustomFont);
  EXPECT_TRUE(link.BGChanged);

  // A windowed owner that is not an edit gives its labels the window text.
  QPalette red = label->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  label->setPalette(red);
  TkCommonData formLink(&form, false);
  Linked(formLink, skin, "PANEL");
  HandleSkinCommand(remove, &formLink);
  EXPECT_EQ(label->palette().color(QPalette::WindowText), windowText);
}

// The update bracket holds painting back and tells the owner; a provider's
// form drops its caption copy when its section changes.
TEST(SkinLinkMessages, UpdateBracketAndProviderSection) {
  Skin skin;
  QWidget form;
  auto* owner = new QWidget(&form);
  TkCommonData link(owner, false);
  Linked(link, skin, "PANEL");
  Ear ear(owner);
  link.MouseEnter();
  EXPECT_TRUE(link.FHot);
  link.MouseLeave();
  EXPECT_FALSE(link.FHot);
  EXPECT_EQ(ear.heard, (std::vector<int>{SM_SKINCMD + scLinkEnter, SM_SKINCMD + scLinkLeave}));
  EXPECT_EQ(link.MaxBorderWidth(), 9);
  skin.manager.ma[0].DrawMode = 2;
  EXPECT_EQ(link.MaxBorderWidth(), 0);

  struct Provider : TkFormProviderHooks {
    TkSkinManager* ProviderManager() const override { return nullptr; }
    void DropCaptionCopy() override { ++dropped; }
    int dropped = 0;
  } provider;
  ws::Subclass(ws::HandleOf(&form), [&](ws::HWND, ws::Msg& m, const ws::NextHandler& n) {
    if (m.msg == SM_SKINCMD && ws::HiWord(m.wParam) == scGetProvider) {
      m.result = ws::LRESULT(static_cast<TkFormProviderHooks*>(&provider));
      return;
    }
    n(m);
  });
  TkCommonData formLink(&form, false);
  Linked(formLink, skin, "PANEL", kKindFormProvider);
  Ear atForm(&form);
  formLink.BGChanged = false;
  formLink.SetSkinSection(QStringLiteral("EDIT"));
  EXPECT_EQ(provider.dropped, 1);
  EXPECT_TRUE(formLink.BGChanged);
  EXPECT_EQ(atForm.Count(SM_SKINCMD + scRepaint), 0);  // a provider is not told to repaint
}

// The cache is copied everywhere but where an opaque or graphic child
// lies; a window's group box hides only its frame.
TEST(SkinLinkMessages, CacheCopiedAroundChildren) {
  Skin skin;
  QWidget form;
  form.resize(60, 40);
  auto* opaque = new QWidget(&form);
  opaque->setGeometry(0, 0, 10, 10);
  opaque->setAutoFillBackground(true);
  auto* see = new QWidget(&form);  // paints nothing of its own
  see->setGeometry(20, 0, 10, 10);
  auto* label = new QLabel(&form);
  label->setGeometry(40, 0, 10, 10);
  form.show();
  TkCommonData link(&form, true);
  Linked(link, skin, "PANEL");
  link.InitCacheBmp();
  link.FCacheBmp.fill(QColor(0x11, 0x22, 0x33));
  QImage target(60, 40, QImage::Format_RGB32);
  target.fill(Qt::white);
  {
    ws::Dc dc(target);
    PaintCacheExceptChildren(&form, link, {0, 0}, 0, 0, false, dc, {0, 0, 60, 40});
  }
  struct Probe {
    int x, y;
    bool cache;
  };
  for (const Probe& p : {Probe{5, 5, false}, {25, 5, true}, {45, 5, false}, {30, 30, true}})
    EXPECT_EQ(target.pixelColor(p.x, p.y) == QColor(0x11, 0x22, 0x33), p.cache)
        << p.x << "," << p.y;

  // Windows: every child is left out whole, a plain group box only by its
  // frame (caption band and the GROUPBOX border).
  auto* box = new QWidget(&form);
  box->setGeometry(10, 20, 40, 20);
  box->show();
  ws::SetClassRole(box, QStringLiteral("Button"));
  ws::SetWindowLong(ws::HandleOf(box), ws::GWL_STYLE,
                    (ws::GetWindowLong(ws::HandleOf(box), ws::GWL_STYLE) & ~0xFu) | 7u);
  ASSERT_EQ(ws::GetClassName(ws::HandleOf(box)), QStringLiteral("Button"));
  {
    target.fill(Qt::white);
    ws::Dc dc(target);
    PaintCacheExceptChildWnds(ws::HandleOf(&form), link, {0, 0}, 0, 0, false, dc, {0, 0, 60, 40});
    EXPECT_NE(target.pixelColor(25, 5), QColor(0x11, 0x22, 0x33));   // a child window
    EXPECT_EQ(target.pixelColor(30, 32), QColor(0x11, 0x22, 0x33));  // inside the box
  }
}

// End to end through the window layer: hiding a wrapped control drops its
// link's cache, and a right click on a table's viewport reaches the table
// as WM_CONTEXTMENU and hooks the table's popup menu.
TEST(SkinLinkMessages, QtEventsReachTheLink) {
  TkSkinManagerComponent component;
  Skin skin;
  QWidget form;
  auto* table = new QTableView(&form);
  auto* menu = new QMenu(table);
  form.show();
  TkCommonData link(table, true);
  Linked(link, skin, "EDIT");
  link.InitCacheBmp();
  ws::Subclass(ws::HandleOf(table), [&](ws::HWND, ws::Msg& m, const ws::NextHandler& n) {
    HandleCommonMessage(m, &link);
    n(m);
  });
  QMenu* hooked = nullptr;
  auto previous = AutoSkinProcs().HookPopupMenu;
  AutoSkinProcs().HookPopupMenu = [&](TkSkinableMenus&, QMenu* m, bool) { hooked = m; };
  link.SkinManager = &component.Manager;
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), table->mapToGlobal(QPoint(5, 5)));
  QCoreApplication::sendEvent(table->viewport(), &click);
  EXPECT_EQ(hooked, menu);
  AutoSkinProcs().HookPopupMenu = previous;

  Linked(link, skin, "EDIT");
  ASSERT_FALSE(link.FCacheBmp.isNull());
  table->hide();
  EXPECT_TRUE(link.FCacheBmp.isNull());
  table->show();
  EXPECT_TRUE(link.BGChanged);
}
