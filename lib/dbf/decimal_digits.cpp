// Decimal digits of numbers for index keys. Layer: index keys, below the
// formats that store numbers as text or decimal digits.
#include "decimal_digits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace kelmo::dbf {

namespace {

// The powers of ten a double holds exactly.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr int kLargestExactPower = 22;

// A scaled number below 2^40 is off its exact value by at most 2^-14, so a
// fraction further than kTieMargin from one half rounds as the exact value
// does; the others (ties and near-ties) are left to std::to_chars.
constexpr double kScaledLimit = 1099511627776.0;
constexpr double kTieMargin = 1.0 / 4096;

// The digits of n, most significant first, ending at end; answers where
// they begin.
char* WriteDigitsBackwards(uint64_t n, char* end) {
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n);
  return end;
}

}  // namespace

size_t FixedDecimalText(double magnitude, int decimals, char* out, size_t size) {
  const double scaled = magnitude * kPowersOfTen[decimals];
  if (scaled >= 0 && scaled < kScaledLimit) {
    const double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) > kTieMargin) {
      uint64_t n = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
      char text[48];
      char* end = text + sizeof text;
      char* begin = end;
      for (int i = 0; i < decimals; ++i) {
        *--begin = static_cast<char>('0' + n % 10);
        n /= 10;
      }
      if (decimals > 0) *--begin = '.';
      begin = WriteDigitsBackwards(n, begin);
      const size_t length = static_cast<size_t>(end - begin);
      if (length > size) return 0;
      std::memcpy(out, begin, length);
      return length;
    }
  }
  auto result = std::to_chars(out, out + size, magnitude, std::chars_format::fixed, decimals);
  return result.ec == std::errc() ? static_cast<size_t>(result.ptr - out) : 0;
}

int SignificantDecimalDigits(double magnitude, char digits[15], int& exponent) {
  // A decimal x = m x 10^-k of at most 15 digits is what a number rounds to
  // at 15 digits when the number is the double nearest to x or the one next
  // to it: both lie within 1.5 units of their last place of x, which is less
  // than half a unit of the 15th digit. Numbers read back from decimal
  // digits are often the one next to it.
  uint64_t bits;
  std::memcpy(&bits, &magnitude, 8);
  for (int k = 0; k <= kLargestExactPower; ++k) {
    const double scaled = magnitude * kPowersOfTen[k];
    if (scaled >= 1e15) break;
    const double whole = std::nearbyint(scaled);
    if (whole < 1 || whole >= 1e15) continue;
    const double nearest = whole / kPowersOfTen[k];
    uint64_t nearestBits;
    std::memcpy(&nearestBits, &nearest, 8);
    if (nearestBits - bits + 1 <= 2) {
      char text[20];
      char* end = text + sizeof text;
      const char* begin = WriteDigitsBackwards(static_cast<uint64_t>(whole), end);
      exponent = static_cast<int>(end - begin) - k;
      while (end[-1] == '0') --end;
      const int count = static_cast<int>(end - begin);
      std::memcpy(digits, begin, static_cast<size_t>(count));
      return count;
    }
  }
  // d.dddddddddddddde±XX
  char text[40] = {};
  std::to_chars(text, text + sizeof text - 1, magnitude, std::chars_format::scientific, 14);
  digits[0] = text[0];
  std::memcpy(digits + 1, text + 2, 14);
  exponent = std::atoi(std::strchr(text, 'e') + 1) + 1;
  int count = 15;
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

size_t RoundedDecimalText(std::string_view text, int decimals, char* out, size_t size) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // The digits before the point without leading zeros, and those after it.
  size_t wholeBegin = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  std::string_view whole = text.substr(wholeBegin, i - wholeBegin);
  std::string_view fraction;
  if (i < text.size() && text[i] == '.') {
    const size_t fractionBegin = ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    fraction = text.substr(fractionBegin, i - fractionBegin);
  }
  if (i != text.size() || (whole.empty() && fraction.empty()) || decimals < 0) return 0;
  while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);

  // The kept digits, whole and fraction in one run, with room for a carry.
  const size_t places = static_cast<size_t>(decimals);
  const size_t kept = std::max<size_t>(whole.size(), 1) + places;
  if (kept + 3 > size) return 0;
  char* digits = out + 2;  // a sign and a carried digit may precede them
  size_t n = 0;
  if (whole.empty()) digits[n++] = '0';
  for (char c : whole) digits[n++] = c;
  for (size_t k = 0; k < places; ++k) digits[n++] = k < fraction.size() ? fraction[k] : '0';

  // Rounding by the dropped digits: above a half up, a half to the even digit.
  if (fraction.size() > places) {
    const char first = fraction[places];
    const bool beyondHalf =
        first > '5' || (first == '5' && fraction.substr(places + 1).find_first_not_of('0') !=
                                            std::string_view::npos);
    const bool up = beyondHalf || (first == '5' && (digits[n - 1] - '0') % 2 == 1);
    if (up) {
      size_t k = n;
      while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
      if (k == 0) {
        *--digits = '1';
        ++n;
      } else {
        ++digits[k - 1];
      }
    }
  }
  const size_t wholeDigits = n - places;
  const bool zero = std::string_view(digits, n).find_first_not_of('0') == std::string_view::npos;
  // Laid out from the start of out: sign, whole digits, point, decimals
  // (memmove, as the digits sit a place or two further on).
  char* p = out;
  if (negative && !zero) *p++ = '-';
  std::memmove(p, digits, wholeDigits);
  p += wholeDigits;
  if (places > 0) {
    std::memmove(p + 1, digits + wholeDigits, places);
    *p = '.';
    p += places + 1;
  }
  return static_cast<size_t>(p - out);
}

}  // namespace kelmo::dbf
