// What lies under a table's name when it is no table file: a FIFO put there
// between the layer's look at the folder and its open of the file, or after
// the statement was prepared, a link that leads nowhere and a folder. A statement
// naming the table ends at once, naming the file; nothing waits for a peer
// of the FIFO.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <string>

#include "dbfsql/dbf_query.h"
#include "dbfsql/dbf_sql_database.h"
#include "dbfsql/table_file_look.h"
#include "dbfsql_fixture.h"

using namespace kelmo::dbfsql;

namespace {

constexpr auto kDeadline = std::chrono::seconds(10);

// Puts a FIFO under the name in place of what lies there.
bool PutFifoOver(const std::string& path) {
  const std::string fresh = path + ".fifo";
  return ::mkfifo(fresh.c_str(), 0600) == 0 && std::rename(fresh.c_str(), path.c_str()) == 0;
}

// The message of the statement's failure ("" when it did not fail), run on
// a thread of its own: a statement still waiting at the deadline fails the
// test, and the FIFO at `fifo` is then opened and closed by a writer, which
// lets the waiting open go on.
std::string FailureWithin(const std::function<void()>& statement, const std::string& fifo) {
  auto run = std::async(std::launch::async, [&statement]() -> std::string {
    try {
      statement();
    } catch (const EDbfSqlError& e) {
      return e.what();
    }
    return {};
  });
  if (run.wait_for(kDeadline) != std::future_status::ready) {
    ADD_FAILURE() << "the statement waits on the FIFO " << fifo;
    while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
      const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
  }
  return run.get();
}

// The records of the table, read through the query.
int Count(TQuery& q, const char* table) {
  q.SetStatement({QStringLiteral("select count(*) from ") + table});
  q.Open();
  const int count = q.Field(0).toInt();
  q.Close();
  return count;
}

// A registry folder of its own for each row.
class Folder {
 public:
  Folder() { kelmo::dbfsql::testing::BuildRegistryFolder(dir_.path()); }
  QString Name() const { return dir_.path(); }
  std::string Path(const char* name) const { return (dir_.path() + "/" + name).toStdString(); }
  std::string NotRegular(const char* name) const { return Path(name) + ": это не обычный файл"; }

 private:
  QTemporaryDir dir_;
};

class DbfSqlTableFiles : public ::testing::Test {
 protected:
  void TearDown() override { SetTableOpenHook({}); }
};

}  // namespace

// The look finds a regular file, whose state is new to the layer; a FIFO
// takes its name before the layer opens it to read its fields.
TEST_F(DbfSqlTableFiles, AFifoPutBetweenTheLookAndTheOpenIsRefusedWithoutWaiting) {
  struct Row {
    const char* what;
    // The statement's table was read by an earlier statement of the query,
    // and its file has changed since.
    bool knownBefore;
  };
  const Row rows[] = {{"a table the layer has not read", false},
                      {"a table read before, changed since", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Folder folder;
    const std::string table = folder.Path("mtl.dbf");
    bool planted = false;
    const auto plant = [&](const std::string& path) {
      if (path == table && !planted) planted = PutFifoOver(path);
    };
    const std::string failure = FailureWithin(
        [&] {
          TQuery q;
          q.SetDatabaseName(folder.Name());
          if (row.knownBefore) {
            EXPECT_GT(Count(q, "mtl.dbf"), 0);
            std::filesystem::last_write_time(
                table, std::filesystem::last_write_time(table) + std::chrono::seconds(1));
          }
          SetTableOpenHook(plant);
          q.SetStatement({"select * from mtl.dbf"});
          q.Open();
        },
        table);
    SetTableOpenHook({});
    EXPECT_TRUE(planted);
    EXPECT_EQ(failure, folder.NotRegular("mtl.dbf"));
  }
}

// The statement is prepared on the regular file; the FIFO takes its name
// before the scan opens it.
TEST_F(DbfSqlTableFiles, AFifoPutAfterTheStatementWasPreparedIsRefusedByTheScan) {
  const Folder folder;
  const std::string table = folder.Path("stacion.dbf");
  const std::string failure = FailureWithin(
      [&] {
        DbfSqlDatabase db(folder.Name());
        StatementHandle statement = db.Prepare("select * from stacion", nullptr);
        if (!PutFifoOver(table)) return;
        db.Check(sqlite3_step(statement.get()));
      },
      table);
  EXPECT_TRUE(std::filesystem::is_fifo(table));
  EXPECT_EQ(failure, folder.NotRegular("stacion.dbf"));
}

// A link that leads nowhere, a folder or a link to one under a table's name
// is told by the file's path, not as a table that is missing, whether or
// not the layer read the table before.
TEST_F(DbfSqlTableFiles, ANameThatLeadsToNoFileIsToldByTheFile) {
  namespace fs = std::filesystem;
  struct Row {
    const char* what;
    std::function<void(const std::string& name)> put;
    bool knownBefore;
  };
  const Row rows[] = {
      {"a link to a file that is not there",
       [](const std::string& name) { fs::create_symlink(name + ".gone", name); }, false},
      {"a link to itself", [](const std::string& name) { fs::create_symlink(name, name); }, false},
      {"a loop of two links",
       [](const std::string& name) {
         fs::create_symlink(name + ".other", name);
         fs::create_symlink(name, name + ".other");
       },
       false},
      {"a link to a file that is not there, put after the table was read",
       [](const std::string& name) { fs::create_symlink(name + ".gone", name); }, true},
      {"a folder", [](const std::string& name) { fs::create_directory(name); }, false},
      {"a folder, put after the table was read",
       [](const std::string& name) { fs::create_directory(name); }, true},
      {"a link to a folder",
       [](const std::string& name) {
         fs::create_directory(name + ".folder");
         fs::create_directory_symlink(name + ".folder", name);
       },
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const Folder folder;
    const std::string table = folder.Path("stacion.dbf");
    TQuery q;
    q.SetDatabaseName(folder.Name());
    if (row.knownBefore) EXPECT_GT(Count(q, "stacion.dbf"), 0);
    fs::remove(table);
    row.put(table);
    q.SetStatement({"select * from stacion.dbf"});
    try {
      q.Open();
      ADD_FAILURE() << "the statement ran";
    } catch (const EDbfSqlError& e) {
      EXPECT_EQ(std::string(e.what()), folder.NotRegular("stacion.dbf"));
    }
    // The other tables are read as before.
    EXPECT_GT(Count(q, "mtl.dbf"), 0);
  }
}
