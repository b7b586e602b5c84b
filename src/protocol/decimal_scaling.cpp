/*
 * Scales a double by working on its decimal digits, so binary error in a product cannot change the
 * count. shifted_decimal turns the value into text and moves the point, add_offset does the signed
 * addition, and rounded reduces the result to an integer. scale_decimal runs these in order and
 * then applies the limits.
 */
#include "protocol/decimal_scaling.h"

#include <charconv>
#include <cmath>
#include <string>

namespace halvik {
namespace {

// Integer parts beyond this are out of every range we check; keeps the arithmetic in 64 bits.
constexpr std::uint64_t kHuge = 1'000'000'000'000'000ULL;

// The sign is kept apart from the digits, so -0.4 stays negative even though its whole part is 0.
struct Fixed {
    bool negative = false;
    std::uint64_t whole = 0;  // saturates at kHuge
    std::string fraction;     // digits after the point, no trailing zeros
};

void strip_trailing_zeros(std::string& digits) {
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
    }
}

std::uint64_t whole_from_digits(const std::string& digits) {
    std::uint64_t whole = 0;
    for (char c : digits) {
        // Here whole is still below kHuge, so ten times it plus a digit fits in 64 bits.
        whole = whole * 10 + static_cast<std::uint64_t>(c - '0');
        if (whole >= kHuge) {
            return kHuge;
        }
    }
    return whole;
}

// The shortest decimal text of |value| with its point moved `shift` places to the right.
Fixed shifted_decimal(double value, int shift) {
    // Fixed notation needs at most 309 digits for the largest double and fewer than 350 characters
    // for the smallest.
    char buffer[400];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    std::string text(buffer, ec == std::errc{} ? end : buffer);
    Fixed result;
    result.negative = std::signbit(value);
    const auto point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Each step moves one fraction digit across, or appends a zero when none is left: 300.03
    // shifted by 2 gives 30003, and 1.5 gives 150. Leading zeros, as in 005 from 0.05, do no harm
    // when the digits are read.
    for (int i = 0; i < shift; ++i) {
        if (fraction.empty()) {
            whole += '0';
        } else {
            whole += fraction.front();
            fraction.erase(0, 1);
        }
    }
    strip_trailing_zeros(fraction);
    result.whole = whole_from_digits(whole);
    result.fraction = fraction;
    return result;
}

// 1 - 0.F for a non-empty fraction F without trailing zeros.
std::string complement(const std::string& fraction) {
    std::string result = fraction;
    for (std::size_t i = 0; i + 1 < result.size(); ++i) {
        result[i] = static_cast<char>('9' - (result[i] - '0'));
    }
    // The other digits are taken from 9 and the last from 10: 025 gives 975. The last digit must
    // not be zero, or 10 - 0 would not fit in one character.
    result.back() = static_cast<char>('0' + (10 - (result.back() - '0')));
    strip_trailing_zeros(result);
    return result;
}

// Adds a non-negative integer to a signed decimal; returns the result with its sign.
Fixed add_offset(Fixed x, std::uint64_t offset) {
    if (offset == 0) {
        return x;
    }
    if (!x.negative) {
        x.whole = std::min(kHuge, x.whole + offset);
        return x;
    }
    // offset - |x|
    const bool magnitude_exceeds = x.whole > offset || (x.whole == offset && !x.fraction.empty());
    if (magnitude_exceeds) {
        x.whole -= offset;
        return x;  // still negative
    }
    Fixed result;
    if (x.fraction.empty()) {
        result.whole = offset - x.whole;
    } else {
        // A fraction borrows one from the whole part: -2.5 + 10000 gives 10000 - 2 - 1 = 9997 and
        // the fraction 5.
        result.whole = offset - x.whole - 1;
        result.fraction = complement(x.fraction);
    }
    return result;
}

std::uint64_t rounded(const Fixed& x, Rounding rounding) {
    if (rounding == Rounding::TRUNCATE || x.fraction.empty()) {
        return x.whole;
    }
    // Without trailing zeros, an exact half is just "5", and it goes to the even neighbour: 2.5
    // gives 2, 3.5 gives 4. A longer fraction that starts with 5, such as 51, is above half and
    // rounds up.
    if (x.fraction == "5") {
        return x.whole % 2 == 0 ? x.whole : x.whole + 1;
    }
    return x.fraction.front() >= '5' ? x.whole + 1 : x.whole;
}

}  // namespace

std::optional<std::uint64_t> scale_decimal(double value, int shift, std::int64_t offset,
                                           Rounding rounding, bool negative_fails,
                                           std::uint64_t max) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    Fixed x = shifted_decimal(value, shift);
    if (offset >= 0) {
        x = add_offset(x, static_cast<std::uint64_t>(offset));
    } else {
        // add_offset takes only non-negative offsets, so x - k is computed as -(-x + k): 5 with
        // offset -2 becomes -5 + 2 = -3, then 3.
        x.negative = !x.negative;
        x = add_offset(x, static_cast<std::uint64_t>(-offset));
        x.negative = !x.negative;
    }
    const std::uint64_t magnitude = rounded(x, rounding);
    if (magnitude > max || (negative_fails && x.negative && magnitude != 0)) {
        return std::nullopt;
    }
    return magnitude;
}

}  // namespace halvik
