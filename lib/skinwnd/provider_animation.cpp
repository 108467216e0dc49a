// What the form-show animation asks of a form provider: its extended-border
// window, its frame picture and where the form lies in it, and its regions.
#include "skinwnd/border_form.h"
#include "skinwnd/form_frame_geometry.h"
#include "skinwnd/form_frame_painting.h"
#include "skinwnd/form_provider.h"
#include "winshim/region.h"

namespace kelmo::skinwnd {
namespace ws = winshim;

ws::LayeredWindow* TkSkinProvider::ExtBorderWindow() {
  return BorderForm ? BorderForm->AForm.get() : nullptr;
}

const QImage* TkSkinProvider::PaintFrameForAnimation() {
  PaintFormFrame(*this);
  return &SkinData()->FCacheBmp;
}

QPoint TkSkinProvider::FormOffsetInFrame() const {
  return WindowOffsetInCache(*this);
}

QRect TkSkinProvider::ClientRectOfForm() const {
  QWidget* form = FormWidget();
  if (!form) return {};
  const ws::Rect in = NonClientInsets(const_cast<TkSkinProvider&>(*this));
  return QRect(in.left, in.top, form->width() - in.left - in.right,
               form->height() - in.top - in.bottom);
}

QPoint TkSkinProvider::ExtBorderOffsets() const {
  return BorderForm ? BorderForm->Offsets() : QPoint();
}

void TkSkinProvider::RestoreExtBorderRegion() {
  if (BorderForm && BorderForm->AForm)
    ws::SetWindowRgn(BorderForm->AForm.get(), BorderForm->CreateFormRegion(), false);
}

QRegion TkSkinProvider::FormRegion() {
  BuildRegionAreas(*this);
  return CaptionRegion(*this, 0, 0);
}

}  // namespace kelmo::skinwnd
