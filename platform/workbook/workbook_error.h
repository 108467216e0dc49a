// The one error type of the workbook layer. Its text names the file (when a
// file is involved) and what is wrong with it, in the program's language.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace kelmo::workbook {

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // A save's failure: the text names the file written; `cause` says why on
  // its own, for a caller that saved under a scratch name to name its file.
  WorkbookError(const std::string& what, std::string cause)
      : std::runtime_error(what), cause_(std::move(cause)) {}
  // The cause alone; the whole text when none was given.
  std::string Cause() const { return cause_.empty() ? what() : cause_; }

 private:
  std::string cause_;
};

}  // namespace kelmo::workbook
