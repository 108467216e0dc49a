/*
 * Shared helpers for the skin painters: a process-wide table of skin constants, a list of five
 * generated start-up pictures built on first use, and a routine that paints a control's border
 * from a skin mask. PaintControlBorder reads the parent's background through GetControlBgInfo and
 * moves it to the control's position. When the control's BorderIndex names an entry the manager
 * accepts, it composes the border in the control's cache image, copies the frame to the target and
 * returns the inner rectangle left for content. Otherwise it fills a plain frame and returns the
 * rectangle unchanged.
 */
#include "skin/picture_helpers.h"

#include <QBuffer>
#include <QPainter>
#include <QWidget>

#include "skin/mask_painting.h"
#include "skin/png_graphic.h"
#include "skin/skin_link.h"
#include "skin/skin_text.h"
#include "winshim/system_profile.h"

namespace kelmo::skin {

// A function-local static, so one SkinConstants object is created on the first call and shared by
// every caller; fields set by InitSkinConstants keep their defaults until it runs.
SkinConstants& SkinConst() {
  static SkinConstants values;
  return values;
}

void InitSkinConstants() {
  // The empty source names no place in a bitmap.
  SkinConst().emptySource.X = -99;
  // The metric is read once here, so later changes to it are not picked up.
  SkinConst().hScrollArrowWidth = winshim::GetSystemMetrics(winshim::SM_CXHSCROLL);
}

namespace {
// The program's own start-up pictures: a coloured band with a letter each,
// written as PNG data so they load through the picture reader.
std::vector<std::uint8_t> StartupPicture(int n) {
  // n sets the hue (n * 60, so 0 to 240 for the five pictures) and the two letters: mid(2 * n, 2)
  // takes characters 2n and 2n+1, e.g. n = 1 takes the third and fourth.
  QImage img(48, 16, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  {
    // The painter lives in its own block so that it is destroyed, which ends painting, before the
    // image is encoded below.
    QPainter p(&img);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv(n * 60, 160, 220));
    p.drawRoundedRect(QRect(1, 1, 46, 14), 4, 4);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("SFSRSDSESC").mid(2 * n, 2));
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  // The encoded PNG bytes are copied into the vector that the image list item keeps.
  return {bytes.begin(), bytes.end()};
}
}  // namespace

TkBlendImageList& StartupImageList() {
  // The lambda runs once, on first use. Items are appended between MakeSystemList and
  // BuildSystemList, so the list is built only after all five pictures are present.
  static TkBlendImageList list = [] {
    TkBlendImageList l(48, 16);
    l.MakeSystemList();
    for (int n = 0; n < 5; ++n) {
      TkImgListItem item;
      item.ImgData = StartupPicture(n);
      l.Items.push_back(std::move(item));
    }
    l.BuildSystemList();
    return l;
  }();
  return list;
}

Rect PaintControlBorder(winshim::Dc& dc, const Rect& rect, int W, int state, TkCommonData& link) {
  const TColor color = link.BgColor(state);
  QWidget* owner = link.Owner();
  TParentBgInfo info;
  if (owner && owner->parentWidget()) {
    GetControlBgInfo(info, owner->parentWidget(), false);
    // Moving the offsets by the control's position makes them address the parent's bitmap at the
    // control's own origin, as the BitBlt below needs.
    info.X += owner->x();
    info.Y += owner->y();
  }
  TkSkinManager* m = link.GetSkinManager();
  // The skin path is taken only when BorderIndex is non-negative, a manager exists and it accepts
  // the index; otherwise the plain frame at the end is painted.
  if (link.BorderIndex >= 0 && m && m->IsValidImgIndex(link.BorderIndex)) {
    const TkMaskData& mask = m->ma[std::size_t(link.BorderIndex)];
    link.InitCacheBmp();
    QImage& cache = link.FCacheBmp;
    winshim::Dc cacheDc(cache);
    // For MaskType 1 the cache is first given what lies beneath: the parent's bitmap at the
    // control's offset when it is ready, else the state colour in a frame of the mask's widths.
    // PaintMask then draws over it.
    if (mask.MaskType == 1) {
      if (info.Ready == 2 && info.Bitmap) {
        winshim::Dc parentDc(const_cast<QImage&>(*info.Bitmap));
        cacheDc.BitBlt(rect.left, rect.top, rect.Width(), rect.Height(), parentDc,
                       info.X + rect.left, info.Y + rect.top, winshim::SRCCOPY);
      } else {
        FillDCFrame(cacheDc, rect, color, mask.WL, mask.WT, mask.WR, mask.WB);
      }
    }
    PaintMask(cache, rect, state, mask, BgInfoToSource(info), true, false);
    Rect inner{rect.left + mask.WL, rect.top + mask.WT, rect.right - mask.WR,
               rect.bottom - mask.WB};
    if (W != 0) {
      const int w = rect.Width(), h = rect.Height();
      // Each side's extra band is W less what the mask already covers, clamped at 0. E.g. w = 100,
      // WL = WR = 3, W = 5 gives l = min(97, 5) - 3 = 2; with W = 2 it gives -1, clamped to 0.
      const int l = std::max(std::min(w - mask.WR, W) - mask.WL, 0);
      const int t = std::max(std::min(h - mask.WB, W) - mask.WT, 0);
      const int r = std::max(std::min(w - mask.WL, W) - mask.WR, 0);
      const int b = std::max(std::min(h - mask.WT, W) - mask.WB, 0);
      FillDCFrame(cacheDc, inner, color, l, t, r, b);
      // The inner rectangle becomes rect shrunk by W on each side. If W is more than half the
      // size, right and bottom are clamped so they never fall before left and top.
      inner = rect.Inflate(-W, -W);
      inner.right = std::max(inner.right, inner.left);
      inner.bottom = std::max(inner.bottom, inner.top);
      // When dc already draws into the cache there is nothing to copy; otherwise the W-wide frame
      // is copied from the cache to dc.
      if (dc.Image() != &cache)
        BitBltFrame(dc, rect.left, rect.top, W, rect.Height(), rect.Width(), cacheDc, rect.left,
                    rect.top);
    }
    return inner;
  }
  // Without a usable skin mask, a plain frame W wide is filled in the state's colour and the full
  // rect is returned.
  if (W != 0) FillDCFrame(dc, rect, color, W, W, W, W);
  return rect;
}

}  // namespace kelmo::skin
