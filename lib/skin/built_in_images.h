// The shadows an extended form border falls back to when the skin has
// none ("kaSHDA" for an active form, "kaSHDI" for the others), made by code
// for this program. (The start-up image list's pictures are with the
// picture helpers.)
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kelmo::skin {

// The margins the built-in shadows are drawn for: left, top, right, bottom.
inline constexpr int kBuiltInShadowMargins[4] = {11, 7, 11, 11};
inline constexpr int kBuiltInShadowSize = 48;

// A 32-bit picture (B, G, R, A in memory) of kBuiltInShadowSize square:
// a black shadow fading outwards over the margins, strongest below, and
// fully transparent where the form lies; the active one darker.
QImage BuiltInShadowImage(bool active);

// The PNG file of a built-in shadow by its resource name; empty for a
// name the program does not carry.
QByteArray BuiltInPicture(const QString& name);

}  // namespace kelmo::skin
