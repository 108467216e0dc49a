// Buffered streams, the directory walk, DOS dates and the file helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>
#include <string>

#include "zip/buffered_stream.h"
#include "zip/dir_search.h"
#include "zip/file_helpers.h"
#include "zip_test_support.h"

namespace kelmo::zip {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteFile;

// Byte i holds i modulo 256, so for short buffers a value read also tells where in the stream it
// came from.
std::vector<std::uint8_t> Bytes(int n) {
  std::vector<std::uint8_t> v(n);
  for (int i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i);
  return v;
}

TEST(ZipStreams, ReadingThroughASmallBuffer) {
  TMemoryStream under(Bytes(20));
  TS_BufferStream s(under, 4);
  int fills = 0;
  s.OnAfterFill = [&] { ++fills; };
  std::uint8_t buf[10];
  EXPECT_EQ(s.Read(buf, 10), 10);
  // Ten bytes through a four-byte buffer need three fills: 4 + 4 + 2.
  EXPECT_EQ(fills, 3);
  EXPECT_EQ(s.Position(), 10);
  EXPECT_EQ(buf[9], 9);
}

TEST(ZipStreams, MixingReadsAndWrites) {
  {
    TMemoryStream under(Bytes(20));
    TS_BufferStream s(under, 4);
    std::uint8_t w[5] = {100, 101, 102, 103, 104};
    // The write overwrites bytes 0 to 4 and moves the position, so the following read returns the
    // bytes at 5 and 6.
    s.Write(w, 5);
    std::uint8_t r[2];
    s.Read(r, 2);
    EXPECT_EQ(r[0], 5);
    EXPECT_EQ(r[1], 6);
  }
  TMemoryStream under(Bytes(20));
  {
    TS_BufferStream s(under, 4);
    std::uint8_t r[3];
    s.Read(r, 3);
    std::uint8_t w[2] = {200, 201};
    // After three bytes are read (the buffer has filled four), the write lands at position 3, not
    // 4.
    s.Write(w, 2);
  }
  // The check comes after the buffer stream is destroyed, so its destructor must have flushed the
  // write; byte 5 stays untouched.
  EXPECT_EQ(under.Data()[3], 200);
  EXPECT_EQ(under.Data()[4], 201);
  EXPECT_EQ(under.Data()[5], 5);
}

TEST(ZipStreams, SeekOriginsAndPutBack) {
  TMemoryStream under(Bytes(20));
  TS_BufferStream s(under, 4);
  // On 20 bytes, -5 from the end gives 15, and +5 from the end also gives 15, so the offset is
  // counted back from the end whatever its sign.
  EXPECT_EQ(s.Seek(-5, soEnd), 15);
  EXPECT_EQ(s.Seek(5, soEnd), 15);
  try {
    s.Seek(0, 3);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(std::string(e.what()), "\x18Invalid seek origin (3)");
  }
  s.Seek(0, soBeginning);
  // Right after a fill nothing has been read yet, so there is no room to put a byte back and
  // PutBack throws.
  EXPECT_TRUE(s.FillBuffer());
  try {
    s.PutBack('x');
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_EQ(std::string(e.what()), "\x10Putback overflow");
  }
  std::uint8_t b;
  s.Read(&b, 1);
  // After one byte is read, the put-back byte takes its place and is the next byte read.
  s.PutBack('x');
  s.Read(&b, 1);
  EXPECT_EQ(b, 'x');
}

TEST(ZipStreams, FileStreamSizeAndMissingFile) {
  TempDir dir;
  {
    TLFNFileStream f(dir / "f.bin", fmCreate, true, 8);
    auto v = Bytes(30);
    f.WriteBuffer(v.data(), 30);
    EXPECT_EQ(f.Size(), 30);
    f.SetSize(10);
    EXPECT_EQ(f.Size(), 10);
  }
  EXPECT_EQ(fs::file_size(dir / "f.bin"), 10u);
  EXPECT_THROW(TLFNFileStream(dir / "missing", fmOpenRead, false, 8), EStreamError);
}

TEST(ZipStreams, DosDateTime) {
  // Bits from high to low: years since 1980, month, day, hour, minute, seconds halved; this value
  // is 2024-03-15 10:30:14.
  std::uint32_t valid = (44u << 25) | (3u << 21) | (15u << 16) | (10u << 11) | (30u << 5) | 7u;
  EXPECT_EQ(ValidDosDateTime(valid), valid);
  std::uint32_t zero_month_day = (44u << 25) | (10u << 11);
  // A month and day of zero become 1, and the other fields are kept.
  EXPECT_EQ(ValidDosDateTime(zero_month_day), (44u << 25) | (1u << 21) | (1u << 16) | (10u << 11));
  std::uint32_t all = ValidDosDateTime(0xFFFFFFFF);
  // All bits set clamp to 2099-12-31 23:59:58: the year field's 2107 falls to 2099, month 15 to
  // 12, hour 31 to 23, minute 63 to 59, and 62 seconds to 58.
  EXPECT_EQ(all >> 25, 2099u - 1980u);
  EXPECT_EQ((all >> 21) & 0x0F, 12u);
  EXPECT_EQ((all >> 16) & 0x1F, 31u);
  EXPECT_EQ((all >> 11) & 0x1F, 23u);
  EXPECT_EQ((all >> 5) & 0x3F, 59u);
  EXPECT_EQ((all & 0x1F) * 2, 58u);
  std::time_t t = 0;
  EXPECT_FALSE(DosDateTimeToTime((44u << 25) | (4u << 21) | (31u << 16), t));  // 31 April
  ASSERT_TRUE(DosDateTimeToTime(valid, t));
  EXPECT_EQ(TimeToDosDateTime(t), valid);
  // Adding one second gives 15 s, which the two-second field stores as 14.
  EXPECT_EQ(TimeToDosDateTime(t + 1), valid);  // odd seconds round down
  // A missing file's date is 31.12.2099 23:59:58.
  EXPECT_EQ(FileDosDateTimeOf("/no/such/file"), all);
}

// An extraction converts its entries' dates with the zone read once; every
// value comes out as mktime gives it, the hours a change of the offset skips
// or doubles included, in zones east and west, with half-hour and midnight
// changes, and in the southern hemisphere.
TEST(ZipStreams, DatesWithTheZoneReadOnceAreThoseOfMktime) {
  // POSIX TZ rules: UTC, central Europe, US eastern, a half-hour offset with southern summers,
  // changes at midnight, and a fixed +14 with no summer time.
  const char* const zones[] = {
      "UTC0",
      "CET-1CEST,M3.5.0,M10.5.0/3",
      "EST5EDT,M3.2.0,M11.1.0",
      "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",
      "<-03>3<-02>,M10.3.0/0,M2.3.0/0",
      "<+14>-14",
  };
  const char* const saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ::setenv("TZ", zone, 1);
    // Built after setenv, the converter reads the zone being tested, once, and keeps it for every
    // conversion below.
    const DosTimeConverter clock;
    int differences = 0;
    // Every day of a leap year and of the DOS years' first and last, each
    // half hour, at a second that moves through the minute.
    for (const unsigned year : {1980u, 2024u, 2107u})
      for (unsigned month = 1; month <= 12; ++month)
        for (unsigned day = 1; day <= 31; ++day)
          for (unsigned half_hour = 0; half_hour < 48; ++half_hour) {
            // The loop days run to 31 in every month, so dates such as 31 April are included, and
            // both functions must agree that these dates do not exist. Example: day 31 and
            // half_hour 47 give 23:31:34.
            const std::uint32_t dos = ((year - 1980) << 25) | (month << 21) | (day << 16) |
                                      ((half_hour / 2) << 11) |
                                      ((half_hour % 2 * 30 + day % 30) << 5) | (half_hour % 30);
            std::time_t expected = -1, got = -1;
            const bool exists = DosDateTimeToTime(dos, expected);
            const bool converted = clock.ToTime(dos, got);
            if (exists != converted || (exists && expected != got)) {
              // Only the first five differences are printed, to keep the output short; all of them
              // are counted.
              if (++differences <= 5)
                ADD_FAILURE() << std::hex << "dos " << dos << std::dec << ": mktime " << exists
                              << " " << expected << ", once " << converted << " " << got;
            }
          }
    EXPECT_EQ(differences, 0);
  }
  if (saved)
    ::setenv("TZ", before.c_str(), 1);
  else
    ::unsetenv("TZ");
  tzset();
}

TEST(ZipStreams, PercentAndTextHelpers) {
  EXPECT_EQ(PercentOf(1, 3), 33);
  EXPECT_EQ(PercentOf(2, 3), 67);
  EXPECT_EQ(PercentOf(5, 2), 100);
  EXPECT_EQ(PercentOf(1, 0), 0);
  // 0.5 and 1.5 both round to the even neighbour, giving 0 and 2, while 1/3 and 2/3 round to the
  // nearest value, giving 33 and 67.
  EXPECT_EQ(PercentOf(1, 200), 0);  // 0.5 rounds to even
  EXPECT_EQ(PercentOf(3, 200), 2);  // 1.5 rounds to even
  EXPECT_EQ(LastChars("abc", 5), "abc");
  EXPECT_EQ(FirstChars("abc", 2), "ab");
  // '|' counts as a wildcard character; '/' and '.' do not.
  EXPECT_TRUE(HasWildcardChars("a|b"));
  EXPECT_FALSE(HasWildcardChars("a/b.c"));
  std::string s = "Ёлка€";
  RoundTripOem(s);
  // The Cyrillic letters survive the round trip; the euro sign cannot make it and comes back as
  // '?'.
  EXPECT_EQ(s, "Ёлка?");
}

TEST(ZipStreams, MoveOrCopyKeepsTheTargetWhole) {
  TempDir dir;
  WriteFile(dir / "a", "new");
  WriteFile(dir / "b", "old");
  // The existing target is replaced with the source's content, and the source is removed.
  MoveOrCopyFile(dir / "a", dir / "b");
  EXPECT_EQ(test::ReadFile(dir / "b"), "new");
  EXPECT_FALSE(fs::exists(dir / "a"));
  WriteFile(dir / "empty", "");
  // Renaming succeeds even for an empty file; only a copy of nothing fails.
  EXPECT_NO_THROW(MoveOrCopyFile(dir / "empty", dir / "c"));
  // TempFileNameIn creates the file itself, with names starting "KPZ", inside the given directory.
  std::string t = TempFileNameIn(dir.str());
  EXPECT_EQ(fs::path(t).filename().string().substr(0, 3), "KPZ");
  EXPECT_TRUE(fs::exists(t));
}

TEST(ZipStreams, DirectoryWalk) {
  TempDir dir;
  WriteFile(dir / "a/one.xml", "1");
  WriteFile(dir / "a/noext", "2");
  WriteFile(dir / "a/.hidden", "3");
  WriteFile(dir / "a/sub/two.xml", "4");
  WriteFile(dir / "b1/x/in.txt", "5");
  WriteFile(dir / "b2/x/in.txt", "6");
  auto walk = [](const std::string& folder, const std::string& pattern, bool recurse,
                 std::uint32_t mask = 57) {
    std::vector<std::string> found;
    TDirSearch s(folder, pattern, recurse, mask);
    std::string p;
    while (s.NextFile(p)) found.push_back(p);
    return found;
  };
  std::string a = dir / "a/";
  // "*.*" also matches names without a dot such as noext; without recursion the directory sub is
  // not listed.
  EXPECT_EQ(walk(a, "*.*", false), (std::vector<std::string>{a + "noext", a + "one.xml"}));
  EXPECT_EQ(walk(a, "*.*", true),
            (std::vector<std::string>{a + "noext", a + "one.xml", a + "sub/", a + "sub/two.xml"}));
  EXPECT_EQ(walk(a, "*.*", false, 63).size(), 3u);  // hidden included
  // A wildcard in the folder expands over directories, visiting b1 before b2.
  auto segs = walk(dir / "b*/x/", "*.txt", false);
  EXPECT_EQ(segs, (std::vector<std::string>{dir / "b1/x/in.txt", dir / "b2/x/in.txt"}));
}

}  // namespace
}  // namespace kelmo::zip
