// The wrappers that paint their widget's own face under their parts, as
// their form paints them: the widget's own painting comes first, their
// border, button and frame over it, and no painter of the widget fails on
// the way (Qt warns when one does).
#include <gtest/gtest.h>

#include <QComboBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <functional>

#include "list_skin.h"
#include "qt_test_application.h"
#include "skin/skin_manager.h"
#include "skinwnd/combo_box_wnd.h"
#include "skinwnd/grid_wnd.h"
#include "winshim/non_client.h"
#include "winshim/system_profile.h"

using namespace kelmo::skinwnd;
using namespace kelmo::skin;
namespace ws = kelmo::winshim;
namespace tl = kelmo::skinwnd::testing_lists;

namespace {

QStringList& Warnings() {
  static QStringList warnings;
  return warnings;
}

// Collects Qt's warnings while it lives.
struct WarningCatcher {
  QtMessageHandler before;
  WarningCatcher() {
    Warnings().clear();
    before =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
          if (type != QtDebugMsg && type != QtInfoMsg) Warnings() << m;
        });
  }
  ~WarningCatcher() { qInstallMessageHandler(before); }
};

struct OwnFace : ::testing::Test {
  QTemporaryDir dir;
  TkSkinManagerComponent manager;
  QWidget form;

  void SetUp() override {
    ws::ResetSystemProfile();
    tl::WriteListSkin(dir.path());
    form.resize(300, 200);
    ws::HandleOf(&form);
    manager.SetSkinDirectory(dir.path());
    manager.SetSkinName(QStringLiteral("Lists"));
  }
};

}  // namespace

TEST_F(OwnFace, TheWidgetPaintsItselfUnderTheWrappersParts) {
  struct Case {
    const char* what;
    std::function<QWidget*(QWidget*)> make;
    std::function<std::unique_ptr<TkaMainWnd>(ws::HWND, TkSkinManager*)> wrap;
    QPoint border;  // a pixel of the skinned border, in the form
    QPoint inside;  // a pixel of the widget's own face, in the form
  };
  const Case cases[] = {
      {"combo box",
       [](QWidget* f) {
         auto* box = new QComboBox(f);
         box->addItems({QStringLiteral("One"), QStringLiteral("Two")});
         box->setGeometry(10, 10, 120, 24);
         return box;
       },
       [](ws::HWND h, TkSkinManager* m) -> std::unique_ptr<TkaMainWnd> {
         return MakeWrapper<TkaComboBoxWnd>(h, nullptr, m, QStringLiteral("COMBOBOX"), false);
       },
       {11, 22},
       {50, 22}},
      {"grid",
       [](QWidget* f) {
         auto* grid = new QTableView(f);
         auto* model = new QStandardItemModel(3, 2, grid);
         model->setHorizontalHeaderLabels({QStringLiteral("Code"), QStringLiteral("Name")});
         grid->setModel(model);
         grid->setGeometry(10, 50, 200, 120);
         return grid;
       },
       [](ws::HWND h, TkSkinManager* m) -> std::unique_ptr<TkaMainWnd> {
         return MakeWrapper<TkaGridWnd>(h, nullptr, m, QStringLiteral("EDIT"), false);
       },
       {10, 110},
       {100, 110}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget* widget = c.make(&form);
    form.show();
    widget->show();
    QCoreApplication::processEvents();
    const QImage own = tl::Grab(&form);
    manager.SetActive(true);
    auto wrapper = c.wrap(ws::HandleOf(widget), &manager.Manager);
    ws::RecalcNonClient(ws::HandleOf(widget));
    WarningCatcher catcher;
    // Painted twice: a painter lost in the first paint fails the second.
    tl::Grab(&form);
    const QImage img = tl::Grab(&form);
    EXPECT_TRUE(Warnings().isEmpty()) << Warnings().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(tl::At(img, c.border.x(), c.border.y()), tl::kNormal);
    EXPECT_EQ(tl::At(img, c.inside.x(), c.inside.y()), tl::At(own, c.inside.x(), c.inside.y()));
    manager.SetActive(false);
    wrapper.reset();
    delete widget;
  }
}
