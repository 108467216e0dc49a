/*
 * Implements the helpers declared in skin_utils.h: rectangle arithmetic on winshim::Rect, word
 * scanning, an INI reader over lines already split, path helpers and a file search. A word begins
 * at any character outside the delimiter set that opens the text or follows a delimiter, so the
 * three word functions share one scan. The file search takes the whole directory listing once in
 * FindFirstEntry and keeps it in a shared Search. TakeEntry then hands out one entry per call, for
 * the first call and every FindNextEntry, until EndFindEntries drops the listing. PathIgnoringCase
 * resolves a relative path one name at a time against each folder's contents.
 */
#include "skin/skin_utils.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "skin/skin_options.h"

namespace kelmo::skin {

void MakeRect(int left, int top, int right, int bottom, winshim::Rect& out) {
  out = winshim::Rect{left, top, right, bottom};
}

int ClampInt(int value, int min, int max) {
  // Example: ClampInt(15, 0, 10) is not below 0, so it gives min(15, 10) = 10; with min above max,
  // as in (5, 10, 3), 5 < 10 gives 10.
  return value < min ? min : std::min(value, max);
}

bool RectOverlaps(const winshim::Rect& a, const winshim::Rect& b) {
  if (b.IsEmpty()) return false;
  // The comparisons are strict, so {0,0,10,10} and {10,0,20,10}, which share only the edge x = 10,
  // give false.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

winshim::Rect CommonRect(const winshim::Rect& a, const winshim::Rect& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

int RectWidth(const winshim::Rect& r, bool clamp) {
  const int w = r.right - r.left;
  return clamp && w < 0 ? 0 : w;
}

int RectHeight(const winshim::Rect& r, bool clamp) {
  const int h = r.bottom - r.top;
  return clamp && h < 0 ? 0 : h;
}

bool InCharSet(QChar c, const QString& set) {
  return set.contains(c);
}

namespace {
bool WordStartsAt(const QString& text, qsizetype i, const QString& delimiters) {
  // i must be below text.size(); the word-start test looks one character back only when i is not
  // 0.
  return !InCharSet(text[i], delimiters) && (i == 0 || InCharSet(text[i - 1], delimiters));
}
}  // namespace

int NthWordPos(int n, const QString& text, const QString& delimiters) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (WordStartsAt(text, i, delimiters) && ++count == n) return int(i) + 1;
  return 0;
}

int NthWordStart(int n, const QString& text, const QString& delimiters) {
  return NthWordPos(n, text, delimiters);
}

QString NthWord(int n, const QString& text, const QString& delimiters) {
  const int pos = NthWordPos(n, text, delimiters);
  if (pos == 0) return {};
  // pos is 1-based, so the scan starts at index pos - 1 and runs to the next delimiter or the end.
  // Example: " ab cd", n = 2 gives pos 5, end runs from 4 to 6, and the result is mid(4, 2) =
  // "cd".
  qsizetype end = pos - 1;
  while (end < text.size() && !InCharSet(text[end], delimiters)) ++end;
  return text.mid(pos - 1, end - (pos - 1));
}

int WordCountOf(const QString& text, const QString& delimiters) {
  int count = 0;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (WordStartsAt(text, i, delimiters)) ++count;
  return count;
}

QString DelChars(const QString& text, QChar c) {
  QString out = text;
  out.remove(c);
  return out;
}

QString ReplaceSubstr(const QString& text, const QString& from, const QString& to) {
  // An empty `from` would match at every index without moving forward.
  if (from.isEmpty()) return text;
  QString out;
  qsizetype pos = 0;
  // Each search resumes past the previous match, so inserted text is never scanned again and
  // matches never overlap: "aaa" with from "aa" and to "b" gives "ba".
  for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, pos)) {
    out += QStringView(text).mid(pos, at - pos);
    out += to;
    pos = at + from.size();
  }
  out += QStringView(text).mid(pos);
  return out;
}

IniSections ParseIniSections(const QStringList& lines) {
  IniSections out;
  for (const QString& line : lines) {
    // Only a ';' in the first column makes a comment; an indented ';' line is kept as a section
    // line.
    if (line.isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
    if (line.size() >= 2 && line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
      // A duplicate header starts a second entry of the same name rather than extending the first.
      out.emplace_back(line.mid(1, line.size() - 2), QStringList{});
      continue;
    }
    if (!out.empty()) out.back().second << line;
  }
  return out;
}

QString IniSectionValue(const IniSections& sections, const QString& section, const QString& key,
                        const QString& def) {
  for (const auto& [name, lines] : sections) {
    // Only the first section whose name matches, ignoring case, is searched; a later section of
    // the same name is never reached.
    if (name.compare(section, Qt::CaseInsensitive) != 0) continue;
    for (const QString& line : lines) {
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      // The key must equal everything before the first '=', ignoring case, so "Key = v" does not
      // match "Key". The value is the untrimmed rest of the line, which may itself contain '='.
      if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return def;
  }
  return def;
}

int IniSectionInt(const IniSections& sections, const QString& section, int def,
                  const QString& key) {
  // A missing key gives an empty text here, which then goes to StrToIntDef with def.
  const QString v = IniSectionValue(sections, section, key, QString());
  // Example: "0x1F" reads "1F" in base 16 and gives 31. A bare "0x" is too short and goes to
  // StrToIntDef.
  if (v.size() >= 3 && v.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
    bool ok = false;
    const uint n = v.mid(2).toUInt(&ok, 16);
    return ok ? int(n) : def;
  }
  return StrToIntDef(v, def);
}

QString AddPathDelimiter(const QString& path) {
  // Examples: "C" becomes "C:\", "dir/" becomes "dir\" and "dir" becomes "dir\".
  if (path.isEmpty() || path.endsWith(QLatin1Char('\\'))) return path;
  if (path.endsWith(QLatin1Char('/'))) return path.left(path.size() - 1) + QLatin1Char('\\');
  if (path.size() == 1) return path + QStringLiteral(":\\");
  return path + QLatin1Char('\\');
}

QString ExeFolderPath() {
  // The '/' lets callers append a file name directly.
  return QCoreApplication::applicationDirPath() + QLatin1Char('/');
}

// entries is the listing taken once; next is the index of the entry to hand out. Copies of a
// TSearchRec share this object through the shared_ptr, and with it the position.
struct TSearchRec::Search {
  QFileInfoList entries;
  qsizetype next = 0;
};

namespace {
int TakeEntry(TSearchRec& rec) {
  TSearchRec::Search* s = rec.FindHandle.get();
  // A record that was never started, or whose handle was released, answers the same as an
  // exhausted listing.
  if (!s || s->next >= s->entries.size()) return kErrorNoMoreFiles;
  const QFileInfo& e = s->entries[s->next++];
  rec.Name = e.fileName();
  rec.IsLink = e.isSymLink();
  rec.Size = e.isDir() ? 0 : e.size();
  rec.Time = e.lastModified();
  // Each entry is marked either faDirectory or faArchive. Hidden and read-only are added from
  // QFileInfo, and faSysFile is never set.
  rec.Attr = (e.isDir() ? faDirectory : faArchive) | (e.isHidden() ? faHidden : 0) |
             (e.isWritable() ? 0 : faReadOnly);
  return 0;
}
}  // namespace

int FindFirstEntry(const QString& path, int attributes, TSearchRec& rec) {
  QString p = path;
  // Backslash paths are split at their last separator like '/' paths; with no separator the folder
  // is "." and the whole path is the pattern.
  p.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
  const QString folder = slash < 0 ? QStringLiteral(".") : p.left(slash + 1);
  QString pattern = p.mid(slash + 1);
  // "*.*" is every name, also one without a dot.
  if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
  // The record is reset before the existence check, so a failed search leaves it empty and without
  // a handle.
  rec = TSearchRec{};
  const QDir dir(folder);
  if (!dir.exists()) return kErrorFileNotFound;
  // Files are always listed. Folders and hidden entries are listed only when the matching
  // attribute bit is asked for.
  QDir::Filters filters = QDir::Files | QDir::NoDotAndDotDot | QDir::System;
  if (attributes & faDirectory) filters |= QDir::Dirs;
  if (attributes & faHidden) filters |= QDir::Hidden;
  rec.FindHandle = std::make_shared<TSearchRec::Search>();
  rec.FindHandle->entries = dir.entryInfoList(QStringList{pattern}, filters, QDir::NoSort);
  const int answer = TakeEntry(rec);
  // An empty listing drops the handle and answers kErrorFileNotFound rather than
  // kErrorNoMoreFiles.
  if (answer != 0) rec.FindHandle.reset();
  return answer == 0 ? 0 : kErrorFileNotFound;
}

int FindNextEntry(TSearchRec& rec) {
  return TakeEntry(rec);
}

void EndFindEntries(TSearchRec& rec) {
  // After this, FindNextEntry answers kErrorNoMoreFiles.
  rec.FindHandle.reset();
}

QString PathIgnoringCase(const QString& folder, const QString& relative) {
  // Only '/' separates names, and SkipEmptyParts drops empty ones, so "a//b" and "/a" give the
  // same names as "a/b" and "a".
  const QStringList names = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString path = folder;
  for (qsizetype i = 0; i < names.size(); ++i) {
    const QString& name = names[i];
    QString found;
    // The exact spelling is tried first, which avoids listing the folder when the name exists as
    // written.
    if (QFileInfo::exists(path + name)) {
      found = name;
    } else {
      const QDir dir(path.isEmpty() ? QStringLiteral(".") : path);
      const QStringList entries = dir.entryList(
          QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
      for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0) {
          found = entry;
          break;
        }
    }
    // On a miss the whole input comes back as written, not the part resolved so far.
    if (found.isEmpty()) return folder + relative;
    path += found;
    // A '/' goes only between names, so the result never ends in '/'.
    if (i + 1 < names.size()) path += QLatin1Char('/');
  }
  return path;
}

}  // namespace kelmo::skin
