// The program as the reception's tests and benchmarks run it without a
// screen: the start folder's kelmo.ini and the program's own Kelmo.ini
// (naming the template folder), the data module, the main window with the
// protocol viewer and the progress window, and the reception installed on
// the button. The caller owns what is made and keeps the folder.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringEncoder>
#include <stdexcept>

#include "documents/un_corr.h"
#include "reception/frame/reception_button.h"
#include "shell/data_module.h"
#include "shell/main_window.h"
#include "shell/progress_window.h"
#include "shell/startup.h"

namespace kelmo::test {

// `iniOptions`: the lines of kelmo.ini's section after "IBDBase=", each ended
// by CR LF; `connection` names the data module's connections, `user` the
// account the run is made under.
inline KelmoForms StartHeadlessReception(const QString& start, const QString& database,
                                         const QString& iniOptions, const QString& connection,
                                         const QString& user) {
  const QDir folder(start);
  folder.mkpath(QStringLiteral("exe"));
  QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope,
                     folder.filePath(QStringLiteral("machine")));
  QStringEncoder encode("windows-1251");
  auto write = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      throw std::runtime_error("cannot write " + path.toStdString());
  };
  write(folder.filePath(QStringLiteral("kelmo.ini")),
        encode(QStringLiteral("[Options]\r\nIBDBase=") + database + QStringLiteral("\r\n") +
               iniOptions));
  write(folder.filePath(QStringLiteral("exe/Kelmo.ini")),
        encode(QStringLiteral("[Options]\r\nExcelPath=" KELMO_SOURCE_DIR "/templates\r\n")));

  ShellPaths paths;
  paths.startFolder = start;
  paths.executablePath = QCoreApplication::applicationFilePath();
  paths.executableFolder = folder.filePath(QStringLiteral("exe"));
  paths.registryScripts = QStringLiteral(KELMO_SOURCE_DIR "/db/registry");
  paths.centralScripts = QStringLiteral(KELMO_SOURCE_DIR "/db/central");

  KelmoForms forms;
  forms.DM = std::make_unique<TDM>(connection);
  forms.DM->DataModuleCreate({}, {user, ""});
  forms.fmKelmo = std::make_unique<TfmKelmo>(*forms.DM, paths);
  forms.fmUnCorr = std::make_unique<TfmUnCorr>();
  forms.fmPrgs = std::make_unique<TfmPrgs>();
  forms.fmKelmo->SetDialogs(forms.fmUnCorr.get(), forms.fmPrgs.get(), nullptr, nullptr);
  forms.fmKelmo->FormCreate();
  InstallReception(forms);
  return forms;
}

}  // namespace kelmo::test
