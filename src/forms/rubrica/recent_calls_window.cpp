// SPDX-License-Identifier: MIT
#include "forms/rubrica/recent_calls_window.h"

#include "dialer/call_history.h"
#include "forms/common/error_display.h"
#include "forms/rubrica/recent_calls_model.h"
#include "platform/api/prompter.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace telvox {

TFormChiamate::TFormChiamate(Prompter& prompter, CallHistory& history, QWidget* parent)
    : QWidget(parent, Qt::Window), m_prompter(prompter), m_history(history)
{
    setObjectName("FormChiamate");
    setWindowTitle("Chiamate recenti");
    resize(480, 360);

    Filtro = new QLineEdit(this);
    Filtro->setObjectName("Filtro");
    Filtro->setPlaceholderText("Filtra per nome, numero, data o esito");
    Filtro->setClearButtonEnabled(true);

    // The model and all widgets are parented to the window, which deletes them with itself.
    m_model = new RecentCallsModel(m_history, this);
    Elenco = new QTreeView(this);
    Elenco->setObjectName("Elenco");
    Elenco->setModel(m_model);
    Elenco->setRootIsDecorated(false);
    // Uniform row heights spare the view from measuring each row, which keeps a long history quick
    // to show.
    Elenco->setUniformRowHeights(true);
    Elenco->setAllColumnsShowFocus(true);
    Elenco->setSelectionMode(QAbstractItemView::SingleSelection);
    // With no editing, a double click only activates the row, which calls the number.
    Elenco->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Elenco->header()->setStretchLastSection(true);
    // Wide enough for a whole time and a name; the outcome takes the rest.
    const QFontMetrics metrics = Elenco->fontMetrics();
    // Each width is measured from a sample text in the view's font; the extra 16 pixels leave room
    // next to the time.
    Elenco->setColumnWidth(0, metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00")) + 16);
    Elenco->setColumnWidth(1, metrics.horizontalAdvance(QStringLiteral("Cognome Nome Cog")));
    Elenco->setColumnWidth(2, metrics.horizontalAdvance(QStringLiteral("+00 000 000 0000")));
    // This filter on the list handles Enter and Delete pressed there.
    Elenco->installEventFilter(this);

    Svuota = new QPushButton("Svuota", this);
    Svuota->setObjectName("Svuota");
    // Not a default button, so Enter never clears the list; Enter is handled by the event filter
    // and calls the current row instead.
    Svuota->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Svuota);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Filtro);
    layout->addWidget(Elenco);
    layout->addLayout(buttons);

    // Each keystroke in the filter rebuilds the rows and makes the newest match current again.
    connect(Filtro, &QLineEdit::textChanged, this, &TFormChiamate::refresh);
    connect(Elenco, &QTreeView::activated, this, &TFormChiamate::ElencoDblClick);
    connect(Svuota, &QPushButton::clicked, this, &TFormChiamate::SvuotaClick);
    // Keys typed in the filter that belong to the list go to the list.
    Filtro->installEventFilter(this);
}

void TFormChiamate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshing on each show brings in calls placed while the window was hidden; focus goes to
    // the filter so typing filters at once.
    refresh();
    Filtro->setFocus();
}

void TFormChiamate::refresh()
{
    // The newest call shown is the current one: Enter calls it.
    m_model->setFilter(Filtro->text());
    // With no match there is no current index, so currentRow gives -1 and Enter and Delete do
    // nothing.
    if (m_model->rowCount() > 0)
        Elenco->setCurrentIndex(m_model->index(0, 0));
}

int TFormChiamate::currentRow() const
{
    const QModelIndex current = Elenco->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TFormChiamate::ElencoDblClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    const CallRecord& call = m_history.calls().at(m_model->callAt(row));
    Q_EMIT callRequested(call.typed.isEmpty() ? call.dialled : call.typed);
}

void TFormChiamate::EliminaClick()
{
    const int row = currentRow();
    if (row < 0)
        return;
    // remove returns a reason text that reportFailure shows only when it is not empty. After the
    // refresh the row kept current is the same or the new last: deleting row 5 of 6 leaves 5 rows,
    // and min(5, 4) makes row 4 current.
    const std::string why = m_history.remove(m_model->callAt(row));
    refresh();
    if (m_model->rowCount() > 0)
        Elenco->setCurrentIndex(m_model->index(std::min(row, m_model->rowCount() - 1), 0));
    // The failure is shown after the refresh, so the list already matches the history even when
    // writing failed.
    reportFailure(why);
}

void TFormChiamate::SvuotaClick()
{
    // An empty history asks nothing.
    if (m_history.calls().empty())
        return;
    if (m_prompter.message(MessageKind::Confirmation, "Cancellare tutte le chiamate recenti?", MessageButtons::YesNo) !=
        Answer::Yes)
        return;
    const std::string why = m_history.clear();
    refresh();
    reportFailure(why);
}

void TFormChiamate::reportFailure(const std::string& why)
{
    if (!why.empty())
        ShowError(m_prompter, "Impossibile scrivere l'elenco delle chiamate:\n" + QString::fromStdString(why));
}

bool TFormChiamate::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Enter in either the filter or the list calls the current row; returning true keeps the key
    // from reaching the widget.
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (enter) {
        ElencoDblClick();
        return true;
    }
    // Delete is taken only in the list, so in the filter it still deletes text.
    if (watched == Elenco && key->key() == Qt::Key_Delete) {
        EliminaClick();
        return true;
    }
    if (watched == Filtro && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
        // The row is clamped to the list: Up from row 0 stays at 0, and Down with no current row
        // (-1) goes to 0. With no rows nothing is set, yet the key is still consumed.
        const int row =
            std::clamp(currentRow() + (key->key() == Qt::Key_Up ? -1 : 1), 0, std::max(0, m_model->rowCount() - 1));
        if (m_model->rowCount() > 0)
            Elenco->setCurrentIndex(m_model->index(row, 0));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace telvox
