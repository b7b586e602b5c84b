#pragma once
// One score line of a report: "Series %d:", the shots of the series and its total.

#include <string>
#include <vector>

#include "reports/pdf_document.h"

namespace halvik {

// Draws the line with its "Series %d:" text at (x, y): the shot texts from x + 70, 40 points
// apart, then 20 points further the series total in bold (one decimal in decimal scoring, the
// whole sum in integer scoring). `score_texts` are the series' entries of create_scores.
PdfPage& make_string(double x, double y, const std::vector<double>& series_scores, PdfPage& page,
                     int series_number, bool decimals, const std::vector<std::string>& score_texts);

// The sum of a series as the reports write it.
std::string series_sum_text(const std::vector<double>& series_scores, bool decimals);

}  // namespace halvik
