// The progress window (see progress_window.h).
#include "progress_window.h"

#include <QApplication>
#include <QScreen>

namespace kelmo {

// Qt::CustomizeWindowHint with only Qt::WindowTitleHint gives a title bar without the system
// buttons, so the user cannot close the window during a run.
TfmPrgs::TfmPrgs(QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint) {
  setObjectName(QStringLiteral("fmPrgs"));
  Label1 = new QLabel(QStringLiteral("Загрузка данных..."), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(8, 4, 243, 16);
  pb = new skin::TkGauge(this);
  pb->setObjectName(QStringLiteral("pb"));
  pb->setGeometry(8, 22, 243, 22);
  pb->SetSkinSection(QStringLiteral("GAUGE"));
  pb->SetForeColor(Qt::blue);
  pb->SetSuffix(QStringLiteral("%"));
  pb->Loaded();
  // The size is fixed before FormCreate runs, because the placement there subtracts the frame's
  // width from the screen's right edge.
  setFixedSize(260, 49);
  FormCreate();
}

void TfmPrgs::FormCreate() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->geometry();
  const QSize frame = frameGeometry().size();
  // Example: a 1920×1080 screen at the origin and a 260-wide frame give x = 0 + 1920 − 260 − 15 =
  // 1645 and y = 15.
  move(area.left() + area.width() - frame.width() - 15, area.top() + 15);
}

void TfmPrgs::FormShow() {
  // The emptiness check keeps an unset FormingMode from being called, which would throw; an unset
  // one gives the reception caption.
  setWindowTitle(FormingMode && FormingMode() ? QStringLiteral("Формирование отчета")
                                              : QStringLiteral("Прием отчета"));
}

void TfmPrgs::showEvent(QShowEvent* event) {
  FormShow();
  QDialog::showEvent(event);
}

void TfmPrgs::BeginPhase(const QString& text, int recordCount) {
  if (!isVisible()) show();
  Label1->setText(text);
  pb->SetProgress(0);
  pb->SetMaxValue(recordCount < 0 ? 0 : recordCount);
  emit PhaseBegun(text, recordCount);
  // Lets the label and gauge repaint before the phase's work takes the main thread.
  QApplication::processEvents();
}

void TfmPrgs::StepRecord() {
  pb->AddProgress(1);
  QApplication::processEvents();
}

void TfmPrgs::EndRun() {
  hide();
}

}  // namespace kelmo
