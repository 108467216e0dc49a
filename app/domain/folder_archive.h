// Putting a formed report's files away in a sub-folder of the registry
// folder: the input tables are copied, the documents and the protocol moved.
// The budget intake archives into "Бюджет", a formation of the reception
// from DBF tables into its payment kind's folder word ("ОМС", "ВМП",
// "Реабилитация"), which also takes in the split-report folder. A move
// deletes its source only after the copy succeeded; what could not be
// copied or deleted is returned, so the caller can report it. Links are
// never followed out of a folder: nothing is copied through a link lying at
// the archive folder or one of its folders, and what was not archived is not
// deleted. The act takes a free name in the archive, never replacing an
// earlier act of the name.
#pragma once

#include <QString>
#include <QStringList>

namespace kelmo {

class FbDatabase;
class FbTransaction;
class RunUser;

// A regular file that is not a link: the only kind a copy takes, so that
// nothing is read through a link out of a folder.
bool IsPlainFile(const QString& path);

// Copies a regular file whole or not at all: written under a temporary name
// and put under `target` (replacing the name, never writing through a link
// or into a file of other names there) only once complete, so that a full
// disk leaves nothing half-copied under the name; `error` gets the cause of
// a failure (a source that is no regular file: "это не обычный файл").
bool CopyWhole(const QString& source, const QString& target, QString* error = nullptr);

// Copies an institution's file whole as CopyWhole does, a link to a regular
// file followed as the run's reading follows it (the file it leads to is
// copied); anything else under the name fails ("это не обычный файл", or
// the system's cause for a link that leads nowhere).
bool CopyInputFile(const QString& source, const QString& target, QString* error = nullptr);

// Copies a file into a folder as CopyWhole does; true on success.
bool CopyIntoFolder(const QString& file, const QString& folder, QString* error = nullptr);

// Copies the tree of `source` into `destination` (made when missing). An
// existing destination file is replaced when `overwrite`, else kept and
// counted as copied (only a regular file: a link there is replaced). With
// `stopOnFailure` the walk ends at the first failure. A link is neither
// copied nor followed, nor written through at the destination, which must
// be no link itself, nor any folder in it. Each file is copied whole or not
// at all (CopyWhole). True when every entry was copied; `failure` gets the
// first failure, "<path>: <cause>".
bool CopyFolderTree(const QString& source, const QString& destination, bool stopOnFailure,
                    bool overwrite, QString* failure = nullptr);

// Deletes a folder tree, read-only files included, and the folder itself; a
// link is deleted as a link, never followed. The names that could not be
// deleted are appended to `failures` and the walk goes on.
void DeleteFolderTree(const QString& folder, QStringList& failures);

struct ArchiveResult {
  QString ProtocolPath;  // where the protocol is now (unchanged when not moved)
  // What could not be copied into the archive or deleted after it, each
  // "<path>: <cause>"; what was not copied stays where it was.
  QStringList Failures;
  QStringList Undeleted;  // what the deletion of the split-report folder left
  // The archive folder could not be made (a link lies there): nothing went.
  bool NoArchive = false;
};

// The budget's archive: folder "Бюджет" of `registryFolder`; the tables are
// copied, the documents of type N and the protocol moved.
ArchiveResult ArchiveBudgetFiles(const QString& registryFolder, int stacType,
                                 const QString& protocolPath);

// The reception's archive: folder `payFolderWord`; its tables copied, its
// documents and protocol moved, and the split-report folder "Отчет по
// стационару" copied into the archive and then deleted (it stays when its
// copy failed or there is no archive folder).
ArchiveResult ArchiveOmsFiles(const QString& registryFolder, int stacType,
                              const QString& payFolderWord, const QString& protocolPath);

// What the archive could not take, for the act and the message:
// "Не удалось переместить в архив:" and each failure; empty when none.
QStringList ArchiveFailureLines(const ArchiveResult& result);

// Tells the user what the archive left: the files not moved and why in one
// warning (ArchiveFailureLines), each name the split-report folder's
// deletion left in a message "Could NOT delete <name>".
void ReportArchiveFailures(const ArchiveResult& result, RunUser& user);

// Stores the archived protocol's path as the report's protocol
// (REPORTS.FILE_OSH), so that the combined act finds it. Raises
// DatabaseError; the caller commits.
void StoreProtocolPath(FbDatabase& db, FbTransaction& tr, int repn, const QString& path);

}  // namespace kelmo
