// Decimal digits of numbers for the index keys that store numbers as text
// (.ntx) or as decimal digits (.mdx): the same digits std::to_chars gives,
// found without it for the numbers tables mostly hold (few decimals, at most
// 15 significant digits), since a build forms one key per record.
//
// Cost: a few multiplications for such numbers; std::to_chars for others.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelmo::dbf {

// A non-negative finite number in fixed notation with decimals (0..18)
// digits after the point, exactly as std::to_chars(fixed, decimals) writes
// it, into out; answers the length, 0 when it does not fit size bytes.
size_t FixedDecimalText(double magnitude, int decimals, char* out, size_t size);

// A positive finite number rounded to 15 significant digits as
// std::to_chars(scientific, 14) rounds it: the digits (as '0'..'9', trailing
// zeros dropped) into digits, their count as the answer, and the decimal
// exponent e with the number = 0.d1d2d3... x 10^e.
int SignificantDecimalDigits(double magnitude, char digits[15], int& exponent);

// Plain decimal text (leading blanks, at most one sign, digits with at most
// one ".") rounded to decimals places, halves to the even digit, written as
// fixed notation of that many places: exact however many digits the text
// has, where the double it reads as holds only 15. A zero has no sign.
// Answers the length written into out; 0 when the text is no plain decimal
// (an exponent, no digit, any other character) or does not fit size bytes.
size_t RoundedDecimalText(std::string_view text, int decimals, char* out, size_t size);

}  // namespace kelmo::dbf
