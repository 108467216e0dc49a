// What the skinning code does with controls as such: the broadcasts and
// rechecks, order, alignment and text flags, painting a control tree and a
// container's graphic children into pictures, and the layered form-show
// animation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPainter>
#include <QWidget>
#include <map>
#include <memory>

#include "extctl/xt_align.h"
#include "qt_test_application.h"
#include "skin/control_utils.h"
#include "skin/paint_primitives.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "winshim/draw_text.h"
#include "winshim/layered_window.h"
#include "winshim/non_client.h"
#include "winshim/timers.h"

using namespace kelmo::skin;
namespace ws = kelmo::winshim;

namespace {

// A window's handler: answers command 7 with `skinned`, paints WM_PRINT
// and WM_PAINT in its colour when it has one, and counts what it hears.
// The counts outlive the fake: the window reports its end after the test's
// locals are gone.
struct Fake {
  std::shared_ptr<std::map<int, int>> counts = std::make_shared<std::map<int, int>>();
  std::map<int, int>& heard = *counts;
  explicit Fake(QWidget* w, bool skinned, QColor paint = {}) {
    ws::Subclass(
        ws::HandleOf(w), [=, counts = counts](ws::HWND, ws::Msg& m, const ws::NextHandler& n) {
          const int key = m.msg == SM_SKINCMD ? int(SM_SKINCMD) + ws::HiWord(m.wParam) : int(m.msg);
          ++(*counts)[key];
          if (key == int(SM_SKINCMD) + scIsSkinned && skinned) {
            m.result = 1;
            return;
          }
          if ((m.msg == ws::WM_PRINT || m.msg == ws::WM_PAINT) && paint.isValid() && m.wParam) {
            reinterpret_cast<ws::Dc*>(m.wParam)->Paint(
                [&](QPainter& p) { p.fillRect(QRect(0, 0, 1000, 1000), paint); });
            m.result = 0;
            return;
          }
          n(m);
        });
  }
};

void Fill(QWidget* w, QRect place, QColor colour) {
  w->setGeometry(place);
  w->setAutoFillBackground(true);
  QPalette p = w->palette();
  p.setColor(w->backgroundRole(), colour);
  w->setPalette(p);
}

QWidget* Filled(QWidget* parent, QRect place, QColor colour) {
  auto* w = new QWidget(parent);
  Fill(w, place, colour);
  return w;
}

// The form answers command 4 with the provider.
void AnswerProvider(QWidget* form, TkFormProviderHooks& provider) {
  ws::Subclass(ws::HandleOf(form), [&provider](ws::HWND, ws::Msg& m, const ws::NextHandler& n) {
    if (m.msg == SM_SKINCMD && ws::HiWord(m.wParam) == scGetProvider)
      m.result = ws::LRESULT(&provider);
    else
      n(m);
  });
}

}  // namespace

// A graphic child hears a broadcast directly, a skinned child hears it and
// carries it on itself, an unskinned one passes it to its children only.
TEST(ControlUtils, BroadcastsAndRechecks) {
  QWidget form;
  auto* label = new QLabel(&form);
  auto* skinned = new QWidget(&form);
  auto* inSkinned = new QWidget(skinned);
  auto* plain = new QWidget(&form);
  auto* inPlain = new QWidget(plain);
  Fake fl(label, false), fs(skinned, true), fis(inSkinned, true), fp(plain, false),
      fip(inPlain, true);
  BroadcastToControls(&form, ws::Msg{ws::WM_USER});
  EXPECT_EQ(fl.heard[ws::WM_USER], 1);
  EXPECT_EQ(fs.heard[ws::WM_USER], 1);
  EXPECT_EQ(fis.heard[ws::WM_USER], 0);
  EXPECT_EQ(fp.heard[ws::WM_USER], 0);
  EXPECT_EQ(fip.heard[ws::WM_USER], 1);

  form.show();
  const int recheck = int(SM_SKINCMD) + scRecheckHot;
  RecheckHotChildren(&form);
  EXPECT_EQ(fl.heard[recheck], 0);  // graphic children are never asked
  EXPECT_EQ(fs.heard[recheck], 1);
  SetFormAnimating(true);
  RecheckHotChildren(&form);
  SetFormAnimating(false);
  EXPECT_EQ(fs.heard[recheck], 1);
  RecheckHotWindows(ws::HandleOf(&form));
  EXPECT_EQ(fs.heard[recheck], 2);
  EXPECT_EQ(fl.heard[recheck], 1);  // a child window all the same

  struct Provider : TkFormProviderHooks {
    TkSkinManager* ProviderManager() const override { return nullptr; }
    void SkinChanged() override { ++told; }
    int told = 0;
  } provider;
  AnswerProvider(&form, provider);
  UpdateFormProvider(&form);
  EXPECT_EQ(provider.told, 1);
}

TEST(ControlUtils, OrderAlignmentAndTextFlags) {
  QWidget form;
  auto* a = new QWidget(&form);
  auto* b = new QWidget(&form);
  auto* c = new QWidget(&form);
  MoveAfterControl(a, b);
  EXPECT_EQ(form.children(), (QObjectList{b, a, c}));
  MoveAfterControl(b, c);
  EXPECT_EQ(form.children(), (QObjectList{a, c, b}));

  QWidget bar;
  struct Child {
    TAlign align;
    int w, h;
    bool graphic;
  };
  for (const Child& k : {Child{TAlign::alTop, 10, 7, false},
                         {TAlign::alTop, 10, 5, true},
                         {TAlign::alBottom, 10, 3, false},
                         {TAlign::alLeft, 11, 10, false},
                         {TAlign::alClient, 50, 50, false}}) {
    QWidget* w = k.graphic ? new QLabel(&bar) : new QWidget(&bar);
    w->resize(k.w, k.h);
    SetControlAlign(w, k.align);
  }
  bar.show();
  struct Case {
    TAlign align;
    bool graphic;
    int extent;
  };
  for (const Case& c : {Case{TAlign::alTop, false, 7},
                        {TAlign::alTop, true, 12},
                        {TAlign::alBottom, false, 3},
                        {TAlign::alLeft, false, 11},
                        {TAlign::alRight, false, 0},
                        {TAlign::alClient, true, 0}})
    EXPECT_EQ(AlignedChildrenExtent(&bar, c.align, c.graphic), c.extent) << int(c.align);

  QWidget rtl;
  rtl.setLayoutDirection(Qt::RightToLeft);
  const unsigned base = ws::DT_VCENTER | ws::DT_EXPANDTABS;
  struct Flags {
    const QWidget* w;
    TAlignment a;
    unsigned flags;
  };
  for (const Flags& f :
       {Flags{&form, TAlignment::taLeftJustify, base | ws::DT_LEFT},
        {&form, TAlignment::taRightJustify, base | ws::DT_RIGHT},
        {&form, TAlignment::taCenter, base | ws::DT_CENTER},
        {&rtl, TAlignment::taLeftJustify, base | ws::DT_RIGHT | ws::DT_RTLREADING},
        {&rtl, TAlignment::taRightJustify, base | ws::DT_LEFT | ws::DT_RTLREADING}})
    EXPECT_EQ(TextFlagsOf(f.w, f.a), f.flags);
  form.resize(30, 20);
  EXPECT_EQ(ClientRectInWindow(ws::HandleOf(&form)), (ws::Rect{0, 0, 30, 20}));
}

// The tree's picture: the form's own background, a skinned child by its
// WM_PRINT, an unskinned one as Qt paints it, and the place of a hidden
// child showing what its parent answers.
TEST(ControlUtils, PaintControlToBmp) {
  QWidget form;
  Fill(&form, {0, 0, 80, 40}, Qt::white);
  auto* skinned = new QWidget(&form);
  skinned->setGeometry(0, 0, 20, 20);
  Fake fs(skinned, true, Qt::red);
  Filled(&form, {20, 0, 20, 20}, Qt::green);
  auto* grand = Filled(skinned, {5, 5, 5, 5}, Qt::yellow);
  auto* hidden = new QWidget(&form);
  hidden->setGeometry(40, 0, 20, 20);
  form.show();
  hidden->hide();
  QImage picture = CreateBmp24(100, 50);
  picture.fill(Qt::black);
  PaintControlToBmp(picture, &form, 10, nullptr, 5);
  struct Probe {
    int x, y;
    QColor colour;
  };
  for (const Probe& p : {Probe{12, 7, Qt::red},  // skinned, at the offset
                         {17, 12, Qt::yellow},   // its child over it
                         {35, 10, Qt::green},    // unskinned
                         {75, 30, Qt::white},    // the form
                         {5, 2, Qt::black},      // outside
                         {95, 45, Qt::black}})   // clipped to the form
    EXPECT_EQ(picture.pixelColor(p.x, p.y), p.colour) << p.x << "," << p.y;
  EXPECT_EQ(fs.heard[ws::WM_PRINT], 1);
  (void)grand;

  // A hidden child: its parent's colour where it would lie.
  QImage place = CreateBmp24(20, 20);
  place.fill(Qt::black);
  PaintControlToBmp(place, hidden, 0, nullptr, 0);
  EXPECT_EQ(place.pixelColor(10, 10), QColor(Qt::white));
}

// Graphic children over their backgrounds; a DC showing nothing only marks
// the container half visible; a child whose corner is the transparent
// colour leaves the DC alone.
TEST(ControlUtils, PaintGraphicChildren) {
  QWidget panel;
  Fill(&panel, {0, 0, 60, 30}, Qt::white);
  auto* painting = new QLabel(&panel);
  painting->setGeometry(0, 0, 10, 10);
  auto* clear = new QLabel(&panel);
  clear->setGeometry(20, 0, 10, 10);
  auto* notGraphic = Filled(&panel, {40, 0, 10, 10}, Qt::green);
  Fake fp(painting, false, Qt::red), fc(clear, false, QColor(255, 0, 255)), fpanel(&panel, false);
  panel.show();
  QImage target = CreateBmp24(80, 40);
  target.fill(Qt::black);
  {
    ws::Dc dc(target);
    PaintGraphicChildren(dc, &panel, {5, 5});
  }
  EXPECT_EQ(target.pixelColor(7, 7), QColor(Qt::red));
  EXPECT_EQ(target.pixelColor(27, 7), QColor(Qt::black));  // transparent corner: not copied
  EXPECT_EQ(target.pixelColor(47, 7), QColor(Qt::black));  // not graphic
  EXPECT_EQ(fp.heard[ws::WM_PAINT], 1);
  (void)notGraphic;

  ws::Dc dc(target);
  dc.IntersectClipRect(0, 0, 0, 0);
  PaintGraphicChildren(dc, &panel, {0, 0});
  EXPECT_EQ(fpanel.heard[int(SM_SKINCMD) + scMarkHalfVisible], 1);
  EXPECT_EQ(fp.heard[ws::WM_PAINT], 1);
}

// With an extended-border window the whole frame picture fades in on a
// layered window, its opacity growing by target / frames each step, and
// the border window takes over the final picture.
TEST(FormShowAnimation, LayeredWayFadesTheFramePictureIn) {
  auto clock = std::make_shared<ws::ManualClock>();
  auto previous = ws::SetClock(clock);
  QWidget form;
  form.setGeometry(100, 100, 40, 30);
  form.setAutoFillBackground(true);
  form.setPalette(QPalette(QColor(Qt::blue)));
  form.show();
  struct Provider : TkFormProviderHooks {
    ws::LayeredWindow border;
    QImage frame;
    int regions = 0;
    Provider() {
      frame = QImage(60, 50, QImage::Format_ARGB32);
      frame.fill(qRgba(0, 0, 0, 60));  // a shadow all round
    }
    TkSkinManager* ProviderManager() const override { return nullptr; }
    ws::LayeredWindow* ExtBorderWindow() override { return &border; }
    const QImage* PaintFrameForAnimation() override { return &frame; }
    QPoint FormOffsetInFrame() const override { return {10, 10}; }
    QRect ClientRectOfForm() const override { return {0, 0, 40, 30}; }
    QPoint ExtBorderOffsets() const override { return {10, 10}; }
    void RestoreExtBorderRegion() override { ++regions; }
  } provider;
  AnswerProvider(&form, provider);
  std::vector<int> alphas;
  const int probe = clock->Start(8, [&] {
    if (auto* w = dynamic_cast<ws::LayeredWindow*>(AnimWindow()))
      alphas.push_back(w->ConstantAlpha());
  });
  EXPECT_EQ(AnimShowForm(&form, 32, nullptr), 5);  // 4 frames, 5 pictures
  clock->Stop(probe);
  EXPECT_EQ(alphas, (std::vector<int>{0, 63, 126, 189}));
  EXPECT_EQ(AnimWindow(), nullptr);
  EXPECT_FALSE(FormAnimating());
  EXPECT_EQ(provider.regions, 1);
  EXPECT_EQ(provider.border.ConstantAlpha(), 255);
  const ws::Rect window = ws::GetWindowRect(ws::HandleOf(&form));
  EXPECT_EQ(provider.border.pos(), QPoint(window.left - 10, window.top - 10));
  const QImage& shown = provider.border.Content();
  ASSERT_EQ(shown.size(), QSize(60, 50));
  EXPECT_EQ(qAlpha(shown.pixel(20, 20)), 255);  // the form's client, opaque
  EXPECT_EQ(qBlue(shown.pixel(20, 20)), 255);
  EXPECT_EQ(qAlpha(shown.pixel(2, 2)), 60);  // the shadow
  ws::SetClock(previous);
}
