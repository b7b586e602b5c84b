#pragma once
// The arithmetic of scores: one-decimal rounding, the running total, the strings of ten, and
// the texts in which scores leave the station.

#include <string>
#include <vector>

#include <vector>
#include "core/decimal_text.h"

namespace halvik {

// Rounded to one decimal, halves away from zero.
double round_one_decimal(double value);

// The running total after adding (or, with a negative s, removing) one score: rounded to one
// decimal in decimal scoring, the integer part of that in integer scoring.
double add_to_total(double total, double s, bool decimals);

// Appends s to the current string; the 11th score restarts the string with s alone, and the
// 10th appends the string's sum (unrounded) to `series`.
void append_to_strings(double s, std::vector<double>& current_string, std::vector<double>& series);
// Both rebuilt from all scores by the same rule.
void rebuild_strings(const std::vector<double>& all_shots, std::vector<double>& current_string,
                     std::vector<double>& series);

// A score as counted: "%d" in integer scoring, "%.1f" otherwise.
std::string counted_score_text(double score, bool decimals);

}  // namespace halvik
