// The registry database opened ahead of the main window. Most of a later
// start went into the process's first attachment (the embedded engine loads
// its libraries and character sets and sets up the database's lock table
// and page cache) and into the check of the database against the schema
// scripts, all while nothing else ran. Started as soon as the program knows
// its folders, a thread of its own opens the registry database kelmo.ini
// names, while the skins, the data module and the windows are made; the
// main window then takes that connection over instead of opening its own.
//
// Only an embedded database that exists is opened ahead: a first start
// makes the database itself, and a server's database (whose server may be
// slow to answer or refuse) is opened by the window as always, with the
// window's messages. A failure ahead is left for the window's own opening to
// meet and report.
#pragma once

#include <QString>
#include <memory>
#include <thread>

namespace kelmo {

class FbDatabase;

class RegistryDatabaseAhead {
 public:
  // Starts opening the registry database that kelmo.ini in `startFolder`
  // names (RegistryDatabaseName), brought up to date with the scripts of
  // `registryScripts`, when it is an embedded database that exists; does
  // nothing otherwise.
  RegistryDatabaseAhead(const QString& startFolder, const QString& registryScripts);
  // Waits for the opening and closes a connection nobody took.
  ~RegistryDatabaseAhead();
  RegistryDatabaseAhead(const RegistryDatabaseAhead&) = delete;
  RegistryDatabaseAhead& operator=(const RegistryDatabaseAhead&) = delete;

  // Waits for the opening, then gives its connection to `db` when `db` names
  // the same database (FbDatabase::TakeConnection). Returns whether it did;
  // the connection is kept for no one else.
  bool HandTo(FbDatabase& db);

 private:
  void Finish();

  std::unique_ptr<FbDatabase> db_;
  std::thread opening_;
};

}  // namespace kelmo
