// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractTableModel>

#include <vector>

namespace telvox {

class CallHistory;

// The calls of the history that match a filter, newest first, as a table:
// time, name, number, outcome. Rows are made when shown, so ten thousand
// calls open at once.
class RecentCallsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecentCallsModel(const CallHistory& history, QObject* parent = nullptr);

    // Shows the calls holding `text` (all for an empty text); call it again
    // after the history changed.
    void setFilter(const QString& text);
    // The position in the history of the call shown in `row`.
    size_t callAt(int row) const { return m_rows.at(size_t(row)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CallHistory& m_history;
    QString m_filter;
    std::vector<size_t> m_rows;
};

} // namespace telvox
