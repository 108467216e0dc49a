// A temporary file of records that a sheet writes its finished rows to: each
// record is appended once and read back, any number of times, from where the
// one before it ends. Records are gathered and read a megabyte at a time, so
// that a register of 100,000 cases costs a few hundred writes and reads, not
// one per row. The file has no name (it goes when closed, also when the
// program stops) and lives as long as the object.
//
// Errors: WorkbookError "Не удалось записать строки листа во временный файл"
// when the file cannot be made or written, "... прочитать ..." when a record
// does not read back whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace kelmo::workbook {

class SpoolFile {
 public:
  SpoolFile();
  // Appends a record; its bytes come back whole from ReadAt.
  void Append(std::string_view record);
  // Reads the record at `offset` (0: the first) into `record` and returns the
  // offset of the next one.
  std::int64_t ReadAt(std::int64_t offset, std::string& record);
  // Reads whole records from `offset` on into `block` as they lie in the
  // file: one, and then more while the block stays within `bytes`; `count`
  // is set to the records read. Returns the offset after them.
  std::int64_t ReadBlock(std::int64_t offset, size_t bytes, std::string& block, size_t& count);
  // Takes the record at `at` of a block that ReadBlock read and moves `at`
  // past it; false at the block's end. Reads only the block, so that blocks
  // can be read on several threads at once.
  static bool NextInBlock(std::string_view block, size_t& at, std::string_view& record);

 private:
  // The bytes of the record at `offset`, in the file's read buffer or among
  // the pending ones, valid until the next read.
  std::string_view RecordAt(std::int64_t offset);
  void Flush();
  // Makes the bytes [offset, offset + count) of the file lie in read_.
  void Load(std::int64_t offset, std::int64_t count);

  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::int64_t written_ = 0;  // bytes in the file
  std::string pending_;       // the records after them, not yet written
  std::string read_;          // bytes of the file from readAt_
  std::int64_t readAt_ = 0;
};

}  // namespace kelmo::workbook
