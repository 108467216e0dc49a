// The protocol viewer.
#include "un_corr.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include "domain/own_file.h"
#include "domain/run_state.h"
#include "interact/interaction.h"

namespace kelmo {

TfmUnCorr::TfmUnCorr(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("fmUnCorr"));
  setWindowTitle(QStringLiteral("Обнаружены некорректные записи"));
  re = new ProtocolText(this);
  re->setObjectName(QStringLiteral("re"));
  bbPrint = new QPushButton(QStringLiteral("Печать"), this);
  bbPrint->setObjectName(QStringLiteral("bbPrint"));
  btSaveas = new QPushButton(QStringLiteral("Сохранить"), this);
  btSaveas->setObjectName(QStringLiteral("btSaveas"));
  join_act_bt = new QPushButton(QStringLiteral("Объединенный акт"), this);
  join_act_bt->setObjectName(QStringLiteral("join_act_bt"));
  join_act_bt->hide();
  bbClose = new QPushButton(QStringLiteral("Закрыть"), this);
  bbClose->setObjectName(QStringLiteral("bbClose"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(bbPrint);
  buttons->addWidget(btSaveas);
  buttons->addWidget(join_act_bt);
  buttons->addStretch();
  buttons->addWidget(bbClose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(re, 1);
  layout->addLayout(buttons);
  resize(760, 520);
  connect(bbPrint, &QPushButton::clicked, this, [this] { bbPrintClick(); });
  connect(btSaveas, &QPushButton::clicked, this, [this] { btSaveasClick(); });
  connect(join_act_bt, &QPushButton::clicked, this, [this] { join_act_btClick(); });
  connect(bbClose, &QPushButton::clicked, this, [this] { bbCloseClick(); });
}

void TfmUnCorr::ShowProtocol() {
  FormShow();
  Interact().RunModal(*this);
}

void TfmUnCorr::FormShow() {
  const QString path = TheRunState().ProtocolPath;
  // The act is read only from a regular file under its name, never through
  // a link put there, never waiting on a FIFO.
  FileHandle handle;
  try {
    if (!path.isEmpty()) handle = OpenOwnFile(path, OwnAccess::Read);
  } catch (const OwnFileError&) {
  }
  QFile file;
  re->clear();
  if (!handle || !file.open(handle.Get(), QIODevice::ReadOnly)) {
    Interact().Message(this, QStringLiteral("Ошибка открытия файла."), path, MessageIcon::Error,
                       MessageButtons::Ok);
    return;
  }
  // One buffer of the file's size, read into place: the text box keeps it
  // as its text.
  QByteArray bytes(file.size(), Qt::Uninitialized);
  qint64 done = 0;
  while (done < bytes.size()) {
    const qint64 got = file.read(bytes.data() + done, bytes.size() - done);
    if (got <= 0) break;
    done += got;
  }
  bytes.truncate(done);
  re->SetCp1251(std::move(bytes));
}

void TfmUnCorr::bbPrintClick() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("PrinterSetupDialog1"));
  if (!Interact().RunModal(dialog)) return;
  printer.setDocName(QString());
  re->print(&printer);
}

void TfmUnCorr::btSaveasClick() {
  const QFileInfo protocol(TheRunState().ProtocolPath);
  QString name = protocol.fileName();
  QString filter = QStringLiteral("Текстовые файлы (*.txt)");
  QString suffix;
  if (ArchiveMode) {
    filter = QStringLiteral("Архивы RAR (*.rar)");
    suffix = QStringLiteral("rar");
    // The archiver packs the protocol beside it under the protocol's name
    // without ".txt", points inside the name included.
    name = protocol.completeBaseName() + QStringLiteral(".rar");
    ArchiveMode = false;
  }
  const QString target = Interact().ChooseSaveFile(this, QString(), name, filter, suffix);
  if (target.isEmpty()) return;
  const QString source = protocol.dir().filePath(name);
  if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath()) return;
  // The copy goes beside the target first, so a failed copy leaves an
  // existing file of that name as it was; the user hears of every failure.
  const QString part = target + QStringLiteral(".part");
  QFile::remove(part);
  bool copied = QFileInfo(source).isFile() && QFile::copy(source, part);
  if (copied) {
    QFile::remove(target);
    copied = QFile::rename(part, target);
  }
  if (!copied) {
    QFile::remove(part);
    Interact().Message(this, QStringLiteral("Ошибка"),
                       QStringLiteral("Не удалось сохранить копию файла ") + source +
                           QStringLiteral(" в ") + target,
                       MessageIcon::Error, MessageButtons::Ok);
  }
}

void TfmUnCorr::bbCloseClick() {
  accept();
}

void TfmUnCorr::join_act_btClick() {
  if (!CombinedActFor) return;
  // Shown, not saved: the workbook goes to a temporary file of its own,
  // which stays for the program that shows it.
  QTemporaryFile file(QDir::temp().filePath(QStringLiteral("Объединенный акт XXXXXX.xlsx")));
  file.setAutoRemove(false);
  if (!file.open()) {
    Interact().Message(this, QStringLiteral("Ошибка"),
                       QStringLiteral("Не удалось создать временный файл ") + file.fileName(),
                       MessageIcon::Error, MessageButtons::Ok);
    return;
  }
  const QString path = file.fileName();
  file.close();
  try {
    if (BuildCombinedAct(*CombinedActFor, path)) {
      workbook::ShowWorkbook(path.toStdString(), Opener);
      return;
    }
    QFile::remove(path);
  } catch (const CombinedActError& e) {
    QFile::remove(path);
    Interact().Message(this, e.Caption(), e.Text(), MessageIcon::Error, MessageButtons::Ok);
  } catch (const std::exception& e) {
    QFile::remove(path);
    Interact().Message(this, QStringLiteral("Ошибка"), QString::fromStdString(e.what()),
                       MessageIcon::Error, MessageButtons::Ok);
  }
}

}  // namespace kelmo
