// Small routines the skinning code uses everywhere: integer and rectangle
// helpers, words of a text split at a set of delimiters (skin lists,
// gradient descriptions), a small INI reader over lines already in memory
// (the common sections a program adds to every skin), path helpers and the
// file search.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "winshim/win_types.h"

namespace kelmo::skin {

void MakeRect(int left, int top, int right, int bottom, winshim::Rect& out);
inline QString ChooseStr(bool flag, const QString& a, const QString& b) {
  return flag ? a : b;
}
inline int ChooseInt(bool flag, int a, int b) {
  return flag ? a : b;
}
inline bool ValueInRange(int value, int low, int high) {
  return low <= value && value <= high;
}
inline int MaxOf(int a, int b) {
  return a > b ? a : b;
}
inline int MinOf(int a, int b) {
  return a < b ? a : b;
}
// min when value < min, else the smaller of value and max (min <= max is
// not checked).
int ClampInt(int value, int min, int max);
// False when b is empty or the two do not overlap; touching edges do not.
bool RectOverlaps(const winshim::Rect& a, const winshim::Rect& b);
// The larger left and top, the smaller right and bottom (possibly empty or
// inverted).
winshim::Rect CommonRect(const winshim::Rect& a, const winshim::Rect& b);
// Right - left and bottom - top; with `clamp` a negative value gives 0.
int RectWidth(const winshim::Rect& r, bool clamp = false);
int RectHeight(const winshim::Rect& r, bool clamp = false);

// A delimiter set is the characters of a text. Words are maximal runs of
// characters outside the set; positions and n count from 1.
bool InCharSet(QChar c, const QString& set);
int NthWordPos(int n, const QString& text, const QString& delimiters);
// The same answer as NthWordPos (the start NthWord takes).
int NthWordStart(int n, const QString& text, const QString& delimiters);
QString NthWord(int n, const QString& text, const QString& delimiters);
int WordCountOf(const QString& text, const QString& delimiters);
inline int CountWords(const QString& text, const QString& delimiters) {
  return WordCountOf(text, delimiters);
}
QString DelChars(const QString& text, QChar c);
// Every occurrence of `from` replaced by `to`, left to right, never
// rescanning inserted text; an empty `from` changes nothing.
QString ReplaceSubstr(const QString& text, const QString& from, const QString& to);

// Sections of INI lines: an empty line or one starting with ";" is
// skipped, "[name]" starts a section, any other line belongs to the
// current section; lines before the first section are dropped.
using IniSections = std::vector<std::pair<QString, QStringList>>;
IniSections ParseIniSections(const QStringList& lines);
// The text after "key=" in the section, else def.
QString IniSectionValue(const IniSections& sections, const QString& section, const QString& key,
                        const QString& def);
// The value as a number ("0x" of at least 3 characters read as hexadecimal),
// else def.
int IniSectionInt(const IniSections& sections, const QString& section, int def, const QString& key);

// "" stays ""; a path ending in "\" stays; a trailing "/" becomes "\";
// else "\" is appended, a one-letter path (a drive) getting ":\".
QString AddPathDelimiter(const QString& path);
// The running program's folder with a trailing "/".
QString ExeFolderPath();

// The file search: FindFirstEntry with a path ending in a name pattern
// ("dir/*.*", "dir/*.skz"; "*" and "?" as wildcards, matched ignoring
// case as the system that made the skins does), then FindNextEntry until
// it answers not 0; EndFindEntries releases the search. Files are always
// found; folders with faDirectory, hidden entries with faHidden. Entries
// come in the order the file system gives them ("." and ".." never).
enum TFileAttr : int {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faDirectory = 0x10,
  faArchive = 0x20
};
// The answers when nothing (more) is found.
inline constexpr int kErrorFileNotFound = 2;
inline constexpr int kErrorNoMoreFiles = 18;
struct TSearchRec {
  QString Name;
  qint64 Size = 0;
  int Attr = 0;
  QDateTime Time;
  bool IsLink = false;  // a symbolic link (which the skin code never follows)
  struct Search;
  std::shared_ptr<Search> FindHandle;
};
int FindFirstEntry(const QString& path, int attributes, TSearchRec& rec);
int FindNextEntry(TSearchRec& rec);
void EndFindEntries(TSearchRec& rec);

// The path of `relative` below `folder` (which ends with "/") whatever the
// letter case of its names, as a skin made on a system that ignores case
// names its files: each "/"-separated name is taken as written when such
// an entry exists, else the first entry in name order that differs from it
// only in case. When some name matches nothing the path is returned as
// written, so that a reader's error names the file asked for.
QString PathIgnoringCase(const QString& folder, const QString& relative);

}  // namespace kelmo::skin
