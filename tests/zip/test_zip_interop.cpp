// Archives written here pass the peers' tests (unzip -t, 7z t, python's
// zipfile) with the same names and contents, and archives written by the
// peers extract here byte-identically to what unzip extracts.
#include <gtest/gtest.h>

#include "zip/file_helpers.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"
#include "zip_test_support.h"

namespace kelmo::zip {
namespace {

using test::Quote;
using test::ReadFile;
using test::Shell;
namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Four sources under src/ in a fresh temporary directory: a 200000-byte XML-like text, an empty
// file, 70000 random bytes and a short line. files[i] and contents[i] pair by index, and every
// byte comparison below relies on that pairing.
struct Fixture {
  TempDir dir;
  std::vector<std::string> files;
  std::vector<std::string> contents;
  Fixture() {
    contents = {test::XmlLike(200000, 1), "", test::RandomBytes(70000, 2), "short text\n"};
    // The names and the contents are matched by position, so both lists must keep the same length
    // and order.
    std::vector<std::string> names = {"H0001.XML", "empty.txt", "random.bin", "L0001.XML"};
    for (std::size_t i = 0; i < names.size(); ++i) {
      files.push_back(dir / ("src/" + names[i]));
      WriteFile(files.back(), contents[i]);
    }
  }
};

// Runs all three peers' integrity tests (unzip -t, 7z t, python's testzip), each of which must
// exit with 0, and shows the peer's output on failure. An empty password adds no password option
// to any of them.
void ExpectPeersAccept(const std::string& zip, const std::string& password = "") {
  std::string out;
  std::string pw = password.empty() ? "" : " -P " + Quote(password);
  EXPECT_EQ(Shell("unzip -t" + pw + " " + Quote(zip), &out), 0) << out;
  std::string pw7 = password.empty() ? "" : " -p" + Quote(password);
  EXPECT_EQ(Shell("7z t" + pw7 + " " + Quote(zip), &out), 0) << out;
  std::string py = "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); ";
  // The password is always passed as argv[2], quoted even when empty, but python reads it only
  // when one was given.
  if (!password.empty()) py += "z.setpassword(sys.argv[2].encode()); ";
  // testzip returns the name of the first member that fails its check, or None; any name makes the
  // script exit with 1.
  py += "bad=z.testzip(); sys.exit(1 if bad else 0)";
  EXPECT_EQ(
      Shell("/usr/bin/python3 -c " + Quote(py) + " " + Quote(zip) + " " + Quote(password), &out), 0)
      << out;
}

class WriterLevels : public ::testing::TestWithParam<int> {};

TEST_P(WriterLevels, PeersAcceptAndExtractSameBytes) {
  Fixture f;
  std::string zip = f.dir / "out.zip";
  TQorZip z;
  z.SetPackLevel(GetParam());
  z.SetZipName(zip);
  z.FilesList() = f.files;
  // Compress returns the number of entries written, here all four sources, and the test then
  // expects the file list to have been emptied.
  EXPECT_EQ(z.Compress(), 4);
  EXPECT_TRUE(z.FilesList().empty());
  ExpectPeersAccept(zip);
  std::string out;
  // unzip extracts into peer/ so that each file can be compared byte for byte with the source that
  // has the same index.
  ASSERT_EQ(Shell("unzip -o -q " + Quote(zip) + " -d " + Quote(f.dir / "peer"), &out), 0) << out;
  for (std::size_t i = 0; i < f.files.size(); ++i)
    EXPECT_EQ(ReadFile(f.dir / ("peer/" + fs::path(f.files[i]).filename().string())),
              f.contents[i]);
  TQorUnZip u;
  u.SetZipName(zip);
  u.ReadDirectory();
  ASSERT_EQ(u.EntryCount(), 4);
  for (int i = 0; i < 4; ++i) {
    const TZipHeaderInfo& e = u.Entry(i);
    // Level 0 is expected to store entries (method 0); every other level is expected to deflate
    // them (method 8).
    EXPECT_EQ(e.compression_method, GetParam() == 0 ? 0 : 8);
    // Levels 8 and 9 set the maximum bit and levels 0 to 2 set the fast bit, so levels 3 to 7 set
    // neither; level 0 also expects the fast bit, because 0 <= 2.
    EXPECT_EQ((e.flags & kFlagMaximum) != 0, GetParam() >= 8);
    EXPECT_EQ((e.flags & kFlagFast) != 0, GetParam() <= 2);
    EXPECT_EQ(e.version_needed, 20);
  }
  // The same dates: the sources' modification times (to the two seconds of
  // the format) in python's reading and on the files unzip wrote.
  std::string py =
      "import zipfile,sys\nfor i in zipfile.ZipFile(sys.argv[1]).infolist(): "
      "print(i.filename, '%04d%02d%02d%02d%02d%02d' % i.date_time)";
  // Prints one line per entry: the name, then its date_time tuple as 14 digits, e.g. "random.bin
  // 20240315103014".
  ASSERT_EQ(Shell("/usr/bin/python3 -c " + Quote(py) + " " + Quote(zip), &out), 0) << out;
  for (const std::string& file : f.files) {
    std::time_t t = FileDateTimeOf(file);
    std::tm tm{};
    // The writer is expected to use local time, so the stamp is built from localtime_r rather than
    // UTC.
    localtime_r(&t, &tm);
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d%02d%02d%02d", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec / 2 * 2);
    std::string name = fs::path(file).filename().string();
    EXPECT_NE(out.find(name + " " + stamp), std::string::npos) << out;
    auto peer = fs::last_write_time(f.dir / ("peer/" + name));
    auto source = fs::last_write_time(file);
    // unzip sets each file's time from the two-second DOS stamp, so it may be up to 2 s off the
    // source's time.
    EXPECT_LE(std::chrono::abs(peer - source), std::chrono::seconds(2)) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(AllLevels, WriterLevels, ::testing::Range(0, 10));

TEST(ZipInterop, EncryptedArchivePassesPeersWithPassword) {
  Fixture f;
  std::string zip = f.dir / "enc.zip";
  TQorZip z;
  z.SetPassword("s3cret");
  z.SetZipName(zip);
  z.FilesList() = f.files;
  ASSERT_EQ(z.Compress(), 4);
  ExpectPeersAccept(zip, "s3cret");
  TQorUnZip u;
  u.SetZipName(zip);
  u.ReadDirectory();
  for (int i = 0; i < u.EntryCount(); ++i) {
    // Every entry is expected to be flagged encrypted, the empty one included.
    EXPECT_TRUE(u.Entry(i).IsEncrypted());
    // Each non-empty entry carries at least the 12-byte header of traditional zip encryption ahead
    // of its data; empty entries are left out of this size check.
    if (!u.Entry(i).file_name.empty() && u.Entry(i).GetUncompressedSize() > 0)
      EXPECT_GE(u.Entry(i).GetCompressedSize(), 12u);
  }
}

// Inputs of more than a megabyte are deflated in chunks on several cores:
// the peers read them as one stream, at the fast level and at the default
// one encrypted, whether the input ends within a chunk or on its boundary, and
// whatever it holds (text, random bytes).
TEST(ZipInterop, LargeInputsDeflatedInChunksPassThePeers) {
  struct Case {
    int level;
    std::string password;
  };
  for (const Case& c : {Case{1, ""}, Case{6, "s3cret"}}) {
    TempDir dir;
    // 2500000 bytes ends inside a chunk, 2 << 20 (2097152 bytes) ends on a boundary, and 1200000
    // random bytes barely deflate.
    const std::vector<std::string> contents = {test::XmlLike(2500000, 3), test::XmlLike(2 << 20, 4),
                                               test::RandomBytes(1200000, 5)};
    std::vector<std::string> files;
    for (std::size_t i = 0; i < contents.size(); ++i) {
      files.push_back(dir / ("src/big" + std::to_string(i) + ".xml"));
      WriteFile(files.back(), contents[i]);
    }
    const std::string zip = dir / "big.zip";
    TQorZip z;
    z.SetPackLevel(c.level);
    if (!c.password.empty()) z.SetPassword(c.password);
    z.SetZipName(zip);
    z.FilesList() = files;
    ASSERT_EQ(z.Compress(), 3) << c.level;
    ExpectPeersAccept(zip, c.password);
    std::string out;
    // unzip needs the same password for extraction as ExpectPeersAccept gave it for testing.
    const std::string pw = c.password.empty() ? "" : " -P " + Quote(c.password);
    ASSERT_EQ(Shell("unzip -o -q" + pw + " " + Quote(zip) + " -d " + Quote(dir / "peer"), &out), 0)
        << out;
    for (std::size_t i = 0; i < files.size(); ++i)
      EXPECT_EQ(ReadFile(dir / ("peer/big" + std::to_string(i) + ".xml")), contents[i])
          << c.level << " " << i;
  }
}

// Archives made by the peers, extracted here and by unzip, compare equal.
void ExpectSameAsUnzip(const std::string& zip, const std::string& root,
                       const std::string& pw = "") {
  std::string out;
  std::string pwopt = pw.empty() ? "" : " -P " + Quote(pw);
  fs::create_directories(root);
  // unzip's extraction into peer/ is the reference; ours goes to ours/ beside it under the same
  // root.
  ASSERT_EQ(Shell("unzip -o -q" + pwopt + " " + Quote(zip) + " -d " + Quote(root + "/peer"), &out),
            0)
      << out;
  TQorUnZip u;
  u.SetZipName(zip);
  u.SetPassword(pw);
  u.SetDestDir(root + "/ours");
  // Directories are recreated, every entry is extracted and existing files are overwritten, so our
  // tree takes the same shape as unzip's.
  u.SetRecreateDirs(true);
  u.SetDoAll(true);
  u.SetOverwriteMode(TUZOverwriteMode::Always);
  u.Extract();
  // diff -r exits with 0 only when both trees hold the same names with the same contents.
  ASSERT_EQ(Shell("diff -r " + Quote(root + "/peer") + " " + Quote(root + "/ours"), &out), 0)
      << out;
}

TEST(ZipInterop, PeerArchivesExtractLikeUnzip) {
  Fixture f;
  std::string src = f.dir.str() + "/src";
  WriteFile(src + "/sub/deep/file.xml", test::XmlLike(5000, 9));
  WriteFile(src + "/Реестр_Ёж.xml", "cyrillic name");
  struct Case {
    const char* name;
    std::string cmd;
    std::string password;
  } cases[] = {
      {"zip plain", "cd " + Quote(src) + " && zip -q -r ../a.zip .", ""},
      {"zip zip64", "cd " + Quote(src) + " && zip -q -fz -r ../b.zip .", ""},
      {"zip encrypted", "cd " + Quote(src) + " && zip -q -P pw -r ../c.zip .", "pw"},
      {"zip stored, UTF-8 flag", "cd " + Quote(src) + " && zip -q -0 -UN=UTF8 -r ../d.zip .", ""},
      {"7z", "cd " + Quote(src) + " && 7z a -tzip -bd ../e.zip . >/dev/null", ""},
      {"7z encrypted", "cd " + Quote(src) + " && 7z a -tzip -bd -ppw ../f.zip . >/dev/null", "pw"},
      {"python",
       "cd " + Quote(src) +
           " && /usr/bin/python3 -c \"import zipfile,os\nz=zipfile.ZipFile('../g.zip','w',"
           "zipfile.ZIP_DEFLATED)\nfor r,d,fs in os.walk('.'):\n  for n in fs: "
           "z.write(os.path.join(r,n))\nz.close()\"",
       ""},
      {"zip streamed", "cd " + Quote(src) + " && zip -q -r - . > ../h.zip", ""},
      {"zip streamed encrypted", "cd " + Quote(src) + " && zip -q -P pw -r - . > ../i.zip", "pw"},
  };
  // k maps each case to its archive's letter, a.zip through i.zip, so the cases must stay in the
  // order of the letters in their commands.
  int k = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    ASSERT_EQ(Shell(c.cmd, &out), 0) << out;
    std::string zip = f.dir.str() + "/" + std::string(1, static_cast<char>('a' + k)) + ".zip";
    // Each case extracts under its own root x<k>, so no earlier case's files can mask a missing
    // one.
    ExpectSameAsUnzip(zip, f.dir / ("x" + std::to_string(k)), c.password);
    ++k;
  }
}

// A streamed archive (sizes in data descriptors) whose directory is lost is
// rebuilt from its local headers and descriptors.
TEST(ZipInterop, StreamedArchiveRebuiltFromLocalHeaders) {
  Fixture f;
  WriteFile(f.dir / "src/Счёт.xml", "utf-8 name");
  std::string out;
  // Writing to stdout makes zip stream the archive, putting sizes in data descriptors after each
  // entry's data.
  ASSERT_EQ(Shell("cd " + Quote(f.dir / "src") + " && zip -q -r - . > ../s.zip", &out), 0) << out;
  std::string data = ReadFile(f.dir / "s.zip");
  // The first central directory header starts the directory; cutting there keeps only the local
  // headers, data and descriptors.
  std::size_t central = data.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  WriteFile(f.dir / "cut.zip", data.substr(0, central));
  TQorUnZip u;
  u.SetZipName(f.dir / "cut.zip");
  u.SetIncompleteZipMode(TIncompleteZipMode::izAssumeBad);
  u.SetDestDir(f.dir / "o");
  u.SetDoAll(true);
  // Five entries are expected: the four fixture files plus Счёт.xml.
  EXPECT_EQ(u.Extract(), 5);
  EXPECT_EQ(ReadFile(f.dir / "o/Счёт.xml"), "utf-8 name");
  for (std::size_t i = 0; i < f.files.size(); ++i)
    EXPECT_EQ(ReadFile(f.dir / ("o/" + fs::path(f.files[i]).filename().string())), f.contents[i]);
}

}  // namespace
}  // namespace kelmo::zip

namespace kelmo::zip {
namespace {

TEST(ZipInterop, RetainedAttributes) {
  TempDir dir;
  WriteFile(dir / "src/run.sh", "#!/bin/sh\n");
  WriteFile(dir / "src/ro.txt", "read only");
  fs::permissions(dir / "src/run.sh", fs::perms(0750), fs::perm_options::replace);
  fs::permissions(dir / "src/ro.txt", fs::perms(0444), fs::perm_options::replace);
  std::string out;
  ASSERT_EQ(Shell("cd " + Quote(dir / "src") + " && zip -q ../unix.zip run.sh", &out), 0) << out;
  TQorZip z;
  z.SetZipName(dir / "ours.zip");
  z.FilesList() = {dir / "src/ro.txt"};
  ASSERT_EQ(z.Compress(), 1);
  // Both archives extract into the same o/ directory with attributes retained, and each holds one
  // entry.
  for (const char* zip : {"unix.zip", "ours.zip"}) {
    TQorUnZip u;
    u.SetZipName(dir / zip);
    u.SetDestDir(dir / "o");
    u.SetDoAll(true);
    u.SetRetainAttributes(true);
    EXPECT_EQ(u.Extract(), 1);
  }
  // The whole permission set of run.sh must come back as 0750.
  EXPECT_EQ(fs::status(dir / "o/run.sh").permissions() & fs::perms::all, fs::perms(0750));
  // For ro.txt only the missing owner write bit is checked.
  EXPECT_EQ(fs::status(dir / "o/ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
}

}  // namespace
}  // namespace kelmo::zip
