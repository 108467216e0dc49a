// The program's forms under a skin made here: the main window, the settings
// dialog and the data-file dialog, skinned by the data module's manager
// through the thread hook. Every control of a class the stored class lists
// name gets its wrapper; the caption, a button, an edit, a combo box, a
// radio button and the grid's column titles show the skin's colours; and
// with the skin switched off every pixel is as it was before.
#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "dialog_skin.h"
#include "shell/data_file_dialog.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/settings_dialog.h"
#include "shell_test_support.h"
#include "skin/skin_manager.h"
#include "skinwnd/button_wnd.h"
#include "skinwnd/combo_box_wnd.h"
#include "skinwnd/edit_wnd.h"
#include "skinwnd/form_provider.h"
#include "skinwnd/grid_wnd.h"
#include "skinwnd/panel_wnd.h"
#include "winshim/system_profile.h"

using namespace kelmo;
namespace ws = kelmo::winshim;
namespace td = kelmo::skinwnd::testing_dialogs;
namespace tc = kelmo::skinwnd::testing_controls;
namespace fx = kelmo::skin::testing_fixture;
using kelmo::skin::TColor;

namespace {

// The program's skin: the dialogs' skin with an edit border of its own
// colour and a global colour (the grids' titles) of its own.
constexpr TColor kGlobal = tc::Bgr(0x21, 0x84, 0xC6);
constexpr tc::Block kEditBorder{
    "EDIT",
    0,
    122,
    10,
    10,
    3,
    {tc::Bgr(0xB0, 0x10, 0x40), tc::Bgr(0xB1, 0x10, 0x40), tc::Bgr(0xB2, 0x10, 0x40)},
    false};

void WriteProgramSkin(const QString& dir) {
  QImage master(200, 140, QImage::Format_RGB888);
  master.fill(QColor(0x40, 0x40, 0x40));
  {
    QPainter p(&master);
    p.drawImage(0, 0, td::DialogsMaster());
  }
  tc::PaintBlock(master, kEditBorder);
  QString options = td::DialogsOptions();
  options.replace(QString::asprintf("COLOR=$%06X", unsigned(tc::kGlobalColor)),
                  QString::asprintf("COLOR=$%06X", unsigned(kGlobal)));
  options.replace("[EDIT]\r\nCOLOR=$FFFFFF\r\n",
                  "[EDIT]\r\nCOLOR=$FFFFFF\r\nBORDERSMASK=" + tc::MaskValue(kEditBorder) + "\r\n");
  fx::WriteFile(dir + "/Program/Options.dat", options.toLatin1());
  fx::WriteFile(dir + "/Program/MASTER.BMP", fx::Encode(master, "BMP"));
}

QImage Grab(QWidget* w) {
  return w->grab().toImage().convertToFormat(QImage::Format_RGB888);
}

TColor PixelAt(const QImage& img, QPoint p) {
  return tc::PixelOf(img, p.x(), p.y());
}

// Whether a pixel of the widget's place in the form's grab has the colour.
bool Shows(const QImage& img, QWidget* form, QWidget* widget, const std::vector<TColor>& colours) {
  const QRect place = QRect(widget->mapTo(form, QPoint()), widget->size()) & img.rect();
  for (int y = place.top(); y <= place.bottom(); ++y)
    for (int x = place.left(); x <= place.right(); ++x)
      if (std::find(colours.begin(), colours.end(), tc::PixelOf(img, x, y)) != colours.end())
        return true;
  return false;
}

// A part a Qt widget makes of itself (a combo box's or spin box's edit, a
// scroll area's viewport and bars, ...), no control of the form's.
bool QtMadePart(const QWidget* w) {
  const QWidget* parent = w->parentWidget();
  return qobject_cast<const QComboBox*>(parent) || qobject_cast<const QAbstractSpinBox*>(parent) ||
         qobject_cast<const QAbstractScrollArea*>(parent);
}

// The wrapper each family of the program's controls gets.
const char* FamilyOf(const QWidget* w) {
  if (qobject_cast<const QPushButton*>(w)) return "button";
  if (qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w)) return "check box";
  if (qobject_cast<const QComboBox*>(w)) return "combo box";
  if (qobject_cast<const QGroupBox*>(w)) return "group box";
  if (qobject_cast<const QTableView*>(w)) return "grid";
  if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
      qobject_cast<const QListWidget*>(w))
    return "edit";
  return nullptr;
}
const char* FamilyOf(const skinwnd::TkaMainWnd* wrapper) {
  using namespace kelmo::skinwnd;
  if (dynamic_cast<const TkaBtnWnd*>(wrapper)) return "button";
  if (dynamic_cast<const TkaCheckBoxWnd*>(wrapper)) return "check box";
  if (dynamic_cast<const TkaComboBoxWnd*>(wrapper)) return "combo box";
  if (dynamic_cast<const TkaGroupBoxWnd*>(wrapper)) return "group box";
  if (dynamic_cast<const TkaGridWnd*>(wrapper)) return "grid";
  if (dynamic_cast<const TkaEditWnd*>(wrapper)) return "edit";
  return "other";
}

struct SkinnedForms : ::testing::Test {
  test::TempStart start;
  QTemporaryDir skins;
  std::unique_ptr<TDM> dm;

  void SetUp() override {
    ws::ResetSystemProfile();
    WriteProgramSkin(skins.path());
    dm = std::make_unique<TDM>(QStringLiteral("skinforms"));
    skin::TkSkinManagerComponent& manager = *dm->kSkin;
    manager.SetSkinDirectory(skins.path());
    manager.SetSkinName(QStringLiteral("Program"));
  }
  skin::TkSkinManagerComponent& Manager() { return *dm->kSkin; }
  static void ShowActive(QWidget* form) {
    // The window system activates a form it shows (offscreen, a window
    // shown anew after its flags changed is not made active again); the
    // hook hears of it even when the form was active already.
    form->show();
    QApplication::setActiveWindow(form);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(form, &activate);
    QCoreApplication::processEvents();
  }
};

// What each form's check looks at.
struct Probe {
  const char* what;
  std::function<QWidget*()> widget;
  // The colours the skin gives the element in its states; a pixel of the
  // widget's place shows one.
  std::vector<TColor> colours;
};

}  // namespace

TEST_F(SkinnedForms, EveryListedControlIsWrappedPaintedFromTheSkinAndGivenBack) {
  TfmKelmo window(*dm, start.Paths());
  TfmProp settings(*dm);
  TF_XML_load dataFile;
  auto states = [](const tc::Block& b) {
    return std::vector<TColor>(b.colour, b.colour + b.count);
  };
  const std::vector<TColor> button = states(tc::kButton), edit = states(kEditBorder);
  std::vector<TColor> radio = states(tc::kChecks[3]), check = states(tc::kChecks[0]);
  for (TColor c : states(tc::kChecks[4])) radio.push_back(c);
  for (TColor c : states(tc::kChecks[1])) check.push_back(c);
  struct Form {
    const char* name;
    QWidget* form;
    std::vector<Probe> probes;
  };
  const Form forms[] = {
      {"main window",
       &window,
       {{"button", [&] { return window.bbClose; }, button},
        {"edit", [&] { return window.deDKelmo; }, edit},
        {"combo box", [&] { return window.cbMonth; }, edit},
        {"radio button", [&] { return window.rgStac->findChild<QRadioButton*>(); }, radio},
        {"grid titles", [&] { return window.DBGrid1->horizontalHeader(); }, {kGlobal}}}},
      {"settings dialog",
       &settings,
       {{"button", [&] { return settings.btn2; }, button},
        {"edit", [&] { return settings.lbledt1; }, edit}}},
      {"data-file dialog",
       &dataFile,
       {{"button", [&] { return dataFile.Button1; }, button},
        {"radio button", [&] { return dataFile.RadioButton2; }, radio},
        {"check box", [&] { return dataFile.CheckBox3; }, check}}},
  };
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    ShowActive(f.form);
    const QImage own = Grab(f.form);
    Manager().SetActive(true);
    ShowActive(f.form);
    auto* provider = skinwnd::TkSkinProvider::Of(f.form);
    ASSERT_TRUE(provider);
    ASSERT_TRUE(provider->Adapter);

    // A wrapper per control of each wrapped family, none twice.
    std::map<std::string, int> controls, wrappers;
    for (QWidget* w : f.form->findChildren<QWidget*>())
      if (const char* family = FamilyOf(w); family && !QtMadePart(w) && w->window() == f.form)
        ++controls[family];
    std::set<QWidget*> wrapped;
    for (int i = 0; i < provider->Adapter->Count(); ++i) {
      const skinwnd::TkaAdapterItem* item = provider->Adapter->GetItem(i);
      ++wrappers[FamilyOf(item->ScrollWnd.get())];
      EXPECT_TRUE(wrapped.insert(item->Ctrl.data()).second);
    }
    EXPECT_FALSE(controls.empty());
    EXPECT_EQ(wrappers, controls);

    const QImage img = Grab(f.form);
    // The caption strip right of the title's text.
    EXPECT_EQ(PixelAt(img, {f.form->width() - 70, 3}), td::kTitleColor);
    for (const Probe& p : f.probes) {
      SCOPED_TRACE(p.what);
      EXPECT_TRUE(Shows(img, f.form, p.widget(), p.colours));
      EXPECT_FALSE(Shows(own, f.form, p.widget(), p.colours));
    }

    // Taking the frame back shows the window anew; the window system
    // activates it again as before.
    Manager().SetActive(false);
    ShowActive(f.form);
    const QImage back = Grab(f.form);
    ASSERT_EQ(back.size(), own.size());
    int differing = 0;
    for (int y = 0; y < own.height(); ++y)
      for (int x = 0; x < own.width(); ++x) differing += own.pixel(x, y) != back.pixel(x, y);
    EXPECT_EQ(differing, 0);
    f.form->hide();
  }
}
