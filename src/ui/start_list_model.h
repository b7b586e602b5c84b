#pragma once
// The start list editor's table: the eight columns of the start list CSV, every cell text the
// officer may change. Nothing is checked while editing; the list is read back through the
// start list reader when it is saved, so an edited list is refused exactly as a file would be.

#include <QAbstractTableModel>
#include <string>
#include <vector>

#include "range_control/start_list.h"

namespace halvik::range {

class StartListModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    static constexpr int kColumns = 8;
    explicit StartListModel(QObject* parent = nullptr);

    void load(const StartList& list);
    // A new line below the last, numbered after it.
    void add_entry();
    void remove_entries(std::vector<int> rows);
    // The records as typed, in the columns' order.
    const std::vector<std::vector<std::string>>& records() const { return records_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    std::vector<std::vector<std::string>> records_;
};

}  // namespace halvik::range
