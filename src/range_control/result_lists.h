#pragma once
// The result lists the officer hands out: one relay, or the whole event with each discipline
// ranked on its own (scores of different disciplines do not compare). Read from the store, so a
// list can be made again after the program restarted. Written as CSV and as a PDF page set.

#include <filesystem>
#include <string>
#include <vector>

#include "range_control/result_store.h"

namespace halvik::range {

struct ResultLine {
    int place = 0;
    StartEntry entry;
    double total = 0;
    int inner_tens = 0;
    int shots = 0;
    std::vector<double> strings;  // the totals of each string of ten, from the first
};

struct ResultList {
    std::string title;  // "Club evening, relay 1"
    // Each ranked group in its order: one for a relay, one per discipline for an event.
    struct Group {
        std::string discipline;
        std::vector<ResultLine> lines;
    };
    std::vector<Group> groups;
};

// The latest match of every lane of the relay, ranked.
ResultList relay_result_list(ResultStore& store, long long event_id, const std::string& event,
                             int relay);
// The latest match of every lane of every relay, ranked within each discipline.
ResultList event_result_list(ResultStore& store, long long event_id, const std::string& event);

// place,relay,lane,shooter,club,discipline,series,shots,total,inner_tens,strings
std::string result_list_csv(const ResultList& list);
// A4 pages: the title, then each group under its discipline, a table row per shooter.
void write_result_list_pdf(const ResultList& list, const std::filesystem::path& file);

}  // namespace halvik::range
