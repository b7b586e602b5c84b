/*
 * Presents the lanes of the range engine as a read-only table of ready-made texts. refresh() reads
 * the engine's lanes and match book, builds a complete new set of rows and then tells the views
 * what changed; data() only serves those stored rows. Ages such as "5 s ago" are therefore as old
 * as the last refresh.
 */
#include "ui/range_lanes_model.h"

#include <QColor>
#include <algorithm>

#include "range_control/range_engine.h"
#include "session/score_rules.h"

namespace halvik::range {

QColor RangeLanesModel::lost_colour() {
    return {255, 190, 190};
}

QColor RangeLanesModel::not_followed_colour() {
    return {255, 225, 160};
}

RangeLanesModel::RangeLanesModel(RangeEngine& engine, Clock& clock, QObject* parent)
    : QAbstractTableModel(parent), engine_(engine), clock_(clock) {
    refresh();
}

// The new rows are built aside and swapped in at the end, so views keep seeing the old ones until
// the change is announced.
void RangeLanesModel::refresh() {
    std::vector<Row> rows;
    const double now = clock_.now();
    for (const auto& [lane, lane_row] : engine_.lanes().rows()) {
        Row row;
        row.lane = lane;
        QStringList& c = row.cells;
        // Every column gets an empty text first, so the assignments below have a place to write to
        // and a lane without a match shows blanks.
        for (int i = 0; i < COLUMNS; ++i) c << QString();
        c[LANE] = QString::number(lane);
        c[STATION] =
            QString::fromStdString(lane_row.address) + ":" + QString::number(lane_row.port);
        c[STATUS] = QString::fromStdString(lane_row.status.empty() ? "-" : lane_row.status);
        if (const auto match = engine_.book().current_match(lane)) {
            const MatchRecord* m = engine_.book().match(*match);
            const Standing s = engine_.book().standing(*match);
            c[SHOOTER] = QString::fromStdString(m->entry.shooter);
            c[DISCIPLINE] = QString::fromStdString(m->entry.discipline);
            // Shots fired against shots planned, for example "12 / 40".
            c[SHOTS] = QString::number(s.shots) + " / " + QString::number(m->entry.shots);
            c[TOTAL] = QString::fromStdString(counted_score_text(s.total, m->entry.decimals));
            c[INNER] = QString::number(s.inner_tens);
            if (s.last_shot) {
                c[LAST_SHOT] = QString::fromStdString(
                    shot_text(s.last_shot->score_text, s.last_shot->x, s.last_shot->y));
            }
        }
        // Without a message time above zero the cell stays blank. Otherwise the age is cut to
        // whole seconds: now 105.7 and last message 100.2 give "5 s ago".
        if (lane_row.last_message > 0) {
            c[HEARD] = QString::number(static_cast<int>(now - lane_row.last_message)) + " s ago";
        }
        // Both conditions can hold at once; their texts are then joined with "; ", and "ok"
        // appears only when neither does.
        QStringList state;
        if (lane_row.lost_since) {
            row.lost = true;
            state << "LOST for " + QString::number(static_cast<int>(now - *lane_row.lost_since)) +
                         " s";
        }
        if (!lane_row.not_followed.empty()) {
            row.not_followed = true;
            state << QString::fromStdString(lane_row.not_followed);
        }
        c[STATE] = state.isEmpty() ? QStringLiteral("ok") : state.join("; ");
        rows.push_back(std::move(row));
    }
    // The sizes are compared first because this form of std::equal reads as many elements from
    // rows_ as rows has.
    const bool same_lanes = rows.size() == rows_.size() &&
                            std::equal(rows.begin(), rows.end(), rows_.begin(),
                                       [](const Row& a, const Row& b) { return a.lane == b.lane; });
    // With the same lanes in the same order only the contents are announced, which lets views keep
    // their selection and scroll position. A lane added, removed or moved needs the full reset
    // below.
    if (same_lanes) {
        rows_ = std::move(rows);
        // An empty table has no valid corner indexes to announce.
        if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, COLUMNS - 1));
        return;
    }
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

// Throws std::out_of_range for a row that does not exist.
int RangeLanesModel::lane_at(int row) const {
    return rows_.at(static_cast<std::size_t>(row)).lane;
}

int RangeLanesModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int RangeLanesModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : COLUMNS;
}

QVariant RangeLanesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const Row& row = rows_.at(static_cast<std::size_t>(index.row()));
    if (role == Qt::DisplayRole) return row.cells.at(index.column());
    if (role == Qt::BackgroundRole) {
        // Lost is tested first, so a lane that is both lost and not followed gets the lost colour.
        if (row.lost) return lost_colour();
        if (row.not_followed) return not_followed_colour();
    }
    return {};
}

QVariant RangeLanesModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // The names have to stand in the order of the column constants used in refresh(), since
    // section is the index.
    static const char* const kNames[COLUMNS] = {
        "Lane",  "Station",    "Status",    "Shooter",      "Discipline", "Shots",
        "Total", "Inner tens", "Last shot", "Last message", "State"};
    return QString(kNames[section]);
}

}  // namespace halvik::range
