// Prints the zip library's speed next to Info-ZIP's in the same run: creating
// a ~200 MB package of XML files at level 9 (against `zip -9 -q`, three runs
// each), extracting it (against `unzip -o -q`, three runs each), extracting
// 70,000 small entries (against `unzip -q`, into fresh folders), and reading
// a directory of 100,000 entries. The two programs take turns at going
// first, and the disk is synced before each command, so that neither is
// timed while the other's writes are still going to the disk; minimum and
// median of the runs. Ratios are ours / Info-ZIP's: 1.0 or less means no
// slower. The small entries come twice: in an archive Info-ZIP made of a
// Unix folder (each entry with its Unix mode, which both programs apply) and
// in one our writer made as on FAT (no modes).
// Usage: zip_bench [megabytes (200) | small] [runs of the small entries (5)]
//   "small" measures the small entries alone.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "zip/zip_reader.h"
#include "zip/zip_writer.h"

namespace fs = std::filesystem;
using namespace kelmo::zip;

namespace {

// Times f once the disk holds everything written before it.
double Seconds(const std::function<void()>& f) {
  ::sync();
  auto t0 = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void System(const std::string& cmd) {
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "failed: %s\n", cmd.c_str());
    std::exit(1);
  }
}

std::string XmlFile(std::size_t bytes, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<ZL_LIST>\n";
  while (s.size() < bytes) {
    s += "  <ZAP><N_ZAP>" + std::to_string(gen() % 100000) +
         "</N_ZAP><PR_NOV>0</PR_NOV><PACIENT><ID_PAC>" + std::to_string(gen()) +
         "</ID_PAC><VPOLIS>3</VPOLIS><NPOLIS>" + std::to_string(gen() % 1000000000) +
         "</NPOLIS><SMO>" + std::to_string(46000 + gen() % 10) + "</SMO></PACIENT><SLUCH><IDCASE>" +
         std::to_string(gen() % 1000000) + "</IDCASE><DS1>I" + std::to_string(10 + gen() % 80) +
         "." + std::to_string(gen() % 10) + "</DS1><SUMV>" + std::to_string(gen() % 100000) +
         ".00</SUMV></SLUCH></ZAP>\n";
  }
  s.resize(bytes);
  return s;
}

// Runs `ours` and `peer` `runs` times each, taking turns at going first.
std::pair<std::vector<double>, std::vector<double>> Alternate(
    int runs, const std::function<void(int run)>& ours, const std::function<void(int run)>& peer) {
  std::vector<double> o, p;
  for (int run = 0; run < runs; ++run) {
    if (run % 2 == 0) {
      o.push_back(Seconds([&] { ours(run); }));
      p.push_back(Seconds([&] { peer(run); }));
    } else {
      p.push_back(Seconds([&] { peer(run); }));
      o.push_back(Seconds([&] { ours(run); }));
    }
  }
  return {o, p};
}

std::pair<double, double> MinMedian(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

void PrintPair(const char* what, const char* peer,
               const std::pair<std::vector<double>, std::vector<double>>& times) {
  const auto [ours_min, ours_med] = MinMedian(times.first);
  const auto [peer_min, peer_med] = MinMedian(times.second);
  std::printf(
      "%s: ours min %.2f s median %.2f s, %s min %.2f s median %.2f s, ratio min %.2f "
      "median %.2f\n",
      what, ours_min, ours_med, peer, peer_min, peer_med, ours_min / peer_min, ours_med / peer_med);
}

// 70,000 small entries (200-500 bytes, in 70 folders) extracted by both
// programs from the archive `small`, each run into a fresh folder.
void SmallEntries(const fs::path& root, const std::string& small, const char* made_by, int runs) {
  const auto folder = [&](const char* who, int run) {
    return (root / (std::string(who) + std::to_string(run))).string();
  };
  const auto times = Alternate(
      runs,
      [&](int run) {
        TQorUnZip u;
        u.SetZipName(small);
        u.SetDestDir(folder("s-ours", run));
        u.SetDoAll(true);
        u.SetRecreateDirs(true);
        u.SetOverwriteMode(TUZOverwriteMode::Always);
        u.Extract();
      },
      [&](int run) { System("unzip -q '" + small + "' -d '" + folder("s-info", run) + "'"); });
  const std::string what = std::string("extract 70,000 small entries, ") + made_by;
  PrintPair(what.c_str(), "unzip -q", times);
  for (int run = 0; run < runs; ++run) {
    fs::remove_all(folder("s-ours", run));
    fs::remove_all(folder("s-info", run));
  }
}

std::string SmallText(int i) {
  return XmlFile(200 + static_cast<std::size_t>(i % 7) * 50, static_cast<unsigned>(i));
}

std::string SmallName(int i) {
  return "d" + std::to_string(i % 70) + "/e" + std::to_string(i) + ".xml";
}

// The small entries as Info-ZIP packs a Unix folder of them (host Unix, each
// entry's mode stored) and as our writer packs them from memory (host FAT).
void SmallEntryRows(const fs::path& root, int runs) {
  const std::string unix_made = (root / "small-unix.zip").string();
  const std::string fat_made = (root / "small-fat.zip").string();
  {
    fs::create_directories(root / "small-src");
    for (int i = 0; i < 70000; ++i) {
      const fs::path file = root / "small-src" / SmallName(i);
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << SmallText(i);
    }
    System("cd '" + (root / "small-src").string() + "' && zip -q -r '" + unix_made + "' .");
    fs::remove_all(root / "small-src");
  }
  {
    TQorZip z;
    z.SetZipName(fat_made);
    z.SetPackLevel(6);
    for (int i = 0; i < 70000; ++i) {
      const std::string text = SmallText(i);
      z.AddFromMemory(SmallName(i), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    z.Compress();
  }
  SmallEntries(root, unix_made, "Unix-made archive", runs);
  SmallEntries(root, fat_made, "FAT-made archive", runs);
  fs::remove(unix_made);
  fs::remove(fat_made);
}

long PeakRssMb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  const bool small_only = argc > 1 && std::string(argv[1]) == "small";
  std::size_t megabytes = argc > 1 && !small_only ? std::strtoul(argv[1], nullptr, 10) : 200;
  const int small_runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  fs::path root = fs::temp_directory_path() / ("kelmo-zip-bench-" + std::to_string(getpid()));
  if (small_only) {
    fs::create_directories(root);
    SmallEntryRows(root, small_runs);
    fs::remove_all(root);
    return 0;
  }
  fs::create_directories(root / "src");
  const std::size_t file_size = 512 * 1024;
  std::size_t files = megabytes * 1024 * 1024 / file_size;
  for (std::size_t i = 0; i < files; ++i) {
    std::ofstream f(root / "src" / ("HM" + std::to_string(100000 + i) + ".XML"), std::ios::binary);
    f << XmlFile(file_size, static_cast<unsigned>(i));
  }
  std::printf("package: %zu XML files, %zu MB\n", files, files * file_size / (1024 * 1024));
  std::string src = (root / "src").string();

  // Creation at level 9, each run writing a new archive.
  const auto archive = [&](const char* who, int run) {
    return (root / (std::string(who) + std::to_string(run) + ".zip")).string();
  };
  const auto creation = Alternate(
      3,
      [&](int run) {
        TQorZip z;
        z.SetPackLevel(9);
        z.SetZipName(archive("ours", run));
        z.FilesList() = {src + "/*.*"};
        z.Compress();
      },
      [&](int run) {
        System("cd '" + src + "' && zip -9 -q -r '" + archive("info", run) + "' .");
      });
  PrintPair("create level 9", "zip -9 -q", creation);
  std::printf("  sizes: ours %ju bytes, zip %ju bytes\n",
              static_cast<std::uintmax_t>(fs::file_size(archive("ours", 0))),
              static_cast<std::uintmax_t>(fs::file_size(archive("info", 0))));
  const std::string info_zip = archive("info", 0);
  for (int run = 1; run < 3; ++run) {
    fs::remove(archive("ours", run));
    fs::remove(archive("info", run));
  }
  fs::remove_all(root / "src");

  // Extraction of the same (Info-ZIP's) archive, each run into a fresh folder.
  const auto folder = [&](const char* who, int run) {
    return (root / (std::string(who) + std::to_string(run))).string();
  };
  const auto extraction = Alternate(
      3,
      [&](int run) {
        TQorUnZip u;
        u.SetZipName(info_zip);
        u.SetDestDir(folder("x-ours", run));
        u.SetDoAll(true);
        u.SetOverwriteMode(TUZOverwriteMode::Always);
        u.Extract();
      },
      [&](int run) {
        fs::create_directories(folder("x-info", run));
        System("unzip -o -q '" + info_zip + "' -d '" + folder("x-info", run) + "'");
      });
  PrintPair("extract", "unzip -o -q", extraction);
  for (int run = 0; run < 3; ++run) {
    fs::remove_all(folder("x-ours", run));
    fs::remove_all(folder("x-info", run));
  }

  SmallEntryRows(root, small_runs);

  // A directory of 100,000 entries.
  std::string many = (root / "many.zip").string();
  {
    TQorZip z;
    z.SetZipName(many);
    z.SetPackLevel(0);
    for (int i = 0; i < 100000; ++i)
      z.AddFromMemory("folder" + std::to_string(i % 100) + "/entry" + std::to_string(i) + ".xml",
                      {'<', '/', '>'});
    z.Compress();
  }
  int count = 0;
  const auto directory = Alternate(
      5,
      [&](int) {
        TQorUnZip u;
        u.SetZipName(many);
        u.ReadDirectory();
        count = u.EntryCount();
      },
      [&](int) { System("unzip -l -qq '" + many + "' > /dev/null"); });
  std::printf("read directory of %d entries: ", count);
  PrintPair("", "unzip -l", directory);
  std::printf("peak memory of this process: %ld MB\n", PeakRssMb());
  fs::remove_all(root);
  return 0;
}
