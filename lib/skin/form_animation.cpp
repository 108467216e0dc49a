/*
 * Shows a form by fading it in, in one of two ways. AnimShowForm raises the animating flag, sets
 * up an AnimationEnd guard, asks the form for its frame provider, and turns the time into time / 8
 * frames 8 ms apart. It takes the layered way when the provider has an extended-border window and
 * layered windows exist, and the plain way otherwise. Both ways keep their window and pictures in
 * one process-wide AnimationState, which AnimBmp, AnimWindow and AnimScreenBmp read and the guard
 * frees. The plain way needs CreateOutputWindow first to grab the screen under the form and cover
 * it.
 */
#include "skin/form_animation.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <algorithm>
#include <memory>

#include "skin/control_utils.h"
#include "skin/paint_primitives.h"
#include "skin/skin_messages.h"
#include "skin/skin_state.h"
#include "winshim/layered_window.h"
#include "winshim/non_client.h"
#include "winshim/timers.h"

namespace kelmo::skin {
namespace ws = winshim;

namespace {

// The window a plain animation draws into: never activated, never painting
// a background or a frame of its own, the picture it is given drawn on
// WM_PAINT through its handler chain.
class TOutputWindow : public QWidget {
 public:
  // A parented window is a plain child widget; a top-level one is a frameless tool window that
  // never takes focus.
  explicit TOutputWindow(QWidget* parent)
      : QWidget(parent, parent
                            ? Qt::Widget
                            : Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setWindowTitle(QStringLiteral("kaOutputWindow"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setPalette(QPalette(QColor(0x80, 0x00, 0x80)));
    hide();
    // Claiming the background erase and swallowing the frame paint leave only the picture drawn;
    // WM_PAINT draws only when wParam carries a device context.
    ws::Subclass(ws::HandleOf(this), [this](ws::HWND, ws::Msg& m, const ws::NextHandler& next) {
      switch (m.msg) {
        case ws::WM_ERASEBKGND:
          m.result = 1;
          return;
        case ws::WM_NCPAINT:
          m.result = 0;
          return;
        case ws::WM_PAINT:
          if (m.wParam)
            reinterpret_cast<ws::Dc*>(m.wParam)->Paint(
                [this](QPainter& p) { p.drawImage(0, 0, picture_); });
          m.result = 0;
          return;
        default:
          next(m);
      }
    });
  }
  // repaint() paints at once, so each frame reaches the window before the caller sleeps.
  void Show(const QImage& image) {
    picture_ = image;
    repaint();
  }

 private:
  QImage picture_;
};

// Owned by the shared state until AnimationEnd resets all three.
struct AnimationState {
  std::unique_ptr<QWidget> window;  // the output window or the layered one
  std::unique_ptr<QImage> bmp;
  std::unique_ptr<QImage> screen;
};

// A function-local static built on first use, shared by every animation in the process.
AnimationState& Animation() {
  static AnimationState state;
  return state;
}

// Whichever way an animation ends: the flag cleared, the form drawing and
// redrawn, the pictures and the window freed.
struct AnimationEnd {
  // Turns null if the form is destroyed before the animation ends, so the destructor then skips
  // the redraw.
  QPointer<QWidget> form;
  ~AnimationEnd() {
    SetFormAnimating(false);
    AnimationState& a = Animation();
    a.window.reset();
    a.bmp.reset();
    a.screen.reset();
    if (!form) return;
    ws::SendMessage(ws::HandleOf(form), ws::WM_SETREDRAW, 1);
    form->update();
  }
};

// The layered way: the whole frame picture fades in on a layered window
// that then hands over to the extended-border window.
int AnimShowLayered(QWidget* form, TkFormProviderHooks& provider, int frames) {
  ws::LayeredWindow* border = provider.ExtBorderWindow();
  const double opacity = form->windowOpacity();
  // The alpha the fade ends at, for example opacity 0.5 gives lround(127.5) = 128; a fully opaque
  // form gives 255.
  const int target = opacity < 1.0 ? int(std::lround(opacity * 255)) : 255;
  if (opacity < 1.0) form->setWindowOpacity(1.0 / 255);
  const QImage* frame = provider.PaintFrameForAnimation();
  // No frame picture: 0 pictures, and the caller's AnimationEnd still cleans up.
  if (!frame || frame->isNull()) return 0;
  AnimationState& a = Animation();
  a.bmp = std::make_unique<QImage>(frame->convertToFormat(QImage::Format_ARGB32));
  const QPoint inFrame = provider.FormOffsetInFrame();
  PaintControlToBmp(*a.bmp, form, inFrame.x(), &provider, inFrame.y());
  // The premultiplied copy is what every layered window is given.
  const QImage shown = a.bmp->convertToFormat(QImage::Format_ARGB32_Premultiplied);

  const bool topmost = form->windowFlags() & Qt::WindowStaysOnTopHint;
  auto layered = std::make_unique<ws::LayeredWindow>(topmost);
  layered->setProperty("Tag", -98);  // never skinned
  ws::LayeredWindow* window = layered.get();
  // Kept in the shared state so AnimWindow reports it and AnimationEnd frees it on an early
  // return.
  a.window = std::move(layered);
  const ws::Rect frameRect = ws::GetWindowRect(ws::HandleOf(form));
  const QPoint place = QPoint(frameRect.left, frameRect.top) - provider.ExtBorderOffsets();
  int updates = 0;
  if (frames > 0) {
    // Alpha rises by target / frames, capped at target; for target 255 and 4 frames step is 63 and
    // the 5 pictures get 0, 63, 126, 189, 252.
    const int step = target / frames;
    for (int i = 0, alpha = 0; i <= frames; ++i, alpha = std::min(alpha + step, target)) {
      ws::UpdateLayeredWindow(window, place, shown, alpha);
      ++updates;
      if (i < frames) ws::Sleep(8);
    }
  } else {
    // Under 8 ms there are no frames: one picture at full alpha, and 0 is returned.
    ws::UpdateLayeredWindow(window, place, shown, target);
  }
  // The border window takes the final picture over.
  border->hide();
  // The border window takes the last picture at the full target alpha, whatever the loop reached.
  ws::UpdateLayeredWindow(border, place, shown, target);
  SetFormAnimating(false);
  if (opacity < 1.0) form->setWindowOpacity(opacity);
  ws::SendMessage(ws::HandleOf(form), ws::WM_SETREDRAW, 1);
  provider.RestoreExtBorderRegion();
  RedrawWindowWhole(ws::HandleOf(form));
  // The layered window is freed before the border window is shown and the form raised above it.
  a.window.reset();
  border->show();
  form->raise();
  return updates;
}

// The plain way: the form's picture mixed over the screen's picture of its
// place in the output window.
int AnimShowPlain(QWidget* form, TkFormProviderHooks* provider, int frames, const QImage* screen) {
  if (!CreateOutputWindow(form, screen)) return 0;
  AnimationState& a = Animation();
  auto* output = static_cast<TOutputWindow*>(a.window.get());
  a.bmp = std::make_unique<QImage>(CreateBmp24(form->width(), form->height()));
  // The form is drawn at its own size with no provider and no offset.
  PaintControlToBmp(*a.bmp, form, 0, nullptr, 0);
  if (provider)
    if (const QRegion region = provider->FormRegion(); !region.isEmpty())
      ws::SetWindowRgn(output, region, false);
  // Stops the fade as soon as the form is destroyed, returning the pictures shown so far.
  QPointer<QWidget> guard(form);
  int shown = 0;
  if (frames > 0) {
    QImage mix = CreateBmp32(a.bmp->width(), a.bmp->height());
    const QImage under = a.screen->scaled(a.bmp->size());
    for (int i = 0; i <= frames; ++i) {
      // The weight falls by 255 / frames per picture; with 4 frames it runs 255, 192, 129, 66, 3.
      const int w = std::max(0, 255 - i * (255 / frames));
      MixBitmaps(mix, under, *a.bmp, w, nullptr);
      output->Show(mix);
      ++shown;
      if (i < frames) ws::Sleep(8);
      if (!guard) return shown;
    }
  }
  // The last picture is the pure form, then the output window is hidden.
  output->Show(*a.bmp);
  output->hide();
  return shown;
}

}  // namespace

bool CreateOutputWindow(QWidget* form, const QImage* screen) {
  if (!form) return false;
  AnimationState& a = Animation();
  // A top-level form is covered with its decorated frame; a child with its geometry in the parent.
  const QRect place = form->isWindow() ? form->frameGeometry() : form->geometry();
  if (place.isEmpty()) return false;
  // The screen picture is made only once per animation; a later call reuses it.
  if (!a.screen) {
    QImage under;
    if (screen)
      under = *screen;
    else if (QScreen* s = QGuiApplication::primaryScreen())
      under = s->grabWindow(0, place.x(), place.y(), place.width(), place.height()).toImage();
    // Nothing usable under the form: false, and no window is created.
    if (under.isNull()) return false;
    a.screen = std::make_unique<QImage>(under.convertToFormat(QImage::Format_BGR888));
  }
  // An existing window is reused and only moved over the new place.
  if (!a.window) a.window = std::make_unique<TOutputWindow>(form->parentWidget());
  QWidget* output = a.window.get();
  output->setGeometry(place);
  if (form->parentWidget()) {
    // Just above the form among its siblings.
    MoveAfterControl(output, form);
  }
  output->show();
  return true;
}

int AnimShowForm(QWidget* form, int time, const QImage* screen) {
  if (!form) return 0;
  SetFormAnimating(true);
  // Its destructor runs on every return below, including the early ones.
  const AnimationEnd end{form};
  auto* provider =
      reinterpret_cast<TkFormProviderHooks*>(SendSkinCommand(ws::HandleOf(form), scGetProvider, 0));
  // For example 100 ms gives 12 frames, so 13 pictures; anything below 8 gives none.
  const int frames = time / 8;
  if (provider && provider->ExtBorderWindow() && ws::LayeredWindowsAvailable())
    return AnimShowLayered(form, *provider, frames);
  return AnimShowPlain(form, provider, frames, screen);
}

// Non-null only between the start of an animation and AnimationEnd, as are the two below.
const QImage* AnimBmp() {
  return Animation().bmp.get();
}

QWidget* AnimWindow() {
  return Animation().window.get();
}

const QImage* AnimScreenBmp() {
  return Animation().screen.get();
}

}  // namespace kelmo::skin
