// Test encoders for the older zip methods, written from the application
// note so that the decoders have data to work on (no tool here writes these
// methods). Their archives are checked by Info-ZIP's unzip as well, so an
// encoder and a decoder cannot share one misreading unnoticed.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bytes/little_endian.h"
#include "zip/zip_crypt.h"
#include "zip/zip_records.h"

namespace kelmo::zip::test {

class BitWriter {
 public:
  // Takes the low n bits of value, lowest first, each into the next free bit of the current byte
  // starting from its low bit. For example, Put(5, 3) then Put(1, 1) fills bits 1,0,1,1 and Finish
  // gives the byte 0x0D.
  void Put(std::uint32_t value, int n) {
    for (int i = 0; i < n; ++i) {
      acc_ |= ((value >> i) & 1u) << count_;
      if (++count_ == 8) Flush();
    }
  }
  std::string Finish() {
    // A partly filled last byte is sent with its unused high bits zero; out_ keeps its bytes, so a
    // later Put appends after them.
    if (count_) Flush();
    return out_;
  }

 private:
  void Flush() {
    out_ += static_cast<char>(acc_);
    acc_ = 0;
    count_ = 0;
  }
  std::string out_;
  std::uint32_t acc_ = 0;
  int count_ = 0;
};

// Shrink: LZW with explicit widening, and a partial clear after every
// clear_every emitted codes (when the last code is a literal).
inline std::string Shrink(const std::string& data, int clear_every = 0) {
  // Codes fit 13 bits: 0 to 255 are literals, 256 is the control code and 257 up are strings.
  constexpr int kTable = 8192;
  // A slot whose prefix is kFree holds no string, so prefix also serves as the map of used slots.
  constexpr std::uint16_t kFree = 0xFFFF;
  std::vector<std::uint16_t> prefix(kTable, kFree);
  std::vector<std::uint8_t> suffix(kTable, 0);
  // Maps (prefix code << 8 | next byte) back to the code of that string, the reverse of prefix and
  // suffix; both must be changed together.
  std::unordered_map<std::uint32_t, int> codes;
  BitWriter out;
  // emitted counts data codes only; control codes written through out.Put directly are not counted
  // for clear_every.
  int width = 9, free_code = 257, emitted = 0;
  // After a partial clear the free slots are scattered, so this skips used ones; it returns kTable
  // when none is left, which stops new entries.
  auto next_free = [&](int from) {
    while (from < kTable && prefix[from] != kFree) ++from;
    return from;
  };
  auto emit = [&](int code) {
    // The width grows before a code that does not fit, each step announced as 256 then 1 at the
    // old width. For example, code 512 at width 9 sends 256 and 1 in 9 bits, then 512 in 10 bits.
    while (code >= (1 << width)) {
      out.Put(256, width);
      out.Put(1, width);
      ++width;
    }
    out.Put(static_cast<std::uint32_t>(code), width);
    ++emitted;
  };
  if (data.empty()) return {};
  int w = static_cast<std::uint8_t>(data[0]);
  // Greedy LZW: w is the code of the longest known string, extended while (w, c) is in the table.
  for (std::size_t i = 1; i < data.size(); ++i) {
    std::uint8_t c = static_cast<std::uint8_t>(data[i]);
    auto it = codes.find(static_cast<std::uint32_t>(w) << 8 | c);
    if (it != codes.end()) {
      w = it->second;
      continue;
    }
    emit(w);
    // Clears only when the code just emitted is a literal and the count is a multiple of
    // clear_every. With clear_every 3, a string code as the third code means no clear until a
    // later multiple.
    if (clear_every && w < 256 && emitted % clear_every == 0) {
      out.Put(256, width);
      out.Put(2, width);
      std::vector<bool> is_prefix(kTable, false);
      // Only entries that prefix no other entry are freed below, so every surviving string keeps
      // its prefix chain whole.
      for (int k = 257; k < kTable; ++k)
        if (prefix[k] != kFree && prefix[k] >= 257) is_prefix[prefix[k]] = true;
      for (int k = 257; k < kTable; ++k)
        if (prefix[k] != kFree && !is_prefix[k]) {
          codes.erase(static_cast<std::uint32_t>(prefix[k]) << 8 | suffix[k]);
          prefix[k] = kFree;
        }
      // Refilling starts at the lowest freed slot; the code width is not reduced.
      free_code = next_free(257);
    }
    // With the table full no entry is added, but coding goes on with the existing codes.
    if (free_code < kTable) {
      prefix[free_code] = static_cast<std::uint16_t>(w);
      suffix[free_code] = c;
      codes[static_cast<std::uint32_t>(w) << 8 | c] = free_code;
      free_code = next_free(free_code + 1);
    }
    w = c;
  }
  // The string still pending at the end goes out last.
  emit(w);
  return out.Finish();
}

// Reduce with compression factor 1 to 4: DLE runs for repeats, then follower
// sets of up to 32 successors per character.
inline std::string Reduce(const std::string& data, int factor) {
  // factor must be 1 to 4, since f indexes these tables. The DLE byte v holds the low length bits
  // under kLengthMask and the high distance bits above kShift.
  static constexpr int kLengthMask[] = {0x7F, 0x3F, 0x1F, 0x0F};
  static constexpr int kShift[] = {7, 6, 5, 4};
  static constexpr int kDistMask[] = {1, 3, 7, 15};
  const int f = factor - 1;
  // For example, factor 2 allows distances up to (3 + 1) * 256 = 1024.
  const std::size_t max_distance = static_cast<std::size_t>(kDistMask[f] + 1) * 256;
  // The largest length is a saturated length field plus an extra byte of 255 plus the 3 taken off:
  // 385 for factor 1.
  const std::size_t max_length = static_cast<std::size_t>(kLengthMask[f]) + 255 + 3;
  std::vector<std::uint8_t> dle;
  // Only the latest position of each three-byte key is tried, with no chain of older ones.
  std::unordered_map<std::uint32_t, std::size_t> last_seen;
  for (std::size_t i = 0; i < data.size();) {
    std::size_t best_len = 0, best_dist = 0;
    if (i + 3 <= data.size()) {
      std::uint32_t key = static_cast<std::uint8_t>(data[i]) |
                          static_cast<std::uint8_t>(data[i + 1]) << 8 |
                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i + 2])) << 16;
      auto it = last_seen.find(key);
      if (it != last_seen.end() && i - it->second <= max_distance) {
        std::size_t j = it->second, len = 0;
        while (i + len < data.size() && len < max_length && data[j + len] == data[i + len]) ++len;
        best_len = len;
        best_dist = i - j;
      }
      last_seen[key] = i;
    }
    // hi is used only when a match was found, and only then is v written.
    int lowlen = static_cast<int>(std::min<std::size_t>(best_len >= 3 ? best_len - 3 : 0,
                                                        static_cast<std::size_t>(kLengthMask[f])));
    int hi = static_cast<int>((best_dist - 1) >> 8);
    int v = (hi << kShift[f]) | lowlen;
    // v of 0 would be read as an escaped literal 0x90, so a match of length 3 closer than 257
    // bytes goes out as a literal. For example, length 3 at distance 10 gives v = 0.
    if (best_len >= 3 && v != 0) {
      dle.push_back(0x90);
      dle.push_back(static_cast<std::uint8_t>(v));
      // A saturated length field is followed by a byte with the rest. For example, factor 4 and
      // length 40 give lowlen 15 and an extra byte of 22.
      if (lowlen == kLengthMask[f]) dle.push_back(static_cast<std::uint8_t>(best_len - 3 - lowlen));
      dle.push_back(static_cast<std::uint8_t>((best_dist - 1) & 0xFF));
      i += best_len;
    } else {
      std::uint8_t c = static_cast<std::uint8_t>(data[i]);
      dle.push_back(c);
      // A literal 0x90 is escaped as 0x90 0x00.
      if (c == 0x90) dle.push_back(0);
      ++i;
    }
  }
  // Follower sets: the most frequent successors of each character.
  std::array<std::map<std::uint8_t, int>, 256> freq;
  // Successors are counted from a previous byte of 0, the same start the encoding loop uses.
  std::uint8_t last = 0;
  for (std::uint8_t c : dle) {
    ++freq[last][c];
    last = c;
  }
  std::array<std::vector<std::uint8_t>, 256> sets;
  for (int j = 0; j < 256; ++j) {
    std::vector<std::pair<int, std::uint8_t>> v;
    // Counts are negated, so the sort puts the most frequent first and breaks ties by the smaller
    // byte.
    for (auto [c, n] : freq[j]) v.emplace_back(-n, c);
    std::sort(v.begin(), v.end());
    for (std::size_t k = 0; k < v.size() && k < 32; ++k) sets[j].push_back(v[k].second);
  }
  // Bits needed to index a set of n: 1 for n = 1, 3 for n = 5, 5 for n = 32.
  auto bits_for = [](int n) {
    int b = 1;
    while ((1 << b) < n) ++b;
    return b;
  };
  BitWriter out;
  // Sets are written from byte 255 down to 0, each as a 6-bit count and then its bytes.
  for (int j = 255; j >= 0; --j) {
    out.Put(static_cast<std::uint32_t>(sets[j].size()), 6);
    for (std::uint8_t c : sets[j]) out.Put(c, 8);
  }
  last = 0;
  for (std::uint8_t c : dle) {
    const auto& set = sets[last];
    // After an empty set the byte goes out plain with no flag. Otherwise flag 1 is followed by the
    // raw byte, and flag 0 by its index in the set.
    if (set.empty()) {
      out.Put(c, 8);
    } else {
      auto it = std::find(set.begin(), set.end(), c);
      if (it == set.end()) {
        out.Put(1, 1);
        out.Put(c, 8);
      } else {
        out.Put(0, 1);
        out.Put(static_cast<std::uint32_t>(it - set.begin()),
                bits_for(static_cast<int>(set.size())));
      }
    }
    // The context is the previous byte of the DLE stream, not of the original data.
    last = c;
  }
  return out.Finish();
}

// Implode with the 4 or 8 KB window, with or without the literal tree.
inline std::string Implode(const std::string& data, bool big_window, bool literal_tree) {
  // Complete trees of varied code lengths.
  std::vector<int> len_lengths(64), dist_lengths(64), lit_lengths(256, 0);
  // Two 2-bit, four 4-bit, six 7-bit and 52 8-bit codes: their 2^-length values sum to exactly 1,
  // so the tree is complete.
  for (int s = 0; s < 64; ++s) len_lengths[s] = s < 2 ? 2 : s < 6 ? 4 : s < 12 ? 7 : 8;
  dist_lengths = len_lengths;
  std::array<int, 256> freq{};
  for (char c : data) ++freq[static_cast<std::uint8_t>(c)];
  std::vector<int> order(256);
  for (int i = 0; i < 256; ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return freq[a] > freq[b]; });
  // Sixteen 6-bit, 144 8-bit and 96 9-bit codes also sum to 1. The most frequent bytes get the
  // shortest codes, and the stable sort keeps ties in byte order.
  for (int k = 0; k < 256; ++k) lit_lengths[order[k]] = k < 16 ? 6 : k < 160 ? 8 : 9;

  struct Codes {
    std::vector<std::uint32_t> code;
    std::vector<int> len;
  };
  auto canonical = [](const std::vector<int>& lengths) {
    Codes c{std::vector<std::uint32_t>(lengths.size()), lengths};
    std::array<int, 17> count{};
    for (int l : lengths) ++count[l];
    std::array<std::uint32_t, 17> next{};
    std::uint32_t code = 0;
    for (int l = 1; l <= 16; ++l) {
      code = (code + static_cast<std::uint32_t>(count[l - 1])) << 1;
      next[l] = code;
    }
    next[1] = 0;
    code = 0;
    // next[l] becomes the first code of length l. For the length tree, symbols 0 and 1 get 00 and
    // 01, and symbols 2 to 5 get 1000 to 1011.
    for (int l = 1; l <= 16; ++l) {
      next[l] = code;
      code = (code + static_cast<std::uint32_t>(count[l])) << 1;
    }
    // Within one length, codes are given out in rising order of symbol.
    for (std::size_t s = 0; s < lengths.size(); ++s) c.code[s] = next[lengths[s]]++;
    return c;
  };
  Codes lit = canonical(lit_lengths), lens = canonical(len_lengths),
        dists = canonical(dist_lengths);
  BitWriter out;
  auto put_tree = [&](const std::vector<int>& lengths) {
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < lengths.size();) {
      std::size_t run = 1;
      while (i + run < lengths.size() && run < 16 && lengths[i + run] == lengths[i]) ++run;
      // High nibble is the run length less one (runs of 1 to 16), low nibble the code length less
      // one. The length tree gives 0x11, 0x33, 0x56, 0xF7 three times and 0x37, preceded by a
      // count byte of 6.
      bytes.push_back(static_cast<std::uint8_t>(((run - 1) << 4) | (lengths[i] - 1)));
      i += run;
    }
    out.Put(static_cast<std::uint32_t>(bytes.size() - 1), 8);
    for (std::uint8_t b : bytes) out.Put(b, 8);
  };
  // Shannon-Fano codes are the complement of the canonical ones, sent from
  // their most significant bit.
  auto put_code = [&](const Codes& c, int symbol) {
    for (int b = c.len[symbol] - 1; b >= 0; --b) out.Put(((c.code[symbol] >> b) & 1u) ^ 1u, 1);
  };
  // The trees go in this order: literal tree if present, then length, then distance.
  if (literal_tree) put_tree(lit_lengths);
  put_tree(len_lengths);
  put_tree(dist_lengths);
  // Each window leaves 64 high distance values for the distance tree: 4096 / 64 and 8192 / 128.
  const int low_bits = big_window ? 7 : 6;
  const std::size_t min_match = literal_tree ? 3 : 2;
  const std::size_t window = big_window ? 8192 : 4096;
  // Length symbol 63 is followed by an extra byte, so the longest match is min_match + 63 + 255.
  const std::size_t max_len = min_match + 63 + 255;
  std::unordered_map<std::uint32_t, std::size_t> last_seen;
  for (std::size_t i = 0; i < data.size();) {
    std::size_t best_len = 0, best_dist = 0;
    // Matches are found only through equal three-byte keys, so each one is at least 3 long even
    // when min_match is 2.
    if (i + 3 <= data.size()) {
      std::uint32_t key = static_cast<std::uint8_t>(data[i]) |
                          static_cast<std::uint8_t>(data[i + 1]) << 8 |
                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(data[i + 2])) << 16;
      auto it = last_seen.find(key);
      if (it != last_seen.end() && i - it->second <= window) {
        std::size_t j = it->second, len = 0;
        while (i + len < data.size() && len < max_len && data[j + len] == data[i + len]) ++len;
        best_len = len;
        best_dist = i - j;
      }
      last_seen[key] = i;
    }
    if (best_len >= min_match) {
      std::size_t d = best_dist - 1;
      out.Put(0, 1);
      // For example, with the 8 KB window a distance of 300 gives d = 299, sent as 43 in 7 raw
      // bits and then tree symbol 2.
      out.Put(static_cast<std::uint32_t>(d & ((1u << low_bits) - 1)), low_bits);
      put_code(dists, static_cast<int>(d >> low_bits));
      std::size_t l = best_len - min_match;
      // For example, with min_match 3 a length of 70 gives l = 67: symbol 63 and then the byte 4.
      if (l >= 63) {
        put_code(lens, 63);
        out.Put(static_cast<std::uint32_t>(l - 63), 8);
      } else {
        put_code(lens, static_cast<int>(l));
      }
      i += best_len;
    } else {
      out.Put(1, 1);
      std::uint8_t c = static_cast<std::uint8_t>(data[i]);
      if (literal_tree)
        put_code(lit, c);
      else
        out.Put(c, 8);
      ++i;
    }
  }
  return out.Finish();
}

// One entry of a hand-made archive: its stored name and bytes as they lie in
// the file. Unset sizes and CRC follow the data; setting them makes an entry
// that lies about itself.
struct RawEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  // The bytes written after the local header and name, as they are.
  std::string compressed;
  // Used only for the CRC and the default uncompressed size; never written into the archive.
  std::string original;
  std::optional<std::uint32_t> declared_size;  // the uncompressed size both headers claim
  std::string extra;                           // the extra field of both headers
  std::uint32_t local_signature = 0x04034B50;
  std::optional<std::uint32_t> declared_compressed;  // the compressed size both headers claim
  std::uint16_t version_made_by = 10;                // high byte: the host (3 Unix)
  std::uint32_t external_attributes = 0x20;          // Unix mode in the high half
};

// An archive of the entries, central directory and end record included.
inline std::string RawArchiveOf(const std::vector<RawEntry>& entries) {
  // out collects local headers with their data; central collects the directory records that follow
  // them.
  std::string out;
  std::string central;
  for (const RawEntry& r : entries) {
    // The CRC is over the original bytes, not the compressed ones, so changing only original makes
    // the stored CRC disagree with the data.
    std::uint32_t crc = ~UpdateCrc(
        0xFFFFFFFF, reinterpret_cast<const std::uint8_t*>(r.original.data()), r.original.size());
    LocalFileHeader l;
    l.signature = r.local_signature;
    l.version_needed = 10;
    l.flags = r.flags;
    l.method = r.method;
    // A fixed date and time, the same for every entry, so the output does not depend on the clock.
    l.date_time = (45u << 25) | (6u << 21) | (15u << 16) | (12u << 11);
    l.crc32 = crc;
    l.compressed_size =
        r.declared_compressed.value_or(static_cast<std::uint32_t>(r.compressed.size()));
    l.uncompressed_size = r.declared_size.value_or(static_cast<std::uint32_t>(r.original.size()));
    l.name_length = static_cast<std::uint16_t>(r.name.size());
    l.extra_length = static_cast<std::uint16_t>(r.extra.size());
    // The local header is 30 bytes, the central record 46 and the end record 22; each Write fills
    // its buffer.
    std::string lh(30, '\0');
    l.Write(reinterpret_cast<std::uint8_t*>(lh.data()));
    CentralDirHeader c;
    c.signature = 0x02014B50;
    c.version_made_by = r.version_made_by;
    c.version_needed = 10;
    c.flags = r.flags;
    c.method = r.method;
    c.date_time = l.date_time;
    c.crc32 = crc;
    // The central record copies the local sizes, so a declared size shows in both headers.
    c.compressed_size = l.compressed_size;
    c.uncompressed_size = l.uncompressed_size;
    c.name_length = l.name_length;
    c.extra_length = l.extra_length;
    c.external_attributes = r.external_attributes;
    // Taken before this entry is appended, so it points at this entry's local header.
    c.local_header_offset = static_cast<std::uint32_t>(out.size());
    std::string ch(46, '\0');
    c.Write(reinterpret_cast<std::uint8_t*>(ch.data()));
    out += lh + r.name + r.extra + r.compressed;
    central += ch + r.name + r.extra;
  }
  EndCentralRecord e;
  e.entries_this_disk = e.entries_total = static_cast<std::uint16_t>(entries.size());
  e.central_size = static_cast<std::uint32_t>(central.size());
  // The directory starts right after the last entry's data.
  e.central_offset = static_cast<std::uint32_t>(out.size());
  std::string er(22, '\0');
  e.Write(reinterpret_cast<std::uint8_t*>(er.data()));
  return out + central + er;
}

// A one-entry archive with the given method, flags and compressed bytes.
inline std::string RawArchive(const std::string& name, std::uint16_t method, std::uint16_t flags,
                              const std::string& compressed, const std::string& original) {
  // Every other field keeps its default from RawEntry.
  RawEntry r;
  r.name = name;
  r.method = method;
  r.flags = flags;
  r.compressed = compressed;
  r.original = original;
  return RawArchiveOf({r});
}

}  // namespace kelmo::zip::test
