/*
 * Builds ranked result lists from the stored matches and writes them as CSV text or a PDF table.
 * Both kinds of list take the latest match of each relay and lane, total its shots, rank the
 * competitors and join each one back to its start entry. That join goes by position: inside this
 * code a competitor's lane holds its index in the list being ranked, not a lane number, and must
 * be set again whenever the list is split. The writers work from the finished list alone and do
 * not touch the store.
 */
#include "range_control/result_lists.h"

#include <algorithm>
#include <map>
#include <optional>

#include "range_control/ranking.h"
#include "range_control/start_list_csv.h"
#include "reports/pdf_document.h"
#include "session/score_rules.h"

namespace halvik::range {
namespace {

// Pairs ranking data with its match, because a Competitor carries no relay, club or discipline to
// print.
struct Scored {
    MatchRecord match;
    Competitor competitor;
};

// The latest match of each (relay, lane), those of one relay when it is given.
std::vector<Scored> latest_matches(ResultStore& store, long long event_id,
                                   std::optional<int> relay) {
    std::map<std::pair<int, int>, MatchRecord> latest;
    for (const MatchRecord& m : store.matches(event_id)) {  // in the order they were made
        // A repeated relay and lane overwrites the earlier match. The key also sets the order by
        // relay, then lane, which shooters with equal results keep through the stable sort.
        if (!relay || m.entry.relay == *relay) latest[{m.entry.relay, m.entry.lane}] = m;
    }
    std::vector<Scored> scored;
    for (const auto& [key, m] : latest) {
        Competitor c;
        // Ranked together across relays, a lane number alone does not tell shooters apart.
        c.lane = static_cast<int>(scored.size());
        c.shooter = m.entry.shooter;
        c.decimals = m.entry.decimals;
        for (const StoredShot& shot : store.shots(m.id)) {
            c.total = add_to_total(c.total, shot.counted, c.decimals);
            if (shot.inner) ++c.inner_tens;
            c.scores.push_back(shot.counted);
        }
        scored.push_back({m, std::move(c)});
    }
    return scored;
}

// Expects each competitor's lane to equal its index in scored; at() throws std::out_of_range for
// an index beyond the list. The competitors are copied, so the matches are still there to be
// joined after ranking.
ResultList::Group ranked_group(const std::string& discipline, std::vector<Scored> scored) {
    std::vector<Competitor> competitors;
    for (const Scored& s : scored) competitors.push_back(s.competitor);
    ResultList::Group group{discipline, {}};
    for (const RankedCompetitor& r : rank_relay(std::move(competitors))) {
        const Scored& s = scored.at(static_cast<std::size_t>(r.competitor.lane));
        // The lane printed later comes from the match's entry, since the competitor's own lane is
        // just the index.
        group.lines.push_back({r.place, s.match.entry, r.competitor.total, r.competitor.inner_tens,
                               static_cast<int>(r.competitor.scores.size()),
                               string_totals(r.competitor.scores, r.competitor.decimals)});
    }
    return group;
}

std::string strings_text(const ResultLine& line) {
    std::string text;
    for (double total : line.strings) {
        if (!text.empty()) text += ' ';
        text += counted_score_text(total, line.entry.decimals);
    }
    return text;
}

}  // namespace

ResultList relay_result_list(ResultStore& store, long long event_id, const std::string& event,
                             int relay) {
    ResultList list{event + ", relay " + std::to_string(relay), {}};
    auto scored = latest_matches(store, event_id, relay);
    // A relay without matches gets no group at all, which is what makes the PDF say that there are
    // no results yet.
    if (!scored.empty()) list.groups.push_back(ranked_group("", std::move(scored)));
    return list;
}

ResultList event_result_list(ResultStore& store, long long event_id, const std::string& event) {
    ResultList list{event, {}};
    // The map puts the groups in order of discipline name, whatever order the matches were made
    // in.
    std::map<std::string, std::vector<Scored>> by_discipline;
    for (Scored& s : latest_matches(store, event_id, std::nullopt)) {
        by_discipline[s.match.entry.discipline].push_back(std::move(s));
    }
    for (auto& [discipline, scored] : by_discipline) {
        for (std::size_t i = 0; i < scored.size(); ++i) {
            // The indices still refer to the whole event. If the first and third matches share a
            // discipline, their group holds lanes 0 and 2 but has two elements, so 2 would be out
            // of range; they become 0 and 1.
            scored[i].competitor.lane = static_cast<int>(i);
        }
        list.groups.push_back(ranked_group(discipline, std::move(scored)));
    }
    return list;
}

std::string result_list_csv(const ResultList& list) {
    std::string text =
        "place,relay,lane,shooter,club,discipline,series,shots,total,inner_tens,strings\n";
    for (const auto& group : list.groups) {
        for (const ResultLine& l : group.lines) {
            // The discipline comes from the entry, not the group, so a relay list, whose group has
            // no name, still fills that column. The string totals are joined with spaces into one
            // field.
            text += csv_record({std::to_string(l.place), std::to_string(l.entry.relay),
                                std::to_string(l.entry.lane), l.entry.shooter, l.entry.club,
                                l.entry.discipline, l.entry.series, std::to_string(l.shots),
                                counted_score_text(l.total, l.entry.decimals),
                                std::to_string(l.inner_tens), strings_text(l)}) +
                    "\n";
        }
    }
    return text;
}

void write_result_list_pdf(const ResultList& list, const std::filesystem::path& file) {
    constexpr double kLeft = mm(18);
    constexpr double kTop = kA4Height - mm(20);
    constexpr double kBottom = mm(20);
    constexpr double kRow = 15;
    // Place, relay, lane, shooter, club, shots, total, inner tens, strings.
    constexpr double kColumns[] = {0, 30, 62, 92, 222, 322, 357, 397, 437};
    PdfDocument pdf;
    PdfPage page = pdf.add_page();
    double y = kTop;
    // Captures page and y by reference, so a page begun here is also the one the code after it
    // draws on. The room is checked before drawing, and y then moves down to the next free line.
    const auto row = [&](const std::vector<std::string>& cells, PdfFont font) {
        if (y < kBottom) {
            page = pdf.add_page();
            y = kTop;
        }
        for (std::size_t i = 0; i < cells.size() && i < std::size(kColumns); ++i) {
            page.text(kLeft + kColumns[i], y, cells[i], font, 9);
        }
        y -= kRow;
    };
    page.text(kLeft, y, "Results: " + list.title, PdfFont::HelveticaBold, 16);
    y -= 2 * kRow;
    if (list.groups.empty()) page.text(kLeft, y, "No results yet.", PdfFont::Helvetica, 11);
    for (const auto& group : list.groups) {
        if (!group.discipline.empty()) {
            // Keeps a heading with its table: at the limit the heading stands 45 above the bottom
            // margin, the column titles 30 and the first shooter 15, so all three fit on this
            // page.
            if (y < kBottom + 3 * kRow) {
                page = pdf.add_page();
                y = kTop;
            }
            page.text(kLeft, y, group.discipline, PdfFont::HelveticaBold, 12);
            y -= kRow;
        }
        row({"Place", "Relay", "Lane", "Shooter", "Club", "Shots", "Total", "Inner", "Strings"},
            PdfFont::HelveticaBold);
        for (const ResultLine& l : group.lines) {
            row({std::to_string(l.place) + ".", std::to_string(l.entry.relay),
                 std::to_string(l.entry.lane), l.entry.shooter, l.entry.club,
                 std::to_string(l.shots), counted_score_text(l.total, l.entry.decimals),
                 std::to_string(l.inner_tens), strings_text(l)},
                PdfFont::Helvetica);
        }
        y -= kRow;
    }
    pdf.save(file);
}

}  // namespace halvik::range
