// SPDX-License-Identifier: MIT
#include "forms/rubrica/recent_calls_model.h"

#include "dialer/call_history.h"

namespace telvox {

RecentCallsModel::RecentCallsModel(const CallHistory& history, QObject* parent)
    : QAbstractTableModel(parent), m_history(history)
{
    // Starting with an empty filter lists every call from construction on.
    setFilter({});
}

void RecentCallsModel::setFilter(const QString& text)
{
    // The reset wraps the swap so no view reads the old rows against the new list. m_rows holds
    // positions in the history, not copies of calls.
    beginResetModel();
    m_filter = text;
    m_rows = m_history.matching(text);
    endResetModel();
}

int RecentCallsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecentCallsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant RecentCallsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || size_t(index.row()) >= m_rows.size() || role != Qt::DisplayRole)
        return {};
    // The row maps through m_rows to a position in the history, so the cell shows the live record;
    // callAt uses the same mapping.
    const CallRecord& call = m_history.calls().at(m_rows[size_t(index.row())]);
    switch (index.column()) {
    case 0:
        return ShownTime(call.when);
    case 1:
        return call.name;
    case 2:
        // The number shown is the one the user typed when there is one, otherwise the dialled one,
        // the same choice the window makes when calling again.
        return call.typed.isEmpty() ? call.dialled : call.typed;
    default:
        return call.outcome;
    }
}

QVariant RecentCallsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[] = {"Data e ora", "Nome", "Numero", "Esito"};
    // Sections outside 0 to 3 get no title.
    return section >= 0 && section < 4 ? QString::fromUtf8(kTitles[section]) : QVariant();
}

} // namespace telvox
