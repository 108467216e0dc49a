// Firebird connections through the client library.
#include "fb_database.h"

#include <QFile>
#include <QFileInfo>

#include "database_creation.h"
#include "database_error.h"
#include "database_name.h"
#include "database_upgrade.h"
#include "engine_icu.h"
#include "fb_client.h"
#include "fb_decimal.h"
#include "sql_script.h"

namespace kelmo {
namespace {

// The attachment's parameter block: user, password and character set, and
// for a database the program's embedded engine opens, the engine's settings
// for it. The program talks UTF-8 with the engine whatever the database
// holds: the engine converts to the columns' character set (WIN1251 in the
// program's databases), and a text that set cannot hold is refused, not
// garbled.
QByteArray ParameterBlock(const QString& user, const QString& password, bool embedded) {
  const QString charset = QStringLiteral("UTF8");
  QByteArray block(1, static_cast<char>(isc_dpb_version1));
  const auto add = [&block](char tag, const QString& value) {
    const QByteArray bytes = value.toUtf8().left(255);
    block.append(tag);
    block.append(static_cast<char>(bytes.size()));
    block.append(bytes);
  };
  if (!user.isEmpty()) add(isc_dpb_user_name, user);
  if (!password.isEmpty()) add(isc_dpb_password, password);
  add(isc_dpb_lc_ctype, charset);
  if (embedded) add(isc_dpb_config, FbDatabase::EmbeddedEngineSettings());
  return block;
}

}  // namespace

FbDatabase::FbDatabase(const QString& connectionName)
    : connectionName_(connectionName), params_(DefaultParams()) {
  RegisterFbDecimal();
  // Before the embedded engine starts: its search for ICU stops at the
  // process's own (engine_icu.h).
  AnswerEngineIcuLookupsWithHeldIcu();
}

FbDatabase::~FbDatabase() {
  // Pending work is committed when the program ends, as the transaction's
  // default action.
  Close();
}

QString FbDatabase::EmbeddedEngineSettings() {
  return QStringLiteral("DefaultDbCachePages = %1").arg(kEmbeddedPageBuffers);
}

QStringList FbDatabase::DefaultParams() {
  return {QStringLiteral("user_name=SYSDBA"),
          QStringLiteral("password=") + DefaultFirebirdPassword(),
          QStringLiteral("lc_ctype=WIN1251")};
}

void FbDatabase::setDatabaseName(const QString& name) {
  if (name != databaseName_) Close();
  databaseName_ = name;
}

QString FbDatabase::ParamValue(const QString& key) const {
  for (const QString& line : params_) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq).trimmed().compare(key, Qt::CaseInsensitive) == 0)
      return line.mid(eq + 1);
  }
  return {};
}

void FbDatabase::EnsureExists() {
  if (databaseName_.trimmed().isEmpty())
    throw DatabaseError(QStringLiteral("Не задано имя базы данных"));
  if (IsServerDatabaseName(databaseName_) || scriptFolder_.isEmpty() ||
      QFileInfo::exists(databaseName_))
    return;
  const QString user = ParamValue(QStringLiteral("user_name"));
  const QString password = ParamValue(QStringLiteral("password"));
  // Read before the scripts run: scripts changed meanwhile are found
  // different at the next opening, never the other way round.
  const QString fingerprint = SqlScriptsFingerprint(scriptFolder_);
  CreateDatabaseFile(databaseName_, user, password);
  try {
    FbDatabase fresh(connectionName_ + QStringLiteral("#create"));
    fresh.setParams(params_);
    fresh.setDatabaseName(databaseName_);
    RunScriptFolder(fresh, scriptFolder_);
    // Made by these scripts, the database is up to date with them.
    StoreScriptsFingerprint(fresh, fingerprint);
    fresh.Close();
  } catch (const DatabaseError&) {
    // A half-made database would be taken for a good one on the next
    // start; remove it so that the next start tries again.
    QFile::remove(databaseName_);
    throw;
  }
}

void FbDatabase::Open() {
  if (Connected()) return;
  EnsureExists();
  const QByteArray block =
      ParameterBlock(ParamValue(QStringLiteral("user_name")),
                     ParamValue(QStringLiteral("password")), !IsServerDatabaseName(databaseName_));
  try {
    attachment_ = std::make_shared<FbAttachment>(databaseName_.toLocal8Bit(), block);
  } catch (const FbFailure& failure) {
    const DatabaseLocation location = LocationOf(databaseName_);
    if (location.Server.isEmpty()) throw DatabaseError(failure.Message);
    throw DatabaseError(QStringLiteral("Не удалось открыть базу данных %1 на сервере %2: %3")
                            .arg(location.Path, location.Server, failure.Message));
  }
  ++connectionNumber_;
  BringUpToDate();
}

void FbDatabase::BringUpToDate() {
  // Once per database a program works on: a database made by an earlier
  // version gets what the scripts have gained since; one up to date with
  // the scripts (their fingerprint stored in it) is left as it is. A failure
  // leaves that part as it was (it is tried at the next start) and never
  // keeps the program from working on the database.
  if (scriptFolder_.isEmpty() || upgradeChecked_ == databaseName_) return;
  upgradeChecked_ = databaseName_;
  try {
    const std::optional<DatabaseUpgrade> upgrade =
        UpgradeDatabaseWhenScriptsChanged(*this, scriptFolder_);
    if (!upgrade) return;
    for (const QString& failure : upgrade->Failures)
      qWarning("%s: %s", qUtf8Printable(databaseName_), qUtf8Printable(failure));
  } catch (const DatabaseError& error) {
    qWarning("%s: %s", qUtf8Printable(databaseName_), qUtf8Printable(error.message()));
  }
}

std::shared_ptr<FbAttachment> FbDatabase::Attachment() {
  Open();
  return attachment_;
}

bool FbDatabase::TransactionRunning() const {
  return attachment_ && attachment_->InTransaction();
}

DatabaseError FbDatabase::Failure(const QString& message, bool fatal) {
  if (!fatal || !Connected()) return DatabaseError(message);
  lostConnection_ = connectionNumber_;
  // The server has already ended the transaction; the attachment is only
  // forgotten, so that the next Open connects afresh.
  attachment_->Abandon();
  attachment_.reset();
  const DatabaseLocation location = LocationOf(databaseName_);
  if (location.Server.isEmpty()) return DatabaseError(message);
  // The server and which of its databases: a run works on two.
  return DatabaseError(QStringLiteral("Связь с сервером %1 прервана: база данных %2: %3")
                           .arg(location.Server, location.Path, message));
}

void FbDatabase::Close() {
  if (!attachment_) return;
  try {
    // The transaction's default end is a commit (see the header).
    attachment_->Commit();
  } catch (const FbFailure&) {
    // Closing goes on: the attachment is ended either way.
  }
  attachment_.reset();
}

bool FbDatabase::Connected() const {
  return attachment_ != nullptr;
}

bool FbDatabase::TakeConnection(FbDatabase& other) {
  if (Connected() || !other.Connected() || other.TransactionRunning() ||
      other.databaseName_ != databaseName_ || other.params_ != params_ ||
      other.scriptFolder_ != scriptFolder_)
    return false;
  attachment_ = std::move(other.attachment_);
  other.attachment_.reset();
  upgradeChecked_ = other.upgradeChecked_;
  ++connectionNumber_;
  return true;
}

void FbTransaction::StartTransaction() {
  if (InTransaction()) return;
  const std::shared_ptr<FbAttachment> attachment = database_.Attachment();
  try {
    attachment->Start();
  } catch (const FbFailure& failure) {
    throw database_.Failure(failure.Message, failure.Fatal);
  }
  active_ = true;
  connection_ = database_.ConnectionNumber();
}

void FbTransaction::Commit() {
  if (!InTransaction()) {
    const bool lost = active_ && connection_ == database_.LostConnection();
    active_ = false;
    if (lost)
      throw DatabaseError(QStringLiteral("Связь с базой данных %1 прервалась, изменения "
                                         "транзакции не сохранены")
                              .arg(database_.databaseName()));
    return;
  }
  active_ = false;
  try {
    database_.Attachment()->Commit();
  } catch (const FbFailure& failure) {
    throw database_.Failure(failure.Message, failure.Fatal);
  }
}

void FbTransaction::Rollback() {
  if (!InTransaction()) {
    active_ = false;
    return;
  }
  active_ = false;
  try {
    database_.Attachment()->Rollback();
  } catch (const FbFailure& failure) {
    throw database_.Failure(failure.Message, failure.Fatal);
  }
}

}  // namespace kelmo
