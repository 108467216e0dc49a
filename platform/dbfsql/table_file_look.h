// What the SQL layer looks at of a table's file before each statement
// (dbf_sql_database.h): what lies under the table's name and, when it is a
// regular file whose state changed, its layout (the header lengths and the
// field descriptors), which says whether the virtual table must be remade.
//
// The folder is anyone's (an institution's medium, a copy the run made) and
// something else may be put under the name between the look and the read:
// the layout is read from the one descriptor that was opened without waiting
// and found to be a regular file, and the state kept is that descriptor's.
// A link is followed (a table may be a link to a regular file in its
// folder); a link that leads nowhere, or a loop of links, is no regular file.
//
// Cost: a stat per look; an open, an fstat and one read of at most 64 KB of
// header per layout read.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kelmo::dbfsql {

// Which file, in what state.
struct TableFileState {
  int64_t mtimeNs = 0;
  int64_t size = 0;
  uint64_t inode = 0;
  bool operator==(const TableFileState&) const = default;
};

enum class TableFileKind {
  Regular,
  // Anything else under the name: a FIFO, a device, a socket, a link that
  // leads nowhere or into a loop.
  NotRegular,
  // Nothing under the name (it went since the folder was listed).
  Gone,
};

struct TableFileLook {
  TableFileKind kind = TableFileKind::Gone;
  // Of a regular file.
  TableFileState state;
  // Of a regular file read by ReadTableLayout; empty when the file is too
  // short to hold a header, or could not be read (the engine, which opens
  // it next, tells why).
  std::string layout;
};

// What lies under the name now (one stat); no layout.
TableFileLook LookAtTableFile(const std::string& path);

// The file under the name opened once, without waiting, and judged by what
// was opened: a regular file's state and layout, read from that descriptor.
TableFileLook ReadTableLayout(const std::string& path);

// The test seam: called with a table file's path after the look found it
// changed and just before it is opened to read the layout (a test puts
// something else under the name then). Empty by default.
using TableOpenHook = std::function<void(const std::string& path)>;
void SetTableOpenHook(TableOpenHook hook);

}  // namespace kelmo::dbfsql
