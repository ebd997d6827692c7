// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QTreeView;

namespace telvox {

class CallHistory;
class Prompter;
class RecentCallsModel;

// "Chiamate recenti": the calls placed, newest first, filtered by what is
// typed above them. A double click or Enter calls the number again, Delete
// removes a call, "Svuota" clears the list once the user confirms.
class TFormChiamate : public QWidget
{
    Q_OBJECT

public:
    TFormChiamate(Prompter& prompter, CallHistory& history, QWidget* parent = nullptr);

    // Shows the history as it is now.
    void refresh();

    void ElencoDblClick();
    void EliminaClick();
    void SvuotaClick();

Q_SIGNALS:
    // The number to call again, as the user gave it the first time.
    void callRequested(const QString& number);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int currentRow() const;
    void reportFailure(const std::string& why);

    Prompter& m_prompter;
    CallHistory& m_history;
    RecentCallsModel* m_model = nullptr;
    QLineEdit* Filtro = nullptr;
    QTreeView* Elenco = nullptr;
    QPushButton* Svuota = nullptr;
};

} // namespace telvox
