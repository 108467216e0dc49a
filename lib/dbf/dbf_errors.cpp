// Engine errors: message formatting and raising.
#include "dbf_errors.h"

namespace kelmo::dbf {

// Each %s or %d takes the next argument in order, whatever its letter; a placeholder with no
// argument left vanishes, so "Record number %d is not in table %s" with {"7"} gives "Record number
// 7 is not in table ".
std::string FormatDbfMessage(const char* pattern, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (const char* p = pattern; *p; ++p) {
    if (*p == '%' && (p[1] == 's' || p[1] == 'd')) {
      if (next < args.size()) out += args[next++];
      // Skips the placeholder's letter; any other "%" is copied as it stands.
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

void RaiseDbf(const char* pattern, const std::vector<std::string>& args) {
  throw EDbfError(FormatDbfMessage(pattern, args));
}

void RaiseDbfSystem(const char* pattern, const std::vector<std::string>& args, int systemError) {
  throw EDbfError(FormatDbfMessage(pattern, args), systemError, pattern,
                  args.empty() ? std::string() : args.front());
}

void RaiseEncryption(const char* pattern, const std::vector<std::string>& args) {
  throw EDbfEncryption(FormatDbfMessage(pattern, args));
}

}  // namespace kelmo::dbf
