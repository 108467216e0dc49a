// The program's windows on an X display take the screen's default colormap.
//
// Qt's xcb platform creates every window with a colormap of its own, made
// for the window's visual even when that is the root's. `xwd -root` (and a
// screen reader that, as it does, reads a display of several visuals region
// by region) then finds the program's windows to be of another colormap
// than the root and reads them as a region of their own, through the lowest
// of them that holds the others: the server answers that window's image
// with black wherever another window lies over it, so every drop-down list,
// menu, calendar and dialog lying within the main window came out black in
// a picture of the whole screen, while the screen showed it painted. On a
// TrueColor visual (the root's on a display of today) a colormap changes no
// pixel; with the default one the program's windows belong to the root's
// region, and the picture is the screen as it shows.
#pragma once

class QGuiApplication;

namespace kelmo::display {

// Gives every window the application creates from now on (top-level or
// native child, as its native window is made, and again when Qt makes it
// anew) the default colormap of its screen, if it has the root's visual; a
// window of another visual (a translucent one's) keeps its own. Installs
// one watch per application, whatever the number of calls; does nothing on
// a platform other than xcb.
void ShareRootColormap(QGuiApplication& app);

}  // namespace kelmo::display
