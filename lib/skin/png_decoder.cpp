/*
 * Decodes a PNG stream into a row store and converts the pixels through a TColorManager. DecodePng
 * builds a Decoder. Its Run first reads the signature, IHDR and an early gAMA with ScanPngHeader,
 * then seeks back and walks the chunks, always holding the next chunk's header. ReadHeader loads a
 * chunk's length and type and starts its CRC; ReadData reads the body and checks the CRC. PLTE,
 * gAMA, bKGD and tRNS set up the colour manager and the result. The first IDAT starts DecodeImage,
 * which inflates rows across consecutive IDAT chunks, unfilters them and converts each into the
 * store.
 */
#include "skin/png_decoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "skin/zlib_stream.h"

namespace kelmo::skin {
namespace {

// The eight bytes that ScanPngHeader compares with the first bytes of the stream.
constexpr std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
constexpr const char* kBadPngFormat = "Cannot load image. Invalid or unexpected PNG image format.";
constexpr const char* kBadCompression =
    "Cannot load image. The compression scheme is not supported for PNG files.";
constexpr const char* kBadPalette = "Cannot load image. Palette in PNG file is invalid.";
constexpr const char* kBadCrc = "Cannot load image. CRC error found in PNG file.";
constexpr const char* kExtraData = "Cannot load image. Extra compressed data found in PNG file.";
constexpr const char* kZlibError = "Cannot load image. Compression error found in PNG file.";
constexpr const char* kBadColor = "Invalid color format in PNG file.";
constexpr const char* kCritical = "Cannot load PNG image. Unexpected but critical chunk detected.";
constexpr const char* kLz77 = "LZ77 decompression error.";
// Sound behaviour where the format gives none: sizes the stream cannot hold,
// and image data that stops before the last row.
constexpr const char* kTooLarge = "Cannot load image. Image size in PNG file is invalid.";
constexpr const char* kTruncated = "Cannot load image. Image data in PNG file is truncated.";

// Chunk types compared without regard to letter case.
constexpr std::uint32_t Tag(const char (&s)[5]) {
  // The four letters are packed most significant first, as in a chunk header, and then bit 0x20 of
  // each byte is cleared. That bit tells lower-case from upper-case ASCII letters, so "IDAT" and
  // "idat" give the same value.
  return (std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
          std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint32_t(std::uint8_t(s[3]))) &
         0xDFDFDFDFu;
}
constexpr std::uint32_t kIHDR = Tag("IHDR"), kIDAT = Tag("IDAT"), kIEND = Tag("IEND"),
                        kPLTE = Tag("PLTE"), kgAMA = Tag("gAMA"), kbKGD = Tag("bKGD"),
                        ktRNS = Tag("tRNS");

std::uint32_t Big32(const std::uint8_t* p) {
  // PNG stores its integers with the most significant byte first.
  return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}
unsigned Big16(const std::uint8_t* p) {
  return unsigned(p[0]) << 8 | p[1];
}

// A grey level of bKGD or tRNS as a colour value: at depth 2 the level
// times 5, at 16 scaled to 8 bits, otherwise its low byte.
std::uint32_t GreyLevel(const std::uint8_t* p, int depth) {
  const unsigned v = Big16(p);
  // E.g. level 3 at depth 2 gives 15, and level 32768 at depth 16 gives 127.
  if (depth == 2) return v * 5;
  if (depth == 16) return v * 255 / 65535;
  return v & 0xFF;
}

// Red, green and blue of bKGD or tRNS as a colour value (red low).
std::uint32_t RgbColor(const std::uint8_t* p, int depth) {
  auto channel = [&](int k) -> std::uint32_t {
    const unsigned v = Big16(p + 2 * k);
    return depth == 16 ? v * 255 / 65535 : (v & 0xFF);
  };
  // Red fills bits 0-7, green bits 8-15 and blue bits 16-23, e.g. 8-bit samples 0x00FF, 0x0080,
  // 0x0000 give 0x0080FF.
  return channel(0) | channel(1) << 8 | channel(2) << 16;
}

// Colour types outside 0, 2, 3, 4 and 6 map to csUnknown; ColourSetup later rejects them.
TColorScheme SchemeOf(std::uint8_t colorType) {
  switch (colorType) {
    case 0:
      return TColorScheme::csG;
    case 2:
      return TColorScheme::csRGB;
    case 3:
      return TColorScheme::csIndexed;
    case 4:
      return TColorScheme::csGA;
    case 6:
      return TColorScheme::csRGBA;
    default:
      return TColorScheme::csUnknown;
  }
}

void FillInfo(PngInfo& info, const std::uint8_t* d) {
  // Flag 1 marks the header as read; Run adds flag 2 when a gAMA chunk is applied.
  info.Flags |= 1;
  info.Width = Big32(d);
  info.Height = Big32(d + 4);
  info.BitDepth = d[8];
  info.ColorType = d[9];
  info.Scheme = SchemeOf(d[9]);
  // Samples per pixel: type 2 gives 3, type 4 gives 2, type 6 gives 4, and grey or indexed give 1.
  // PixelBits is samples times depth, e.g. type 6 at 16 bits gives 64.
  info.SampleCount = d[9] == 2 ? 3 : d[9] == 4 ? 2 : d[9] == 6 ? 4 : 1;
  info.PixelBits = std::uint8_t(info.SampleCount * info.BitDepth);
  // Compression method 0 becomes Packing 2, the only value Run accepts; any other method becomes 0
  // and is rejected there.
  info.Packing = d[10] == 0 ? 2 : 0;
  info.FilterMethod = d[11];
  info.IsInterlaced = d[12] != 0;
  info.HasAlphaChannel = info.Scheme == TColorScheme::csGA || info.Scheme == TColorScheme::csRGBA;
}

// One Adam7 pass: its first row and column, the steps between its rows and columns, and the mask
// that Convert hands over with each of its rows.
struct Pass {
  int firstRow, firstColumn, rowStep, columnStep;
  std::uint8_t mask;
};
// The stream holds the passes one after another in this order, so DecodeImage runs them in the
// same order.
constexpr Pass kAdam7[7] = {{0, 0, 8, 8, 0x80}, {0, 4, 8, 8, 0x08}, {4, 0, 8, 4, 0x88},
                            {0, 2, 4, 4, 0x22}, {2, 0, 4, 2, 0xAA}, {0, 1, 2, 2, 0x55},
                            {1, 0, 2, 1, 0xFF}};

// Holds the state of one decode. The current chunk's header (length_, type_, crc_) is always read
// one chunk ahead. data_ holds that chunk's body, and idatPos_ marks how much of it inflate has
// used. One zlib stream spans all the IDAT chunks.
class Decoder {
 public:
  Decoder(zip::TStream& s, PngRowStore& store, TColorManager& cm, const PngProgress& progress)
      : s_(s), store_(store), cm_(cm), progress_(progress) {}
  ~Decoder() {
    // Ends the inflater if an exception left it open; Run clears inflating_ after its own
    // inflateEnd so the stream is not ended twice.
    if (inflating_) inflateEnd(&z_);
  }

  PngResult Run();

 private:
  void ReadHeader() {
    std::uint8_t h[8];
    s_.ReadBuffer(h, 8);
    length_ = Big32(h);
    // type_ is case-folded for comparison, while firstTypeByte_ keeps the raw first byte so that
    // Run can test its case bit.
    type_ = Big32(h + 4) & 0xDFDFDFDFu;
    firstTypeByte_ = h[4];
    // The CRC covers the type bytes and then the data, so it starts here and ReadData continues
    // it.
    crc_ = PngCrc(0, h + 4, 4);
  }
  void ReadData() {
    // A chunk cannot be longer than what the stream has left.
    if (std::int64_t(length_) + 4 > s_.Size() - s_.Position())
      throw zip::EStreamError("Stream read error");
    data_.resize(length_);
    if (length_) s_.ReadBuffer(data_.data(), length_);
    std::uint8_t c[4];
    s_.ReadBuffer(c, 4);
    // A CRC mismatch throws, so ReadData must follow the ReadHeader of the same chunk.
    if (PngCrc(crc_, data_.data(), data_.size()) != Big32(c)) throw EInvalidGraphic(kBadCrc);
  }
  // Moves past the body and its CRC without checking either.
  void SkipData() { s_.Seek(std::int64_t(length_) + 4, zip::soCurrent); }
  void Progress(PngProgressStage stage, int percent, const std::string& text) {
    // The callback is optional; when it is empty, nothing is reported.
    if (progress_) progress_(stage, percent, text);
  }
  int ColourSetup();
  void CheckSize();
  void DecodeImage();
  void ReadRow(std::uint8_t* row, std::size_t size);
  void Unfilter(std::uint8_t* row, const std::uint8_t* prev, std::size_t size);
  void Convert(std::uint8_t* row, int y, std::uint8_t mask);
  void FillBack();

  zip::TStream& s_;
  PngRowStore& store_;
  TColorManager& cm_;
  const PngProgress& progress_;
  PngResult r_;
  std::uint32_t length_ = 0, type_ = 0, crc_ = 0;
  std::uint8_t firstTypeByte_ = 0;
  std::vector<std::uint8_t> data_;
  std::size_t idatPos_ = 0;
  z_stream z_{};
  bool inflating_ = false;
  bool colourDone_ = false;
  int filterStep_ = 1;
  bool streamEnded_ = false;
};

// Checks that the bit depth is allowed for the colour type, sets the manager's source and target,
// sets r_.Bits for the store and returns the filter step: bytes per whole pixel, at least 1. E.g.
// type 6 at 16 bits gives step 8 and 32 output bits. Grey at 4 bits gives step (4 + 7) / 8 = 1,
// and its output bits come from PixelFormatFor.
int Decoder::ColourSetup() {
  const PngInfo& in = r_.Info;
  const int depth = in.BitDepth;
  auto depthIn = [&](std::initializer_list<int> allowed) {
    return std::find(allowed.begin(), allowed.end(), depth) != allowed.end();
  };
  int targetBits = depth, samples = 1, bits = 0, step = 1;
  TColorScheme target;
  switch (in.ColorType) {
    case 0:
      if (!depthIn({1, 2, 4, 8, 16})) throw EInvalidGraphic(kBadColor);
      target = TColorScheme::csG;
      // Grey at depth 2 is widened to 4 target bits and depth 16 is narrowed to 8; depths 1, 4 and
      // 8 stay as they are.
      targetBits = depth == 2 ? 4 : depth == 16 ? 8 : depth;
      step = (depth + 7) / 8;
      break;
    case 2:
      if (!depthIn({8, 16})) throw EInvalidGraphic(kBadColor);
      target = TColorScheme::csBGR;
      samples = 3;
      targetBits = 8;
      bits = 24;
      step = depth * 3 / 8;
      break;
    case 3:
      if (!depthIn({1, 2, 4, 8})) throw EInvalidGraphic(kBadColor);
      target = TColorScheme::csIndexed;
      targetBits = depth == 2 ? 4 : depth;
      break;
    case 4:
      if (!depthIn({8, 16})) throw EInvalidGraphic(kBadColor);
      // Grey with alpha goes to an 8-bit indexed target that uses the grey palette made below.
      target = TColorScheme::csIndexed;
      targetBits = 8;
      bits = 8;
      step = depth * 2 / 8;
      break;
    case 6:
      if (!depthIn({8, 16})) throw EInvalidGraphic(kBadColor);
      target = TColorScheme::csBGRA;
      samples = 4;
      targetBits = 8;
      bits = 32;
      step = depth * 4 / 8;
      break;
    default:
      throw EInvalidGraphic(kBadColor);
  }
  cm_.SetSourceScheme(in.Scheme);
  cm_.SetTargetScheme(target);
  cm_.SetSourceBits(depth);
  cm_.SetTargetBits(targetBits);
  cm_.SetSourceSamples(samples);
  cm_.SetTargetSamples(samples);
  // Only grey and indexed images reach this; PixelFormatFor decides between 1, 4 and otherwise 8
  // bits.
  if (bits == 0) {
    const TPixelFormat f = cm_.PixelFormatFor(true);
    bits = f == TPixelFormat::pf1bit ? 1 : f == TPixelFormat::pf4bit ? 4 : 8;
  }
  r_.Bits = bits;
  // Indexed images get their palette from the PLTE branch of Run instead.
  if (in.ColorType == 0 || in.ColorType == 4) r_.Palette = cm_.MakeGreyPalette(false);
  // Marks the setup as done, so DecodeImage does not repeat it when a PLTE chunk has already run
  // it.
  colourDone_ = true;
  return std::max(1, step);
}

// Rejects sizes that the stream cannot hold, before any buffer is allocated. Width or height above
// 0x7FFFFFFF fails, and so does a pixel count above kMaxPngPixels. So do filtered rows (with one
// filter byte each) whose total exceeds 1032 per byte left in the stream plus 1032. E.g. 1000×1000
// RGB at 8 bits needs 3001 × 1000 bytes, so about 2907 bytes must remain.
void Decoder::CheckSize() {
  const PngInfo& in = r_.Info;
  const std::int64_t pixels = std::int64_t(in.Width) * std::int64_t(in.Height);
  const std::int64_t rowBytes = (std::int64_t(in.Width) * in.PixelBits + 7) / 8 + 1;
  // Every row's bytes come out of the compressed data left in the stream.
  const std::int64_t left = s_.Size() - s_.Position();
  if (in.Width > 0x7FFFFFFFu || in.Height > 0x7FFFFFFFu || pixels > kMaxPngPixels ||
      rowBytes * std::int64_t(in.Height) > 1032 * std::max<std::int64_t>(left, 0) + 1032)
    throw EInvalidGraphic(kTooLarge);
}

// Fills every store row with r_.BackColor before any row is converted. At 24 or 32 bits each pixel
// gets blue, green and red in memory order, and the fourth byte of a 32-bit pixel stays 0.
void Decoder::FillBack() {
  const int w = int(r_.Info.Width), h = int(r_.Info.Height);
  const std::uint32_t c = r_.BackColor;
  const std::uint8_t red = std::uint8_t(c), green = std::uint8_t(c >> 8),
                     blue = std::uint8_t(c >> 16);
  std::vector<std::uint8_t> row;
  if (r_.Bits == 24 || r_.Bits == 32) {
    const int bpp = r_.Bits / 8;
    row.assign(std::size_t(w) * std::size_t(bpp), 0);
    for (int x = 0; x < w; ++x) {
      row[std::size_t(x * bpp)] = blue;
      row[std::size_t(x * bpp + 1)] = green;
      row[std::size_t(x * bpp + 2)] = red;
    }
  } else {
    // The palette entry nearest the colour.
    int best = 0, bestDistance = 1 << 30;
    // Nearest entry by squared RGB distance; on a tie the lower index wins, and an empty palette
    // leaves index 0.
    for (std::size_t i = 0; i < r_.Palette.size(); ++i) {
      const PaletteEntry& e = r_.Palette[i];
      const int d = (e.red - red) * (e.red - red) + (e.green - green) * (e.green - green) +
                    (e.blue - blue) * (e.blue - blue);
      if (d < bestDistance) {
        bestDistance = d;
        best = int(i);
      }
    }
    const int bits = r_.Bits;
    std::uint8_t byte = 0;
    // Repeats the index into every slot of one byte, e.g. index 5 at 4 bits gives 0x55, and index
    // 1 at 1 bit gives 0xFF.
    for (int k = 0; k < 8 / bits; ++k)
      byte = std::uint8_t(byte << bits | (best & ((1 << bits) - 1)));
    row.assign(std::size_t((std::int64_t(w) * bits + 7) / 8), byte);
  }
  for (int y = 0; y < h; ++y) std::memcpy(store_.Row(y), row.data(), row.size());
}

// Inflates exactly size bytes into row and moves on to later IDAT chunks as each one is used up.
// idatPos_ keeps the unused rest of a chunk for the next call.
void Decoder::ReadRow(std::uint8_t* row, std::size_t size) {
  z_.next_out = row;
  z_.avail_out = static_cast<uInt>(size);
  while (z_.avail_out > 0) {
    if (streamEnded_) throw EInvalidGraphic(kExtraData);
    if (idatPos_ >= data_.size()) {
      // The next IDAT chunk's data; empty ones are passed over.
      do {
        // Because headers are read one chunk ahead, type_ is the chunk whose body ReadData will
        // load. Once it is no longer IDAT, the rows have run out before the image did.
        if (type_ != kIDAT) throw EInvalidGraphic(kTruncated);
        ReadData();
        ReadHeader();
      } while (data_.empty());
      idatPos_ = 0;
    }
    z_.next_in = data_.data() + idatPos_;
    z_.avail_in = static_cast<uInt>(data_.size() - idatPos_);
    const int code = inflate(&z_, Z_PARTIAL_FLUSH);
    // Recomputed from avail_in, so input this call did not use is offered again.
    idatPos_ = data_.size() - z_.avail_in;
    // The zlib stream may end only when this row is full and the chunk is used up. Ending there
    // sets streamEnded_, so any later row request throws.
    if (code == Z_STREAM_END) {
      streamEnded_ = true;
      if (z_.avail_out > 0 || z_.avail_in > 0) throw EInvalidGraphic(kExtraData);
    } else if (code != Z_OK) {
      throw EInvalidGraphic(kZlibError);
    }
  }
}

// Reverses the filter named in row[0] over bytes 1 to size-1, with prev as the row above (all
// zeros for the first row of the image or of a pass). filterStep_ is how far back the same byte of
// the previous pixel lies. An unknown filter type leaves the bytes unchanged.
void Decoder::Unfilter(std::uint8_t* row, const std::uint8_t* prev, std::size_t size) {
  const std::size_t bpp = std::size_t(filterStep_);
  std::uint8_t* x = row + 1;
  const std::uint8_t* b = prev + 1;
  const std::size_t n = size - 1;
  switch (row[0]) {
    case 1:
      for (std::size_t i = bpp; i < n; ++i) x[i] = std::uint8_t(x[i] + x[i - bpp]);
      break;
    case 2:
      for (std::size_t i = 0; i < n; ++i) x[i] = std::uint8_t(x[i] + b[i]);
      break;
    case 3:
      // Average filter: the first bpp bytes have no left neighbour, so they add only half of the
      // byte above.
      for (std::size_t i = 0; i < std::min(bpp, n); ++i) x[i] = std::uint8_t(x[i] + (b[i] >> 1));
      for (std::size_t i = bpp; i < n; ++i)
        x[i] = std::uint8_t(x[i] + ((unsigned(x[i - bpp]) + b[i]) >> 1));
      break;
    case 4:
      for (std::size_t i = 0; i < std::min(bpp, n); ++i) x[i] = std::uint8_t(x[i] + b[i]);
      for (std::size_t i = bpp; i < n; ++i) {
        const int a = x[i - bpp], up = b[i], c = b[i - bpp];
        const int p = a + up - c;
        const int pa = std::abs(p - a), pb = std::abs(p - up), pc = std::abs(p - c);
        // Paeth filter: e.g. a = 10, up = 20, c = 15 gives p = 15, pa = 5, pb = 5, pc = 0, so c is
        // chosen. On ties a is preferred, then up.
        const int pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? up : c);
        x[i] = std::uint8_t(x[i] + pred);
      }
      break;
    default:
      break;
  }
}

void Decoder::Convert(std::uint8_t* row, int y, std::uint8_t mask) {
  // Skips the filter byte and writes row y of the store. The mask is 0xFF for rows of a
  // non-interlaced image and the pass's mask otherwise.
  cm_.TranslateRow({row + 1}, mask, int(r_.Info.Width), store_.Row(y));
}

// Runs when type_ is IDAT and that chunk's header has been read but not its body. It sets up
// colour if no PLTE chunk did, checks the size, then allocates and fills the store. Rows are
// decoded with two buffers that swap, so the previous row is still there for unfiltering. On
// return every IDAT chunk has been read and type_ holds the chunk after them.
void Decoder::DecodeImage() {
  Progress(PngProgressStage::Starting, 0, "Transfering...");
  if (!colourDone_) filterStep_ = ColourSetup();
  CheckSize();
  const int w = int(r_.Info.Width), h = int(r_.Info.Height);
  store_.Allocate(w, h, r_.Bits);
  FillBack();
  // Packed pixel bits rounded up to bytes, plus one filter byte, e.g. width 10 at 1-bit grey gives
  // 2 + 1 = 3.
  const std::int64_t rowSize =
      (std::int64_t(w) * r_.Info.BitDepth * r_.Info.SampleCount + 7) / 8 + 1;
  std::vector<std::uint8_t> a(std::size_t(rowSize), 0), b(std::size_t(rowSize), 0);
  std::uint8_t* cur = a.data();
  std::uint8_t* prev = b.data();
  // Only the current IDAT chunk's header has been read: its data comes next.
  data_.clear();
  idatPos_ = 0;
  if (!r_.Info.IsInterlaced) {
    for (int y = 0; y < h; ++y) {
      ReadRow(cur, std::size_t(rowSize));
      Unfilter(cur, prev, std::size_t(rowSize));
      Convert(cur, y, 0xFF);
      // The product is taken in 64 bits so that y * 100 cannot overflow int.
      Progress(PngProgressStage::Running, int(std::int64_t(y) * 100 / h), "");
      std::swap(cur, prev);
    }
  } else {
    for (int p = 0; p < 7; ++p) {
      const Pass& pass = kAdam7[p];
      // A pass with no columns inside the image sends no rows, e.g. width 4 skips the second pass,
      // which starts at column 4.
      if (pass.firstColumn >= w) continue;
      // Columns of this pass: the ceiling of (w - firstColumn) / columnStep, e.g. w = 10 in the
      // sixth pass (first column 1, step 2) gives 5: columns 1, 3, 5, 7 and 9.
      const int pixels = (w + pass.columnStep - pass.firstColumn - 1) / pass.columnStep;
      const std::size_t size =
          std::size_t((std::int64_t(pixels) * r_.Info.BitDepth * r_.Info.SampleCount + 7) / 8 + 1);
      // Each pass is filtered as an image of its own, so its first row is unfiltered against
      // zeros.
      std::fill(prev, prev + size, 0);
      for (int y = pass.firstRow; y < h; y += pass.rowStep) {
        ReadRow(cur, size);
        Unfilter(cur, prev, size);
        Convert(cur, y, pass.mask);
        // Only the last pass reports progress; its rows are the odd rows, taken in order.
        if (p == 6) Progress(PngProgressStage::Running, int(std::int64_t(y) * 100 / h), "");
        std::swap(cur, prev);
      }
    }
  }
  // The rest of the image data.
  while (type_ == kIDAT) {
    // The bodies of IDAT chunks left after the last row are read and CRC-checked, so Run goes on
    // at the chunk that follows them.
    ReadData();
    ReadHeader();
  }
}

// The IHDR fields come from ScanPngHeader. IHDR is still read again through ReadHeader and
// ReadData so that its CRC is checked.
PngResult Decoder::Run() {
  const std::int64_t start = s_.Position();
  r_.Info = ScanPngHeader(s_);
  // Returns to just after the signature, so the chunk walk starts at IHDR.
  s_.SetPosition(start + 8);
  Progress(PngProgressStage::Starting, 0, "Preparing...");
  cm_.SetSourceOptions(coNeedByteSwap);
  cm_.SetTargetOptions(0);
  ReadHeader();
  // The guard sends the Ending report however Run is left, by return or by throw.
  struct Ending {
    Decoder& d;
    ~Ending() { d.Progress(PngProgressStage::Ending, 100, ""); }
  } ending{*this};
  ReadData();
  // Only compression method 0 is accepted; FillInfo turned it into Packing 2.
  if (r_.Info.Packing != 2) throw EInvalidGraphic(kBadCompression);
  if (InitInflateStream(z_) < 0) throw EGraphicCompression(kLz77);
  inflating_ = true;
  // Header of the chunk after IHDR, so the loop always finds the current chunk in type_.
  ReadHeader();
  for (;;) {
    const std::uint32_t type = type_;
    if (type == kIDAT) {
      // Reports Ending for the preparing stage before DecodeImage starts its own Starting report.
      Progress(PngProgressStage::Ending, 100, "");
      DecodeImage();
      // The chunk after the image data is skipped below like any other.
    } else if (type == kPLTE) {
      // The length is checked before the body is read, e.g. a 10-byte palette is rejected.
      if (length_ % 3 != 0) throw EInvalidGraphic(kBadPalette);
      ReadData();
      // Only indexed images use the palette. Setup runs first so the manager knows its source
      // before the palette is built, and DecodeImage then skips it. For other colour types the
      // chunk is read and CRC-checked but not used.
      if (r_.Info.ColorType == 3) {
        filterStep_ = ColourSetup();
        r_.Palette = cm_.MakeColorPalette({data_.data()}, 0, false, int(length_ / 3));
      }
      ReadHeader();
      continue;
    } else if (type == kgAMA) {
      ReadData();
      if (data_.size() >= 4) {
        // The chunk stores gamma times 100000, e.g. 45455 gives 0.45455. The table is built
        // against 2.2, and the target options gain coApplyGamma.
        const float g = float(Big32(data_.data())) / 100000.0f;
        cm_.BuildGammaTable(g, 2.2f);
        cm_.SetTargetOptions(cm_.TargetOptions() | coApplyGamma);
        r_.Info.Flags |= 2;
        r_.Info.Gamma = g;
      }
      ReadHeader();
      continue;
    } else if (type == kbKGD) {
      ReadData();
      const std::uint8_t ct = r_.Info.ColorType, depth = r_.Info.BitDepth;
      // Grey types give a level and RGB types give a colour; indexed images take the first byte as
      // it stands.
      if ((ct == 0 || ct == 4) && data_.size() >= 2)
        r_.BackColor = GreyLevel(data_.data(), depth);
      else if ((ct == 2 || ct == 6) && data_.size() >= 6)
        r_.BackColor = RgbColor(data_.data(), depth);
      else if (!data_.empty())
        r_.BackColor = data_[0];
      ReadHeader();
      continue;
    } else if (type == ktRNS) {
      ReadData();
      const std::uint8_t ct = r_.Info.ColorType, depth = r_.Info.BitDepth;
      if (ct == 0 && data_.size() >= 2) {
        // The grey key level is repeated into all three colour bytes, e.g. level 0x40 gives
        // 0x404040.
        r_.KeyColor = GreyLevel(data_.data(), depth) * 0x010101u;
      } else if (ct == 2 && data_.size() >= 6) {
        r_.KeyColor = RgbColor(data_.data(), depth);
      } else if (ct != 4 && ct != 6) {
        r_.AlphaTable.assign(256, 255);
        std::copy_n(data_.begin(), std::min<std::size_t>(data_.size(), 256), r_.AlphaTable.begin());
      }
      ReadHeader();
      continue;
    }
    // Any other chunk, and the one after the image data.
    const std::uint32_t skipped = type_;
    SkipData();
    if (skipped == kIEND) break;
    // Bit 0x20 of the raw first type byte is clear for an upper-case letter, which marks a
    // critical chunk. An unknown critical chunk stops the decode; ancillary ones are passed over.
    if (!(firstTypeByte_ & 0x20)) throw EInvalidGraphic(kCritical);
    ReadHeader();
  }
  // The inflater is ended on the normal path, and inflating_ is cleared before the throw so the
  // destructor does not end it again.
  if (inflateEnd(&z_) < 0) {
    inflating_ = false;
    throw EGraphicCompression(kLz77);
  }
  inflating_ = false;
  return std::move(r_);
}

}  // namespace

// stride is bytes per row rounded up, e.g. w = 10 at 4 bits gives 5. All pixels start at zero.
void PixelBuffer::Allocate(int w, int h, int b) {
  width = w;
  height = h;
  bits = b;
  stride = int((std::int64_t(w) * b + 7) / 8);
  pixels.assign(std::size_t(stride) * std::size_t(h), 0);
}

std::uint32_t PngCrc(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  // Continues the zlib CRC-32 from crc, so the type and the data of a chunk can be fed in separate
  // calls.
  return std::uint32_t(crc32(crc, data, static_cast<uInt>(size)));
}

// Reads only as far as it needs. The signature must match, IHDR must come first, and width and
// height must not be zero. It then walks chunk headers, stopping at the first gAMA of at least 4
// bytes or at IEND. Gamma stays 1.0 when no gAMA comes first. The stream is left where the walk
// stopped, so Run seeks back.
PngInfo ScanPngHeader(zip::TStream& s) {
  PngInfo info;
  info.Gamma = 1.0f;
  std::uint8_t sig[8];
  if (s.Read(sig, 8) != 8 || std::memcmp(sig, kSignature, 8) != 0)
    throw EInvalidGraphic(kBadPngFormat);
  std::uint8_t h[8 + 13];
  if (s.Read(h, sizeof h) != std::int64_t(sizeof h) || (Big32(h + 4) & 0xDFDFDFDFu) != kIHDR)
    throw EInvalidGraphic(kBadPngFormat);
  FillInfo(info, h + 8);
  if (info.Width == 0 || info.Height == 0) throw EInvalidGraphic(kBadPngFormat);
  // For the usual IHDR length of 13 this seeks 4 bytes.
  s.Seek(std::int64_t(Big32(h)) - 13 + 4, zip::soCurrent);  // the rest and the CRC
  for (;;) {
    std::uint8_t c[8];
    s.ReadBuffer(c, 8);
    const std::uint32_t len = Big32(c), type = Big32(c + 4) & 0xDFDFDFDFu;
    if (type == kIEND) break;
    if (type == kgAMA && len >= 4) {
      std::uint8_t g[4];
      s.ReadBuffer(g, 4);
      info.Gamma = float(Big32(g)) / 100000.0f;
      break;
    }
    s.Seek(std::int64_t(len) + 4, zip::soCurrent);
  }
  return info;
}

PngResult DecodePng(zip::TStream& stream, PngRowStore& store, TColorManager& converter,
                    const PngProgress& progress) {
  // The Decoder keeps references to stream, store, converter and progress only for the length of
  // this call.
  Decoder d(stream, store, converter, progress);
  return d.Run();
}

}  // namespace kelmo::skin
