// The registry database opened on a thread of its own during the start.
#include "registry_database_ahead.h"

#include <QDir>
#include <QFileInfo>

#include "firebird/database_name.h"
#include "firebird/fb_database.h"
#include "ini_file.h"
#include "kelmo_ini.h"

namespace kelmo {

RegistryDatabaseAhead::RegistryDatabaseAhead(const QString& startFolder,
                                             const QString& registryScripts) {
  const QString settings = QDir(startFolder).filePath(QStringLiteral("kelmo.ini"));
  if (!QFileInfo(settings).isFile()) return;
  const QString name = RegistryDatabaseName(ReadStartConfig(IniFile(settings)), startFolder);
  if (IsServerDatabaseName(name) || !QFileInfo(name).isFile()) return;
  db_ = std::make_unique<FbDatabase>(QStringLiteral("registry ahead"));
  db_->setDatabaseName(name);
  db_->setScriptFolder(registryScripts);
  opening_ = std::thread([db = db_.get()] {
    try {
      db->Open();
    } catch (...) {
      // The main window opens the database itself and reports why it cannot.
    }
  });
}

RegistryDatabaseAhead::~RegistryDatabaseAhead() {
  Finish();
}

void RegistryDatabaseAhead::Finish() {
  if (opening_.joinable()) opening_.join();
}

bool RegistryDatabaseAhead::HandTo(FbDatabase& db) {
  Finish();
  if (!db_) return false;
  const bool taken = db.TakeConnection(*db_);
  db_.reset();
  return taken;
}

}  // namespace kelmo
