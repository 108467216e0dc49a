// What the SQL layer looks at of a table's file (see table_file_look.h).
#include "table_file_look.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "dbf/os_layer.h"

namespace kelmo::dbfsql {

namespace {

TableOpenHook& Hook() {
  static TableOpenHook hook;
  return hook;
}

TableFileState StateOf(const struct stat& st) {
  return {static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<int64_t>(st.st_size), static_cast<uint64_t>(st.st_ino)};
}

// A descriptor, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// The header lengths, the version's flags byte and the field descriptors of
// the table open on fd; empty when the file is too short to hold a header.
std::string LayoutOf(int fd) {
  dbf::OsLayer& os = dbf::DefaultOsLayer();
  unsigned char head[32] = {};
  if (os.ReadAt(fd, 0, head, sizeof head) < 12) return {};
  const int headerLength = head[8] | (head[9] << 8);
  std::string layout(reinterpret_cast<const char*>(head + 8), 4);
  layout += static_cast<char>(head[29]);
  std::string area(static_cast<size_t>(std::clamp(headerLength - 32, 0, 65536)), '\0');
  const int64_t got = os.ReadAt(fd, sizeof head, area.data(), static_cast<int64_t>(area.size()));
  area.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  return layout + area;
}

}  // namespace

TableFileLook LookAtTableFile(const std::string& path) {
  TableFileLook look;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    look.kind = S_ISREG(st.st_mode) ? TableFileKind::Regular : TableFileKind::NotRegular;
    if (look.kind == TableFileKind::Regular) look.state = StateOf(st);
    return look;
  }
  // The name is there but, followed, leads nowhere (a link to nothing, a
  // loop of links): no regular file, not a table that is missing.
  look.kind = ::lstat(path.c_str(), &st) == 0 ? TableFileKind::NotRegular : TableFileKind::Gone;
  return look;
}

TableFileLook ReadTableLayout(const std::string& path) {
  if (Hook()) Hook()(path);
  struct stat st {};
  const Descriptor fd(dbf::OpenRegularFile(path, false, &st));
  if (fd.Get() < 0) {
    const int code = errno;
    // A FIFO or a device put under the name since the look, or a special
    // file whose device is gone.
    if (code == dbf::kNotRegularFile || code == EISDIR || code == ENXIO || code == ENODEV) {
      TableFileLook look;
      look.kind = TableFileKind::NotRegular;
      return look;
    }
    // Gone, a link to nothing, or a file that cannot be read: as a look
    // sees it now, without a layout.
    return LookAtTableFile(path);
  }
  TableFileLook look;
  look.kind = TableFileKind::Regular;
  look.state = StateOf(st);
  look.layout = LayoutOf(fd.Get());
  return look;
}

void SetTableOpenHook(TableOpenHook hook) {
  Hook() = std::move(hook);
}

}  // namespace kelmo::dbfsql
