// The client area's origin of a skinned window: the children the window
// places itself follow the frame's margins (those polished later too, and
// again when the frame is measured anew) and come back to their own places
// when the frame goes; what a layout places, the layout's menu bar and the
// window's own popups are left alone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "qt_test_application.h"
#include "skinwnd/client_origin.h"

using kelmo::skinwnd::ClientOrigin;

TEST(ClientOrigin, PlacedChildrenFollowTheFrameAndComeBack) {
  QWidget window;
  window.resize(300, 200);
  auto* layout = new QVBoxLayout(&window);
  auto* laidOut = new QPushButton(QStringLiteral("laid out"), &window);
  auto* nested = new QPushButton(QStringLiteral("nested"), &window);
  auto* inner = new QVBoxLayout;
  layout->addWidget(laidOut);
  layout->addLayout(inner);
  inner->addWidget(nested);
  auto* bar = new QMenuBar(&window);
  layout->setMenuBar(bar);
  auto* placed = new QLabel(QStringLiteral("placed"), &window);
  placed->setGeometry(8, 4, 100, 16);
  auto* popup = new QMenu(&window);
  popup->move(50, 50);
  window.show();
  const QRect laidOutAt = laidOut->geometry(), nestedAt = nested->geometry(),
              barAt = bar->geometry();
  auto layoutsAlone = [&] {
    EXPECT_EQ(laidOut->geometry(), laidOutAt);
    EXPECT_EQ(nested->geometry(), nestedAt);
    EXPECT_EQ(bar->geometry(), barAt);
    EXPECT_EQ(popup->pos(), QPoint(50, 50));
  };

  ClientOrigin origin(window);
  origin.MoveTo(QPoint(4, 23));
  EXPECT_EQ(placed->geometry(), QRect(12, 27, 100, 16));
  layoutsAlone();

  // A child first shown under the frame was placed in the client area.
  auto* later = new QLabel(QStringLiteral("later"), &window);
  later->setGeometry(8, 30, 50, 16);
  later->show();
  EXPECT_EQ(later->pos(), QPoint(12, 53));

  // The frame measured anew: the children move by the difference, once.
  origin.MoveTo(QPoint(6, 30));
  EXPECT_EQ(placed->pos(), QPoint(14, 34));
  EXPECT_EQ(later->pos(), QPoint(14, 60));

  origin.MoveTo(QPoint());
  EXPECT_EQ(placed->geometry(), QRect(8, 4, 100, 16));
  EXPECT_EQ(later->pos(), QPoint(8, 30));
  layoutsAlone();
}
