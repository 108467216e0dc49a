/*
 * Draws the built-in form shadows pixel by pixel and hands them out as PNG files by resource name.
 * BuiltInPicture picks the active or inactive shadow, and Png encodes it into an in-memory byte
 * array.
 */
#include "skin/built_in_images.h"

#include <QBuffer>
#include <algorithm>
#include <cmath>

namespace kelmo::skin {

namespace {

// Encodes through a QBuffer that writes straight into the returned array.
QByteArray Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

}  // namespace

QImage BuiltInShadowImage(bool active) {
  const int size = kBuiltInShadowSize;
  const auto [left, top, right, bottom] = kBuiltInShadowMargins;
  // The form covers the inner rectangle; its shadow is cast a little
  // downwards, so it reaches less far above than at the sides and below.
  const double spread = std::max({left, right, bottom});
  const double castLeft = left, castRight = size - right;
  // With margins 11, 7, 11, 11 the spread is 11 and castTop is 11, so the shadow is worked out
  // around the square 11..37 on both axes. The shorter top margin shows only the faint outer part:
  // row 6 gets 33 of 96.
  const double castTop = top + (spread - top), castBottom = size - bottom;
  const double peak = active ? 96 : 56;
  QImage image(size, size, QImage::Format_ARGB32);
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < size; ++x) {
      const double cx = x + 0.5, cy = y + 0.5;
      const bool inside = x >= left && x < size - right && y >= top && y < size - bottom;
      const double dx = std::max({castLeft - cx, cx - castRight, 0.0});
      const double dy = std::max({castTop - cy, cy - castBottom, 0.0});
      const double d = std::hypot(dx, dy) / spread;
      const int alpha = inside || d >= 1 ? 0 : int(std::lround(peak * (1 - d) * (1 - d)));
      row[x] = qRgba(0, 0, 0, alpha);
    }
  }
  return image;
}

QByteArray BuiltInPicture(const QString& name) {
  if (name == QLatin1String("kaSHDA")) return Png(BuiltInShadowImage(true));
  if (name == QLatin1String("kaSHDI")) return Png(BuiltInShadowImage(false));
  return {};
}

}  // namespace kelmo::skin
