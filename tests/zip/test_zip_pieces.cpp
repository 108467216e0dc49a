// Entries given as pieces made on the writer's threads (AddFromPieces): the
// same bytes make the same archive whatever the pieces' sizes and however
// they come (pieces or a stream), on one core or several; the peers read
// it; a piece that fails fails the entry and leaves no archive; the writer
// asks for only a few pieces ahead of those done; stored and encrypted
// entries take the pieces in order, as a stream that cannot go back.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "zip/parallel_deflate.h"
#include "zip/zip_reader.h"
#include "zip/zip_writer.h"
#include "zip_test_support.h"

namespace kelmo::zip {
namespace {

namespace fs = std::filesystem;
using test::Quote;
using test::ReadFile;
using test::Shell;
using test::TempDir;

constexpr std::time_t kWhen = 1700000000;  // the same time stamp in every archive compared

// A text cut into pieces of the given sizes, the last size repeated to its
// end; each piece is made by its job, on whichever thread runs it.
class CutText : public PieceSource {
 public:
  CutText(const std::string& text, std::vector<std::size_t> sizes)
      : text_(text), sizes_(std::move(sizes)) {}
  Job Next() override {
    if (at_ >= text_.size() && given_ > 0) return {};
    const std::size_t size =
        std::min(sizes_[std::min(given_, sizes_.size() - 1)], text_.size() - at_);
    const std::size_t from = at_;
    at_ += size;
    ++given_;
    return [this, from, size](std::string& piece) { piece.append(text_, from, size); };
  }

 private:
  const std::string& text_;
  std::vector<std::size_t> sizes_;
  std::size_t at_ = 0, given_ = 0;
};

std::string Zip(const std::string& path, int level, const std::string& name,
                std::unique_ptr<PieceSource> pieces, std::unique_ptr<TStream> stream) {
  TQorZip z;
  z.SetPackLevel(level);
  z.SetZipName(path);
  if (pieces)
    z.AddFromPieces(name, std::move(pieces), kWhen);
  else
    z.AddFromStream(name, std::move(stream), kWhen);
  EXPECT_EQ(z.Compress(), 1);
  return ReadFile(path);
}

// Holds the calling thread to one core for its life (the writer counts the
// cores the thread that zips may use).
class OneCore {
 public:
  OneCore() {
    sched_getaffinity(0, sizeof saved_, &saved_);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
      if (CPU_ISSET(c, &saved_)) {
        CPU_SET(c, &one);
        break;
      }
    sched_setaffinity(0, sizeof one, &one);
  }
  ~OneCore() { sched_setaffinity(0, sizeof saved_, &saved_); }

 private:
  cpu_set_t saved_;
};

// Cut anyhow (across the megabyte chunks the stream is deflated in, empty
// pieces between, a piece larger than a chunk), the pieces make the archive
// that the same bytes make as a stream, on several cores and on one, at the
// fast level and the default one; the peers test it and extract the text.
TEST(ZipPieces, AnyCutMakesTheArchiveOfTheSameBytes) {
  const std::size_t mb = ParallelDeflate::kChunk;
  struct Text {
    const char* what;
    std::string text;
  };
  const std::vector<Text> texts = {
      {"three megabytes and a half", test::XmlLike(3 * mb + mb / 2, 7)},
      {"two chunks exactly", test::XmlLike(2 * mb, 8)},
      {"one chunk exactly", test::XmlLike(mb, 9)},
      {"one byte over a chunk", test::XmlLike(mb + 1, 10)},
      {"short", test::XmlLike(5000, 11)},
      {"empty", ""},
  };
  const std::vector<std::vector<std::size_t>> cuts = {
      {1 << 30},                     // one piece
      {7001},                        // small pieces
      {mb - 1, 1, 2, 0, 0, 40000},   // about a chunk's end, empty pieces between
      {3 * mb / 2, 100, 16000},      // a piece larger than a chunk first
      {10, 32768, 32767, 1, 50000},  // the 32 KB a chunk is primed with across pieces
  };
  TempDir dir;
  for (const bool oneCore : {false, true}) {
    std::unique_ptr<OneCore> held = oneCore ? std::make_unique<OneCore>() : nullptr;
    for (const int level : {1, 6}) {
      for (const Text& t : texts) {
        const std::string streamed = Zip(dir / "streamed.zip", level, "sheet.xml", nullptr,
                                         std::make_unique<test::PieceStream>(t.text));
        for (std::size_t k = 0; k < cuts.size(); ++k) {
          const std::string where = std::string(t.what) + ", cut " + std::to_string(k) +
                                    ", level " + std::to_string(level) +
                                    (oneCore ? ", one core" : "");
          const std::string zip = dir / "pieces.zip";
          // Compared whole, not printed: an archive of megabytes.
          ASSERT_TRUE(Zip(zip, level, "sheet.xml", std::make_unique<CutText>(t.text, cuts[k]),
                          nullptr) == streamed)
              << where;
        }
        std::string out;
        ASSERT_EQ(Shell("unzip -tq " + Quote(dir / "pieces.zip"), &out), 0) << t.what << out;
        ASSERT_EQ(
            Shell("unzip -o -q " + Quote(dir / "pieces.zip") + " -d " + Quote(dir / "x"), &out), 0)
            << out;
        EXPECT_EQ(ReadFile(dir / "x/sheet.xml"), t.text) << t.what;
        const std::string py =
            "import zipfile,sys; z=zipfile.ZipFile(sys.argv[1]); "
            "sys.exit(1 if z.testzip() or z.read('sheet.xml') != open(sys.argv[2],'rb').read() "
            "else 0)";
        EXPECT_EQ(Shell("/usr/bin/python3 -c " + Quote(py) + " " + Quote(dir / "pieces.zip") + " " +
                            Quote(dir / "x/sheet.xml"),
                        &out),
                  0)
            << t.what << out;
      }
    }
  }
}

// Pieces whose jobs fail (or whose source fails) on a thread while the
// pieces before them are deflated.
class FailingPieces : public PieceSource {
 public:
  FailingPieces(int failAt, bool inJob) : failAt_(failAt), inJob_(inJob) {}
  Job Next() override {
    const bool fails = ++given_ == failAt_;
    if (fails && !inJob_) throw EStreamError("Stream read error");
    return [fails](std::string& piece) {
      if (fails) throw EZCompressionError();
      piece.assign(300000, 'x');
    };
  }

 private:
  int failAt_, given_ = 0;
  bool inJob_;
};

// A piece that fails fails the entry with its own error, and the archive
// is not left behind; on one core as on several.
TEST(ZipPieces, AFailedPieceLeavesNoArchive) {
  TempDir dir;
  for (const bool oneCore : {false, true}) {
    std::unique_ptr<OneCore> held = oneCore ? std::make_unique<OneCore>() : nullptr;
    for (const int failAt : {1, 2, 30}) {
      for (const bool inJob : {false, true}) {
        TQorZip z;
        z.SetPackLevel(1);
        z.SetZipName(dir / "failed.zip");
        z.AddFromPieces("a.xml", std::make_unique<FailingPieces>(failAt, inJob));
        if (inJob)
          EXPECT_THROW(z.Compress(), EZCompressionError) << failAt;
        else
          EXPECT_THROW(z.Compress(), EStreamError) << failAt;
        EXPECT_FALSE(fs::exists(dir / "failed.zip")) << failAt;
      }
    }
  }
}

// A gate that jobs wait at until it is opened; it outlives the pieces that
// wait at it (the writer drops them at the end of its run).
struct Gate {
  std::mutex mutex;
  std::condition_variable opened;
  bool open = false;
  std::atomic<int> asked{0};
};

// Pieces whose jobs wait at a gate once the first megabyte is in (that
// megabyte's pieces are made on the writer's own thread): the writer, held
// by the first piece after it, asks for a few more (two a thread, and the
// one it waits to add), not for all.
class HeldPieces : public PieceSource {
 public:
  static constexpr int kPieces = 200;
  static constexpr int kFree = ParallelDeflate::kChunk / 100000 + 1;
  explicit HeldPieces(Gate& gate) : gate_(gate) {}
  Job Next() override {
    if (gate_.asked == kPieces) return {};
    const bool held = ++gate_.asked > kFree;
    return [&gate = gate_, held](std::string& piece) {
      std::unique_lock lock(gate.mutex);
      if (held) gate.opened.wait(lock, [&gate] { return gate.open; });
      piece.assign(100000, 'y');
    };
  }

 private:
  Gate& gate_;
};

TEST(ZipPieces, OnlyAFewPiecesAreInWorkAtATime) {
  TempDir dir;
  Gate gate;
  int askedWhileHeld = 0;
  std::thread letGo([&gate, &askedWhileHeld] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    askedWhileHeld = gate.asked;
    const std::lock_guard lock(gate.mutex);
    gate.open = true;
    gate.opened.notify_all();
  });
  TQorZip z;
  z.SetPackLevel(1);
  z.SetZipName(dir / "held.zip");
  z.AddFromPieces("held.xml", std::make_unique<HeldPieces>(gate));
  EXPECT_EQ(z.Compress(), 1);
  letGo.join();
  EXPECT_GE(askedWhileHeld, HeldPieces::kFree + 1);
  EXPECT_LE(askedWhileHeld,
            HeldPieces::kFree + static_cast<int>(2 * ParallelDeflate::UsableCores() + 1));
  TQorUnZip u;
  u.SetZipName(dir / "held.zip");
  u.ReadDirectory();
  EXPECT_EQ(u.Entry(0).GetUncompressedSize(), HeldPieces::kPieces * 100000u);
  // Extracting checks the CRC.
  EXPECT_EQ(u.ExtractToMemory(0), std::vector<std::uint8_t>(HeldPieces::kPieces * 100000u, 'y'));
}

// The pieces of a stream's first megabyte are made on the writer's own
// thread, so that a small entry (every part of a small workbook) starts no
// thread; past it, on several cores, they are made on the writer's threads.
TEST(ZipPieces, AStreamsFirstMegabyteIsMadeOnTheWritersThread) {
  struct Case {
    std::size_t bytes;
    bool elsewhere;  // some piece is made on another thread
  } cases[] = {{70000, false},
               {ParallelDeflate::kChunk - 1, false},
               {5 * ParallelDeflate::kChunk, ParallelDeflate::UsableCores() > 1}};
  for (const Case& c : cases) {
    TempDir dir;
    const std::string text = test::XmlLike(c.bytes, 5);
    // The threads the pieces were made on, kept here: the writer drops the
    // pieces' source when it is done.
    struct Seen {
      std::mutex mutex;
      std::vector<std::thread::id> ids;
    } seen;
    struct Threads : CutText {
      Threads(const std::string& text, Seen& seen) : CutText(text, {10000}), seen_(seen) {}
      Job Next() override {
        Job job = CutText::Next();
        if (!job) return job;
        return [this, job = std::move(job)](std::string& piece) {
          job(piece);
          const std::lock_guard lock(seen_.mutex);
          seen_.ids.push_back(std::this_thread::get_id());
        };
      }
      Seen& seen_;
    };
    auto pieces = std::make_unique<Threads>(text, seen);
    TQorZip z;
    z.SetPackLevel(1);
    z.SetZipName(dir / "t.zip");
    z.AddFromPieces("t.xml", std::move(pieces));
    ASSERT_EQ(z.Compress(), 1);
    const std::size_t inFirstMegabyte =
        std::min(seen.ids.size(), (ParallelDeflate::kChunk + 9999) / 10000);
    for (std::size_t i = 0; i < inFirstMegabyte; ++i)
      EXPECT_EQ(seen.ids[i], std::this_thread::get_id()) << c.bytes << " bytes, piece " << i;
    EXPECT_EQ(std::any_of(seen.ids.begin(), seen.ids.end(),
                          [](std::thread::id id) { return id != std::this_thread::get_id(); }),
              c.elsewhere)
        << c.bytes << " bytes";
    TQorUnZip u;
    u.SetZipName(dir / "t.zip");
    u.ReadDirectory();
    const std::vector<std::uint8_t> back = u.ExtractToMemory(0);
    EXPECT_EQ(std::string(back.begin(), back.end()), text) << c.bytes << " bytes";
  }
}

// Stored, the pieces are taken in order; with a password, the stream of
// pieces cannot be read twice for the CRC, as a stream that cannot go back.
TEST(ZipPieces, StoredInOrderAndNoPassword) {
  TempDir dir;
  const std::string text = test::XmlLike(2500000, 12);
  TQorZip stored;
  stored.SetPackLevel(0);
  stored.SetZipName(dir / "stored.zip");
  stored.AddFromPieces("s.xml", std::make_unique<CutText>(text, std::vector<std::size_t>{77777}));
  EXPECT_EQ(stored.Compress(), 1);
  TQorUnZip u;
  u.SetZipName(dir / "stored.zip");
  u.ReadDirectory();
  const auto bytes = u.ExtractToMemory(0);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text);
  EXPECT_EQ(Shell("unzip -tq " + Quote(dir / "stored.zip")), 0);

  TQorZip locked;
  locked.SetPackLevel(1);
  locked.SetPassword("s3cret");
  locked.SetZipName(dir / "locked.zip");
  locked.AddFromPieces("s.xml", std::make_unique<CutText>(text, std::vector<std::size_t>{77777}));
  EXPECT_THROW(locked.Compress(), EStreamError);
  EXPECT_FALSE(fs::exists(dir / "locked.zip"));
}

}  // namespace
}  // namespace kelmo::zip
