// The DBF engine's errors in the program's words (see dbf_error_text.h).
#include "dbf_error_text.h"

#include <cstring>

namespace kelmo::dbfsql {

std::string DbfErrorText(const dbf::EDbfError& error) {
  const int code = error.SystemError();
  if (code == 0) return error.what();
  // The system's own words for the cause, as the act file tells its own.
  const std::string cause = std::strerror(code);
  // By its text: a literal need not have one address in every unit.
  const auto is = [&error](const char* pattern) {
    return error.Pattern() != nullptr && std::strcmp(error.Pattern(), pattern) == 0;
  };
  if ((is(dbf::msg::kWrite) || is(dbf::msg::kFlush)) && !error.FileName().empty())
    return "Не удалось записать в файл " + error.FileName() + ": " + cause;
  if (is(dbf::msg::kNotRegular) && !error.FileName().empty())
    return NotRegularFileText(error.FileName());
  return std::string(error.what()) + ": " + cause;
}

std::string NotRegularFileText(const std::string& path) {
  return path + ": это не обычный файл";
}

std::string DbfErrorText(const std::exception& error) {
  if (const auto* engine = dynamic_cast<const dbf::EDbfError*>(&error))
    return DbfErrorText(*engine);
  return error.what();
}

}  // namespace kelmo::dbfsql
