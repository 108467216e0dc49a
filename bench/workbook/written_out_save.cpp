// Times the save of a large sheet whose rows were written out of memory, as
// the treated-patient register saves it: a workbook is read from a file (a
// register that the formation benchmark left, say), the rows of its active
// sheet from `first` to fourteen rows above its end written out a few
// hundred at a time (Worksheet::WriteOutRows; a register keeps its first
// block of rows 8-13 and its last rows in memory, so that the register's
// own sheet text comes out again), and the workbook saved `runs` times.
// Prints each save's time, their minimum and median, the peak resident
// memory, and whether every part of the last save's file is byte for byte
// that of the first save's. With a fourth argument the last save's file is
// kept under that name.
//
//   bench_workbook_save <file.xlsx> [runs (10)] [first written-out row (14)] [kept.xlsx]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "workbook/package_zip.h"
#include "workbook/workbook.h"

using namespace kelmo::workbook;
namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <file.xlsx> [runs] [first written-out row] [kept.xlsx]\n",
                 argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  const int first = argc > 3 ? std::max(1, std::atoi(argv[3])) : 14;
  auto book = Workbook::Open(argv[1]);
  Worksheet& sheet = book->ActiveSheet();
  const int last = sheet.LastRow() - 14;
  for (int row = first + 599; row < last; row += 600) sheet.WriteOutRows(first, row);
  sheet.WriteOutRows(first, last);
  const fs::path out =
      fs::temp_directory_path() / ("kelmo_save_bench_" + std::to_string(::getpid()) + ".xlsx");
  std::vector<double> seconds;
  PackageParts firstParts;
  bool same = true;
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    book->SaveAs(out.string());
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::printf("save %d: %.4f s\n", run + 1, seconds.back());
    if (run == 0) firstParts = ReadZipParts(out.string());
    if (run > 0 && run == runs - 1) same = ReadZipParts(out.string()) == firstParts;
  }
  size_t bytes = 0;
  for (const auto& [name, text] : firstParts) bytes += text.size();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::vector<double> sorted = seconds;
  std::sort(sorted.begin(), sorted.end());
  std::printf(
      "rows %d-%d written out; parts %.1f MB, file %.2f MB; save min %.4f s, median %.4f s; "
      "peak %.0f MB; the last save the same as the first: %s\n",
      first, last, bytes / 1048576.0, fs::file_size(out) / 1048576.0, sorted.front(),
      sorted[sorted.size() / 2], usage.ru_maxrss / 1024.0, same ? "yes" : "NO");
  if (argc > 4) fs::copy_file(out, argv[4], fs::copy_options::overwrite_existing);
  fs::remove(out);
  return same ? 0 : 1;
}
