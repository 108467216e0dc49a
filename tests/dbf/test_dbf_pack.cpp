// Pack, copy and the dataset's pack road, with a failing operating-system
// layer to show that a pack that cannot finish loses nothing.
#include <gtest/gtest.h>

#include <ctime>

#include "bytes/code_pages.h"
#include "dbf/dbf_dataset.h"
#include "dbf/dbf_errors.h"
#include "dbf/table_builder.h"
#include "dbf/table_handler.h"
#include "dbf_test_support.h"

using namespace kelmo::dbf;
using namespace kelmo::bytes;
using kelmo::dbf::testing::ReadAll;
using kelmo::dbf::testing::ScratchFolder;

namespace {

// Fails the n-th call of the chosen operation (counting from 1).
class FailingOs : public OsLayer {
 public:
  enum Op { kRename, kDelete, kWrite, kLock };
  FailingOs(Op op, int nth) : op_(op), nth_(nth) {}
  bool RenameFile(const std::string& a, const std::string& b) override {
    return Hit(kRename) ? false : OsLayer::RenameFile(a, b);
  }
  bool DeleteFile(const std::string& p) override {
    return Hit(kDelete) ? false : OsLayer::DeleteFile(p);
  }
  int64_t WriteAt(int h, int64_t o, const void* b, int64_t n) override {
    return Hit(kWrite) ? -1 : OsLayer::WriteAt(h, o, b, n);
  }
  bool LockFileRegion(int h, int64_t l, int64_t o) override {
    return Hit(kLock) ? false : OsLayer::LockFileRegion(h, l, o);
  }
  void WaitMilliseconds(int) override {}
  int calls = 0;

 private:
  bool Hit(Op op) {
    if (op != op_) return false;
    return ++calls == nth_ || (nth_ == 0);
  }
  Op op_;
  int nth_;
};

// A table of n records, with a memo each or without memo, the given records
// deleted.
void Build(const std::string& path, int n, const std::vector<int>& deleted, bool memo) {
  if (memo) {
    DFO_DBFoxBuild b(path);
    b.AddField("id", 'N', 4, 0);
    b.AddField("name", 'C', 300, 0);
    b.AddField("note", 'M', 10, 0);
    b.WriteFiles();
  } else {
    DFO_DBFBuild b(path);
    b.AddField("id", 'N', 6, 0);
    b.AddField("name", 'C', 94, 0);
    b.WriteFiles();
  }
  DFO_dBHandler t(path, false, true, "");
  for (int i = 1; i <= n; ++i) {
    t.BlankRecord();
    t.PutNumeric(1, i);
    t.PutFieldText(2, "N" + std::to_string(i));
    if (memo) t.PutFieldText(3, "memo of " + std::to_string(i));
    t.Append();
  }
  for (int r : deleted) {
    t.GoTo(r);
    t.DeleteRecord();
  }
}

void BuildWithMemo(const std::string& path, int n, const std::vector<int>& deleted) {
  Build(path, n, deleted, true);
}

// Without memo, records of 101 bytes; record `odd` (when not 0) carries a
// mark that is neither live nor deleted, as another writer may leave it.
void BuildPlain(const std::string& path, int n, const std::vector<int>& deleted, int odd = 0) {
  Build(path, n, deleted, false);
  if (odd > 0) {
    auto bytes = ReadAll(path);
    bytes[(bytes[8] | (bytes[9] << 8)) + static_cast<size_t>(odd - 1) * 101] = 'X';
    kelmo::dbf::testing::WriteAll(path, bytes);
  }
}

// Counts the write calls.
class CountingOs : public OsLayer {
 public:
  int64_t WriteAt(int h, int64_t o, const void* b, int64_t n) override {
    ++writes;
    return OsLayer::WriteAt(h, o, b, n);
  }
  int writes = 0;
};

// A table's bytes without the date and the change stamp of its header.
std::vector<unsigned char> WithoutStamps(std::vector<unsigned char> bytes) {
  for (size_t i : {1, 2, 3, 16, 17, 18, 19})
    if (i < bytes.size()) bytes[i] = 0;
  return bytes;
}

// The header's date of the last change is today's.
void ExpectDatedToday(const std::vector<unsigned char>& bytes) {
  const std::time_t now = std::time(nullptr);
  std::tm today{};
  localtime_r(&now, &today);
  EXPECT_EQ(bytes[1], today.tm_year % 100);
  EXPECT_EQ(bytes[2], today.tm_mon + 1);
  EXPECT_EQ(bytes[3], today.tm_mday);
}

std::vector<int> Ids(const std::string& path) {
  DFO_dBHandler t(path, true, false, "");
  std::vector<int> ids;
  for (t.GoTo(kMoveFirst); !t.Eof(); t.GoTo(kMoveNext)) {
    ids.push_back(static_cast<int>(t.GetNumeric(1)));
    if (t.FieldCount() >= 3) EXPECT_EQ(t.FieldText(3), "memo of " + std::to_string(ids.back()));
  }
  return ids;
}

}  // namespace

// Ten records with records 2, 4, 7 and 10 deleted leave six. The table file must then be the
// header, plus 6 × 315 bytes, plus the one end byte. That is the header length read from bytes 8–9
// plus 1,890 plus 1. The memo file must shrink, and no temporary file may remain in the folder.
TEST(DbfPack, DropsDeletedRecordsAndTheirMemos) {
  ScratchFolder dir;
  std::string path = dir / "t.dbf";
  BuildWithMemo(path, 10, {2, 4, 7, 10});
  auto memoBefore = ReadAll(dir / "t.fpt").size();
  {
    DFO_dBHandler t(path, false, true, "");
    t.Pack();
    EXPECT_EQ(t.RecordCount(), 6);
    // After Pack the handler stands on the first of the remaining records.
    EXPECT_EQ(t.CurrentRecord(), 1);
    EXPECT_EQ(t.FieldWidth(2), 300);
  }
  auto bytes = ReadAll(path);
  // Header byte 4 is the low byte of the record count, which is enough for six records.
  EXPECT_EQ(bytes[4], 6);
  ExpectDatedToday(bytes);
  EXPECT_EQ(bytes.size(),
            static_cast<size_t>(bytes[8] | (bytes[9] << 8)) + 6 * (1 + 4 + 300 + 10) + 1);
  EXPECT_EQ(bytes.back(), 0x1A);
  EXPECT_LT(ReadAll(dir / "t.fpt").size(), memoBefore);
  EXPECT_EQ(Ids(path), (std::vector<int>{1, 3, 5, 6, 8, 9}));
  EXPECT_EQ(dir.Files(), (std::vector<std::string>{"t.dbf", "t.fpt"}));
}

// Every third record is deleted, which removes 1,000 of the 3,000 and leaves 2,000. Record 5
// carries the 'X' mark, so the expected file is built with the same CurrentRecordDeleted test that
// decides what Pack keeps.
TEST(DbfPack, APlainTableIsWrittenARunOfRecordsAtATime) {
  // 3,000 records of 101 bytes: more than one run. The pack's file is the
  // one the records appended one at a time give, its header stamped once.
  ScratchFolder dir;
  const std::string path = dir / "t.dbf", expected = dir / "e.dbf";
  std::vector<int> deleted;
  for (int r = 3; r <= 3000; r += 3) deleted.push_back(r);
  BuildPlain(path, 3000, deleted, 5);
  {
    DFO_dBHandler source(path, false, true, "");
    // The expected file starts as an empty copy of the source's header and gets each kept record's
    // raw bytes appended in physical order.
    source.CreateEmptyCopy(expected);
    DFO_dBHandler e(expected, false, true, "");
    for (source.GoTo(kMoveFirst); !source.Eof(); source.GoTo(kMoveNext)) {
      if (source.CurrentRecordDeleted()) continue;
      std::copy_n(source.RecordBuffer(), source.RecordLength(), e.RecordBuffer());
      e.Append();
    }
  }
  // Only the packing handler is given the counting layer, so os.writes counts the pack's own
  // writes and not the building of either file.
  CountingOs os;
  {
    DFO_dBHandler t(path, false, true, "", os);
    t.Pack();
    EXPECT_EQ(t.RecordCount(), 2000);
  }
  // Both files carry stamps of different moments, so those bytes are zeroed before the comparison.
  EXPECT_EQ(WithoutStamps(ReadAll(path)), WithoutStamps(ReadAll(expected)));
  // The empty copy's header, two runs, the header once.
  EXPECT_LE(os.writes, 5);
  ExpectDatedToday(ReadAll(path));
}

// When every record is deleted, the packed file keeps only its header and the end byte, and the
// handler reports both Bof and Eof.
TEST(DbfPack, AllRecordsDeletedLeavesAnEmptyTable) {
  ScratchFolder dir;
  std::string path = dir / "t.dbf";
  BuildWithMemo(path, 3, {1, 2, 3});
  DFO_dBHandler t(path, false, true, "");
  t.Pack();
  EXPECT_EQ(t.RecordCount(), 0);
  EXPECT_TRUE(t.Eof());
  EXPECT_TRUE(t.Bof());
  auto bytes = ReadAll(path);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(bytes[8] | (bytes[9] << 8)) + 1);
}

// Another writer padded every record with two bytes after the last field.
TEST(DbfPack, PaddedRecordsKeepTheirLength) {
  // The table is built with no records, and then three 7-byte records are spliced in by hand.
  ScratchFolder dir;
  {
    DFO_DBFBuild b(dir / "p.dbf");
    b.AddField("id", 'N', 4, 0);
    b.WriteFiles();
  }
  auto bytes = ReadAll(dir / "p.dbf");
  // The end byte is taken off first so that the records go before it, and it is put back after
  // them.
  bytes.pop_back();  // the end mark
  // Header byte 10 is the low byte of the record length, which is raised from 5 to 7 here.
  bytes[10] = 7;     // 1 + 4 + 2 padding bytes
  // Each pattern turns into a deletion mark, the id right-aligned in four bytes and two padding
  // bytes. For example, " 1  ab" becomes " ", "   1" and "ab", and "*2  cd" becomes a deleted
  // record.
  for (const char* rec : {" 1  ab", "*2  cd", " 3  ef"}) {
    std::string r = std::string(rec).substr(0, 1) + "   " + std::string(rec).substr(1, 1) +
                    std::string(rec).substr(4, 2);
    bytes.insert(bytes.end(), r.begin(), r.end());
  }
  bytes.push_back(0x1A);
  kelmo::dbf::testing::WriteAll(dir / "p.dbf", bytes);
  DFO_dBHandler t(dir / "p.dbf", false, true, "");
  t.Pack();
  // Record 2 is the only one deleted, so records 1 and 3 remain. The padding "ef" must survive at
  // offset 5, which is 1 for the mark plus 4 for the id.
  ASSERT_EQ(t.RecordCount(), 2);
  EXPECT_EQ(t.RecordLength(), 7);
  t.GoTo(2);
  EXPECT_EQ(t.GetNumeric(1), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.RecordBuffer()) + 5, 2), "ef");
}

TEST(DbfPack, SharedTableIsRefusedAndUnchanged) {
  ScratchFolder dir;
  std::string path = dir / "t.dbf";
  BuildWithMemo(path, 3, {1});
  auto before = ReadAll(path);
  // This handler is opened shared, so Pack must throw before it writes anything. The file's bytes
  // are compared with the snapshot taken before.
  DFO_dBHandler t(path, true, true, "");
  try {
    t.Pack();
    // This line is reached only if Pack returns without throwing.
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_EQ(std::string(e.what()), "Pack requires full access to file " + t.FileName());
  }
  EXPECT_EQ(ReadAll(path), before);
}

// Every rename and every write of the pack made to fail in turn: the table
// and its memo are either the old pair or the new pair, never a mix, and
// nothing else is left in the folder.
TEST(DbfPack, AFailedStepLeavesTheOriginalTableAndMemo) {
  // A table with memo, copied a record at a time, and one without, copied
  // a run at a time.
  for (bool withMemo : {true, false}) {
    // There are 2 × 2 × 6 = 24 cases. When a pack makes fewer than nth calls of the chosen
    // operation, nothing fails and the else branch checks the finished pack.
    for (FailingOs::Op op : {FailingOs::kRename, FailingOs::kWrite}) {
      for (int nth = 1; nth <= 6; ++nth) {
        SCOPED_TRACE(std::to_string(withMemo) + " " + std::to_string(op) + " " +
                     std::to_string(nth));
        ScratchFolder dir;
        std::string path = dir / "t.dbf";
        if (withMemo)
          BuildWithMemo(path, 5, {2});
        else
          BuildPlain(path, 5, {2});
        // The file list and the bytes are snapshots taken before the pack, for the comparisons
        // after the handler is gone.
        const auto files = dir.Files();
        auto table = ReadAll(path);
        auto memo = ReadAll(dir / "t.fpt");
        // os is declared before the handler, so it outlives the handler that uses it.
        FailingOs os(op, nth);
        bool failed = false;
        {
          DFO_dBHandler t(path, false, true, "", os);
          try {
            t.Pack();
          } catch (const EDbfError&) {
            failed = true;
            // The handler is still usable on the original table.
            EXPECT_EQ(t.RecordCount(), 5);
          }
        }
        if (failed) {
          EXPECT_EQ(ReadAll(path), table);
          EXPECT_EQ(ReadAll(dir / "t.fpt"), memo);
        } else {
          // A pack that finished removed record 2 and kept the memos of the others, which Ids
          // checks.
          EXPECT_EQ(Ids(path), (std::vector<int>{1, 3, 4, 5}));
        }
        // The folder's names must match the snapshot whether the pack failed or finished.
        EXPECT_EQ(dir.Files(), files);
      }
    }
  }
}

// The copy is made with the password "pw". Its header byte 15 reads 1, opening it with an empty
// password throws EDbfEncryption, and "pw" opens it and reads the memos back.
TEST(DbfPack, CopyFileWithPasswordMakesAnEncryptedCopy) {
  ScratchFolder dir;
  std::string path = dir / "t.dbf";
  BuildWithMemo(path, 3, {});
  {
    DFO_dBHandler t(path, false, true, "");
    t.CopyFile(dir / "c.dbf", "pw");
  }
  EXPECT_EQ(ReadAll(dir / "c.dbf")[15], 1);
  EXPECT_THROW(DFO_dBHandler(dir / "c.dbf", false, true, ""), EDbfEncryption);
  DFO_dBHandler c(dir / "c.dbf", false, true, "pw");
  c.GoTo(3);
  EXPECT_EQ(c.FieldText(3), "memo of 3");
}

TEST(DbfPack, CopyFileGivesUpWhenTheWholeFileLockIsRefused) {
  ScratchFolder dir;
  std::string path = dir / "t.dbf";
  BuildWithMemo(path, 2, {});
  // With nth 0 every lock call fails. calls then counts the attempts, and CopyFile must throw
  // after exactly LockAttempts of them. WaitMilliseconds does nothing here, so the test does not
  // wait between attempts.
  FailingOs os(FailingOs::kLock, 0);
  DFO_dBHandler t(path, true, true, "", os);
  EXPECT_THROW(t.CopyFile(dir / "c.dbf", ""), EDbfError);
  EXPECT_EQ(os.calls, LockAttempts);
}

// Twelve records with the odd ones up to 9 deleted leave seven: 2, 4, 6, 8, 10, 11 and 12.
TEST(DbfDataSetRoad, PackThroughTheDataset) {
  ScratchFolder dir;
  BuildWithMemo(dir / "t.dbf", 12, {1, 3, 5, 7, 9});
  TDbfDataSet ds;
  // A trailing '/' is dropped from the stored name. Setting the same folder again must still leave
  // exactly one "folder=folder" entry in the alias list.
  ds.SetDatabaseName(dir.Path().string() + "/");
  EXPECT_EQ(ds.DatabaseName(), dir.Path().string());
  ds.SetDatabaseName(dir.Path().string());
  EXPECT_EQ(std::count(DbfAliasList().begin(), DbfAliasList().end(),
                       dir.Path().string() + "=" + dir.Path().string()),
            1);
  ds.SetTableName("T");
  ds.SetExclusive(true);
  ds.Open();
  // After Open, the name "T" is reported with the ".DBF" extension added.
  EXPECT_EQ(ds.TableName(), "T.DBF");
  std::vector<int> stages;
  // The lambda keeps a reference to stages, which lives through the Pack call. Only the first
  // argument, the stage, is recorded.
  ds.OnStatus = [&](int a, int, int) { stages.push_back(a); };
  ds.Pack();
  EXPECT_EQ(stages.front(), -1);
  EXPECT_EQ(ds.RecordCount(), 7);
  ds.Close();
  EXPECT_EQ(Ids(dir / "t.dbf"), (std::vector<int>{2, 4, 6, 8, 10, 11, 12}));
}

// With translation on, TranslateText turns Cp1251 text into Cp866 when the flag is true and back
// again when it is false. It returns the length of its input. After SetTranslateASCII(false), the
// text is copied unchanged.
TEST(DbfDataSetRoad, TranslateTextBetweenCodePages) {
  TDbfDataSet ds;
  const std::string ansi = EncodeFromUtf8("Ёлка", CodePage::Cp1251);
  std::string oem, back;
  EXPECT_EQ(ds.TranslateText(ansi, oem, true), ansi.size());
  EXPECT_EQ(oem, EncodeFromUtf8("Ёлка", CodePage::Cp866));
  ds.TranslateText(oem, back, false);
  EXPECT_EQ(back, ansi);
  ds.SetTranslateASCII(false);
  ds.TranslateText(ansi, back, true);
  EXPECT_EQ(back, ansi);
}

// Nine fields are built, but FieldDefs gives eight. The 'X' field gets no definition.
TEST(DbfDataSetFields, MappingAndValues) {
  ScratchFolder dir;
  {
    DFO_DBFBuild b(dir / "f.dbf");
    b.AddField("name", 'C', 300, 0);
    b.AddField("small", 'N', 4, 0);
    b.AddField("mid", 'N', 9, 0);
    b.AddField("big", 'N', 12, 0);
    b.AddField("sum", 'N', 10, 2);
    b.AddField("born", 'D', 8, 0);
    b.AddField("ok", 'L', 1, 0);
    b.AddField("note", 'M', 10, 0);
    b.AddField("odd", 'X', 3, 0);
    b.WriteFiles();
    DFO_dBHandler t(dir / "f.dbf", false, true, "");
    t.BlankRecord();
    t.PutFieldTextByName("name", "ABC");
    // 12.6 goes into an N(9,0) field, and GetFieldData later reads it as 13.
    t.PutNumericByName("mid", 12.6);
    t.PutFieldTextByName("born", "20120131");
    t.PutFieldTextByName("ok", "Y");
    t.Append();
    t.BlankRecord();
    // Zeros written raw into the date field read back as null. Blank text reads as null too, while
    // a blank numeric field does not.
    t.PutFieldRawByName("born", "00000000");
    t.PutFieldTextByName("note", "text");
    t.Append();
  }
  TDbfDataSet ds;
  ds.SetDatabaseName(dir.Path().string());
  ds.SetTableName("f");
  auto defs = ds.FieldDefs();  // closed: the table is opened for this only
  ASSERT_EQ(defs.size(), 8u);
  EXPECT_EQ(defs[0].size, 300);
  // N fields map by width: 4 to SmallInt, and 9 and 12 to Integer. N(10,2) maps to Float.
  const TDbfFieldType expected[] = {TDbfFieldType::kString,  TDbfFieldType::kSmallInt,
                                    TDbfFieldType::kInteger, TDbfFieldType::kInteger,
                                    TDbfFieldType::kFloat,   TDbfFieldType::kDate,
                                    TDbfFieldType::kBoolean, TDbfFieldType::kMemo};
  for (size_t i = 0; i < defs.size(); ++i) EXPECT_EQ(defs[i].type, expected[i]) << i;
  ds.SetLargeIntegerAs(TdfIntFields::asLargeInt);
  // Switching SetLargeIntegerAs turns the 12-wide field into LargeInt.
  EXPECT_EQ(ds.FieldDefs()[3].type, TDbfFieldType::kLargeInt);
  ds.Open();
  // GetFieldData finds fields whatever the case of the name, since both "NAME" and "name" are
  // used.
  EXPECT_EQ(ds.GetFieldData("NAME").text, "ABC");
  EXPECT_EQ(ds.GetFieldData("mid").integer, 13);
  EXPECT_EQ(ds.GetFieldData("born").day, 734533);  // 31.01.2012 counted from 1.1.0001
  EXPECT_TRUE(ds.GetFieldData("ok").boolean);
  EXPECT_TRUE(ds.GetFieldData("note").isNull);
  ds.Next();
  EXPECT_TRUE(ds.GetFieldData("name").isNull);
  EXPECT_TRUE(ds.GetFieldData("born").isNull);
  EXPECT_FALSE(ds.GetFieldData("note").isNull);
  EXPECT_FALSE(ds.GetFieldData("small").isNull);
  // An unknown field name throws EDbfError.
  EXPECT_THROW(ds.GetFieldData("nosuch"), EDbfError);
}

// Naming "Default Directory" adds nothing to the alias list. The table folder becomes the running
// program's folder, found through /proc/self/exe, with a trailing '/'.
TEST(DbfDataSetRoad, DefaultDirectoryIsTheProgramsFolder) {
  const size_t aliases = DbfAliasList().size();
  TDbfDataSet ds;
  ds.SetDatabaseName("Default Directory");
  EXPECT_EQ(DbfAliasList().size(), aliases);
  EXPECT_EQ(ds.TableFolder(),
            std::filesystem::read_symlink("/proc/self/exe").parent_path().string() + "/");
}

TEST(DbfDataSetRoad, OpenErrors) {
  ScratchFolder dir;
  TDbfDataSet ds;
  ds.SetDatabaseName(dir.Path().string());
  // Open with no table name set throws, and a missing file's message joins the folder and the name
  // with '/'.
  EXPECT_THROW(ds.Open(), EDbfError);  // table name missing
  ds.SetTableName("missing.dbf");
  try {
    ds.Open();
    FAIL();
  } catch (const EDbfError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot find file " + dir.Path().string() + "/missing.dbf");
  }
  EXPECT_FALSE(ds.Active());
  BuildWithMemo(dir / "t.dbf", 2, {1});
  // While this second handler holds the table open, an exclusive Open is refused and leaves the
  // dataset inactive. A shared Open succeeds, but Pack then throws.
  DFO_dBHandler other(dir / "t.dbf", true, false, "");
  ds.SetTableName("t.dbf");
  ds.SetExclusive(true);
  EXPECT_THROW(ds.Open(), EDbfError);
  EXPECT_FALSE(ds.Active());
  ds.SetExclusive(false);
  ds.Open();
  EXPECT_THROW(ds.Pack(), EDbfError);
}
