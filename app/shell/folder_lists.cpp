// Folder and file lists.
#include "folder_lists.h"

#include <QDir>
#include <QFileInfo>

#include "winshim/window.h"

namespace kelmo {

// The lists are skinned as the framework's folder and file list boxes.
DirectoryList::DirectoryList(QWidget* parent) : QListWidget(parent) {
  // Registering the framework class name lets the skin category that lists TDirectoryListBox (the
  // edits' list in the data module) treat this widget as one of its own.
  winshim::SetClassRole(this, QStringLiteral("TDirectoryListBox"));
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // The entry's text is resolved against the current folder, so double-clicking ".." moves one
    // level up; setDirectory then cleans the path.
    setDirectory(QDir(directory_).absoluteFilePath(item->text()));
  });
}

bool DirectoryList::setDirectory(const QString& path) {
  const QFileInfo info(path);
  // An empty, missing or non-folder path returns false and leaves the listing on its current
  // folder.
  if (path.isEmpty() || !info.exists() || !info.isDir()) return false;
  const QString cleaned = QDir::cleanPath(info.absoluteFilePath());
  // The same folder after cleaning counts as success but neither refills the list nor emits
  // directoryChanged.
  if (cleaned == directory_) return true;
  directory_ = cleaned;
  Fill();
  emit directoryChanged(directory_);
  return true;
}

void DirectoryList::Fill() {
  clear();
  const QDir dir(directory_);
  // ".." is offered everywhere except at the root, where nothing lies above.
  if (!dir.isRoot()) addItem(QStringLiteral(".."));
  addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
}

FileList::FileList(QWidget* parent) : QListWidget(parent) {
  winshim::SetClassRole(this, QStringLiteral("TFileListBox"));
}

void FileList::setMask(const QString& mask) {
  mask_ = mask;
  Fill();
}

void FileList::setDirectory(const QString& path) {
  directory_ = path;
  Fill();
}

QString FileList::fileName() const {
  const QListWidgetItem* item = currentItem();
  if (item == nullptr || directory_.isEmpty()) return {};
  return QDir(directory_).filePath(item->text());
}

void FileList::Fill() {
  clear();
  if (directory_.isEmpty()) return;
  QDir dir(directory_);
  // A mask such as "*.txt;*.dbf" becomes two name filters; an empty mask gives no filters, so
  // every file is listed.
  dir.setNameFilters(mask_.split(QLatin1Char(';'), Qt::SkipEmptyParts));
  dir.setFilter(QDir::Files);
  dir.setSorting(QDir::Name | QDir::IgnoreCase);
  addItems(dir.entryList());
}

}  // namespace kelmo
