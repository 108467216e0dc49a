// The DBF engine's errors as the program tells them to the user. The engine
// keeps its own texts ("Error writing to %s"); a file call that failed for a
// cause of the system (a full disk) is told in the program's words, naming
// the file and the cause. Used by the desktop engine's tables, whose errors
// reach the user through SQLite's text, and by every caller of the engine
// that shows its error.
#pragma once

#include <exception>
#include <string>

#include "dbf/dbf_errors.h"

namespace kelmo::dbfsql {

// A failed write or flush: "Не удалось записать в файл <path>: <cause>";
// a file refused because something else than a regular file lies under its
// name (a FIFO, a device): "<path>: это не обычный файл"; any other failed
// file call: the engine's text and ": <cause>"; the engine's own errors:
// its text. UTF-8.
std::string DbfErrorText(const dbf::EDbfError& error);

// The same for any error: the DBF engine's as above, another's own text.
std::string DbfErrorText(const std::exception& error);

// What is told of a table's name under which no regular file lies (a FIFO,
// a device, a link that leads nowhere): "<path>: это не обычный файл".
std::string NotRegularFileText(const std::string& path);

}  // namespace kelmo::dbfsql
