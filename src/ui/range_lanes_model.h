#pragma once
// The lanes table of the officer's window: one row per lane that called in, what its station
// last said and where its match stands. A lane that was lost or did not follow a command says
// so in words in the State column and in the colour of its row.

#include <QAbstractTableModel>
#include <vector>

namespace halvik {
class Clock;
}

namespace halvik::range {

class RangeEngine;

class RangeLanesModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    enum Column {
        LANE,
        STATION,
        STATUS,
        SHOOTER,
        DISCIPLINE,
        SHOTS,
        TOTAL,
        INNER,
        LAST_SHOT,
        HEARD,
        STATE,
        COLUMNS
    };
    // The colours of a row that needs the officer.
    static QColor lost_colour();
    static QColor not_followed_colour();

    RangeLanesModel(RangeEngine& engine, Clock& clock, QObject* parent = nullptr);

    // Reads the engine again; the rows keep their selection while the lanes stay the same.
    void refresh();
    int lane_at(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  private:
    struct Row {
        int lane = 0;
        QStringList cells;
        bool lost = false;
        bool not_followed = false;
    };
    RangeEngine& engine_;
    Clock& clock_;
    std::vector<Row> rows_;
};

}  // namespace halvik::range
