// The ICU the embedded engine loads: the program's dlopen answers the
// engine's lookups of ICU versions the process does not hold without
// searching the library cache for them.
#include "engine_icu.h"

#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <cstring>
#include <string>
#include <string_view>

namespace kelmo {
namespace {

// The names the engine asks ICU's two libraries by, before the version.
constexpr std::string_view kIcuCommon = "libicuuc.so.";
constexpr std::string_view kIcuNames[] = {kIcuCommon, "libicui18n.so."};

std::atomic<bool> answering{false};

// The version of the ICU the process holds, read once (the libraries the
// program is linked with stay loaded until it ends).
const std::string& HeldVersion() {
  static const std::string version = [] {
    std::string found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
          const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
          const std::string_view name = path.substr(path.rfind('/') + 1);
          if (!name.starts_with(kIcuCommon)) return 0;
          const std::string_view rest = name.substr(kIcuCommon.size());
          *static_cast<std::string*>(data) = std::string(rest.substr(0, rest.find('.')));
          return 1;
        },
        &found);
    return found;
  }();
  return version;
}

// A bare name of an ICU library of another version than the held one.
bool OtherIcu(const char* file) {
  if (!answering.load(std::memory_order_relaxed) || file == nullptr ||
      std::strchr(file, '/') != nullptr)
    return false;
  const std::string_view name = file;
  for (const std::string_view prefix : kIcuNames) {
    if (!name.starts_with(prefix)) continue;
    const std::string& held = HeldVersion();
    return !held.empty() && name.substr(prefix.size()) != held;
  }
  return false;
}

}  // namespace

QString HeldIcuVersion() {
  return QString::fromStdString(HeldVersion());
}

void AnswerEngineIcuLookupsWithHeldIcu() {
  HeldVersion();
  answering.store(true, std::memory_order_relaxed);
}

}  // namespace kelmo

// Every dlopen of the process comes here first (the program exports it, see
// CMakeLists.txt); all but the engine's lookups of another ICU go on to the
// loader's.
extern "C" void* dlopen(const char* file, int mode) {
  using Open = void* (*)(const char*, int);
  static const auto loaderOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "dlopen"));
  if (kelmo::OtherIcu(file)) {
    // A name with a folder is not looked up in the cache: the loader tries
    // this one path, which cannot exist, and fails at once with the message
    // (dlerror) of any library that is not there.
    const std::string missing = std::string("/dev/null/") + file;
    return loaderOpen(missing.c_str(), mode);
  }
  return loaderOpen(file, mode);
}
