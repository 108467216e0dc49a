// The act of primary technological control: a text file in code page 1251
// with CR LF line ends, written line by line while the run goes on. Every
// line reaches the disk before the call returns, but under a temporary name
// beside the act's own (ActTempName): the act appears under its own name
// only when it is closed, whole, so a run that is killed or fails to write
// leaves no part of an act posing as one. What a killed run wrote stays
// under the temporary name, where the next run's clean-up finds it through
// the name its report rows keep and ends it (EndActOfBrokenRun).
//
// No act ever replaces another, nor anything else: acts are named by the
// minute, and two runs of one minute (a reception and the formation after it)
// keep two acts. An act takes the name it is given when nothing lies under it
// or its temporary name, else the first free "<name>_<n>.txt" beside it
// (FileName tells which), and when it is closed it is put under that name
// without replacing what may have come there since (another run's act, a
// link), or under the next free one. Its lines go through the descriptor it
// was made with, never by its name: what is put under the temporary name
// while the run goes on (a link, a second name of another file) is never
// written through, and a second name given to the act's own file makes the
// act go on in a copy of its own (own_file.h).
//
// The act keeps a little room reserved on its disk ahead of what it holds, so
// that when the disk fills in the middle of a run (with a document, an export
// or the act itself) the act can still say that the run was broken.
//
// Errors: ActFileError "Не удалось создать файл <path>: <cause>" when the
// file cannot be created, "Не удалось записать в файл <path>: <cause>" when a
// write fails (a full disk), "Не удалось сохранить файл <path>: <cause>" when
// the whole act cannot be put under its name, "Акт не открыт" when written
// after Close. Cost: one write and one stat per line.
#pragma once

#include <QString>
#include <QStringList>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <utility>

#include "own_file.h"

namespace kelmo {

class ActFileError : public std::runtime_error {
 public:
  explicit ActFileError(const QString& text);
};

class ActFile {
 public:
  ActFile();
  ~ActFile();
  ActFile(const ActFile&) = delete;
  ActFile& operator=(const ActFile&) = delete;

  // Starts the act under `path`, or under the first free name beside it
  // when anything lies under `path` or its temporary name.
  void Create(const QString& path);
  bool IsOpen() const;
  // The full name of the act: the one Create chose, and once the act is
  // closed the one it took. Kept after Close.
  const QString& FileName() const { return fileName_; }

  // Appends one line; an empty text writes an empty line.
  void WriteLine(const QString& line = QString());
  void WriteLines(const QStringList& lines);
  // Puts the act under its name, or the next free one when its name was
  // taken since Create; nothing more is written to it. Harmless when closed.
  // After a failed write the act cannot be closed whole: the error is raised
  // and nothing is left under the name.
  void Close();
  // Drops an act that is not to be kept; nothing is left under the name.
  void Discard();
  // For an act that must not count as whole before a later phase of its run
  // has ended (a formation's split by insurer): its next Close ends the
  // writing but leaves it under its temporary name until Publish.
  void HoldName();
  // Closed and held, not yet under its name.
  bool Held() const { return held_; }
  // Puts a held act under its name (or the next free one), or under `path`
  // when its folder moved with it since (the package folder of a formation),
  // with `lines` at its end (why its run stopped after it was closed).
  // Harmless when not held. ActFileError as Close and AppendToClosedAct; a
  // held act whose lines could not be written stays under its temporary
  // name.
  void Publish(const QString& path = QString(), const QStringList& lines = {});

 private:
  // The act's file is no longer to be written into when it got another
  // name: the act goes on in a copy of its own.
  void KeepSoleName();
  // Writes through the act's descriptor, keeping room reserved ahead.
  void Append(const QByteArray& bytes);
  // Puts the closed act under its name or the next free one.
  void TakeName();
  // Removes the temporary name when it is still the act's.
  void DropTemporary();

  // The name asked for, from which free names are counted; the act's name.
  QString wanted_;
  QString fileName_;
  // Where the act's file lies until it takes its name.
  QString tempName_;
  // The act's file, from Create until it takes its name.
  FileHandle file_;
  FileIdentity identity_;
  // Lines may be written (between Create and Close).
  bool writing_ = false;
  // A write failed: the act is not whole.
  bool failed_ = false;
  // Close leaves the act under its temporary name (HoldName); it is so now.
  bool holdName_ = false;
  bool held_ = false;
  // Bytes written, and how far the disk's room is reserved for the act.
  qint64 written_ = 0;
  qint64 reservedTo_ = 0;
};

// Reserves room on the disk for the act open on the descriptor, past `from`
// (its size), without changing its size; best effort, nothing when the disk
// or its file system cannot.
void ReserveActRoom(int fd, qint64 from);
// Ends the open act of a run an error broke with its last lines and puts it
// under its name. Quiet: the error that broke the run is what the caller
// reports. False when the act is not open or could not be saved whole (then
// nothing is left under its name).
bool CloseBrokenAct(ActFile& act, const QStringList& lines);
// Appends lines to an act already closed (the run broke after its summary),
// by its name: only into a regular file of that one name, never through a
// link (one of more names is replaced by a copy with the lines); ActFileError
// "Не удалось записать в файл <path>: <cause>".
void AppendToClosedAct(const QString& path, const QStringList& lines);
// Gives back the room reserved past the end of a closed act. Quiet.
void ReleaseActRoom(const QString& path);

// The name an act is written under until it is closed: "<path>.part".
QString ActTempName(const QString& path);
// The n-th name of an act wanted as `path`: `path` itself for 0, else
// "<name>_<n>.txt" beside it.
QString ActNameCandidate(const QString& path, int n);
// Moves the act under `path` or the first free name beside it, never
// replacing anything there (across file systems: copied into a new file,
// then the act removed). Returns where it went. ActFileError "Не удалось
// сохранить файл <path>: <cause>", the act left where it was.
QString MoveActToFreeName(const QString& act, const QString& path);
// Ends the act of a run that broke without ending it (killed, or its
// server lost): the act's temporary file, when there, gets `lines` and is
// put under the act's name (or a free name beside it, "<name>_<n>.txt",
// when another act took the name since); an act already under its name
// gets them appended. An act whose folder is not to stay (a package run's,
// in the "temp" the next press empties) goes to `keptAs` instead, or a free
// name beside it, whether it was under its temporary name or its own.
// Returns where the act now is, or an empty text when neither file is
// there. ActFileError "Не удалось записать в файл <path>: <cause>" or "Не
// удалось сохранить файл <path>: <cause>".
QString EndActOfBrokenRun(const QString& path, const QStringList& lines,
                          const QString& keptAs = QString());

// The acts that lie in `folder` under their temporary names and that no
// running act writes (a run holds its act's file locked while it writes it,
// and a killed run's lock went with it): the names they were to take, in
// order of name. A link or anything but a regular file is not an act.
QStringList UnendedActsIn(const QString& folder);

// The act's table cells: the text with blanks before it up to the width; a
// longer text is written whole.
QString RightAligned(const QString& text, int width);
// A text cut into pieces of a column's width, in order, for a table whose
// long texts go on in continuation lines; an empty text is one empty piece.
QStringList ColumnPieces(const QString& text, int width);
// A rule of `length` characters `c` ("-" or "=").
QString RuleLine(QChar c, int length);
// "|" + each cell right-aligned in its width + "|" ... "|".
QString TableRow(std::initializer_list<std::pair<QString, int>> cells);

// The separator of the stop block: 65 "=".
QString StopSeparator();

}  // namespace kelmo
