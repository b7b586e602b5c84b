/*
 * Backs an editable Qt table with rows of plain strings, one string per column. load() replaces
 * all rows with the fields of a start list, while the view's edits reach setData(), which
 * overwrites a single string as typed. Changes to the number of rows sit between Qt's begin and
 * end calls, so attached views stay in step with records_.
 */
#include "ui/start_list_model.h"

#include <algorithm>
#include <functional>

#include "range_control/start_list_csv.h"

namespace halvik::range {

StartListModel::StartListModel(QObject* parent) : QAbstractTableModel(parent) {}

void StartListModel::load(const StartList& list) {
    beginResetModel();
    records_.clear();
    for (const StartEntry& e : list.entries()) records_.push_back(start_list_fields(e));
    endResetModel();
}

void StartListModel::add_entry() {
    std::vector<std::string> record{"1", "1", "", "", "", "", "OFF", "60"};
    // The new line follows the last one: relay, discipline and shot count carry over, shooter and
    // club are emptied, and lane 7 becomes lane 8.
    if (!records_.empty()) {
        record = records_.back();
        record[2] = record[3] = "";
        try {
            record[1] = std::to_string(std::stoi(record[1]) + 1);
        } catch (const std::exception&) {
            // A lane that does not start with a number, or is too large for an int, leaves the new
            // lane blank.
            record[1] = "";
        }
    }
    const int row = rowCount();
    beginInsertRows({}, row, row);
    records_.push_back(std::move(record));
    endInsertRows();
}

void StartListModel::remove_entries(std::vector<int> rows) {
    // Highest row first, so an erase never shifts a row still to be removed: {1, 3, 3} removes 3,
    // then 1. Sorting also puts duplicates side by side, which unique() needs.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        if (row < 0 || row >= rowCount()) continue;
        beginRemoveRows({}, row, row);
        records_.erase(records_.begin() + row);
        endRemoveRows();
    }
}

int StartListModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells have no children in a flat table.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int StartListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kColumns;
}

QVariant StartListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole)) return {};
    return QString::fromStdString(records_.at(static_cast<std::size_t>(index.row()))
                                      .at(static_cast<std::size_t>(index.column())));
}

bool StartListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    records_.at(static_cast<std::size_t>(index.row()))
        .at(static_cast<std::size_t>(index.column())) = value.toString().toStdString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags StartListModel::flags(const QModelIndex& index) const {
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant StartListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    static const char* const kNames[kColumns] = {"Relay",      "Lane",   "Shooter",  "Club",
                                                 "Discipline", "Series", "Decimals", "Shots"};
    return QString(kNames[section]);
}

}  // namespace halvik::range
