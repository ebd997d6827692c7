// SPDX-License-Identifier: MIT
#pragma once

#include "sharing/address_book_finder.h"
#include "sharing/sharing_config.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telvox {

class Prompter;

namespace sharing {
class SharedBook;
}

// "Rubrica condivisa": where the phone book is shared (server, user,
// password), which of the user's address books, switched on or off, and a
// sync on demand. It only asks and hands over: the shared book keeps the
// settings and runs the syncs.
class SharingDialog : public QDialog
{
    Q_OBJECT

public:
    SharingDialog(Prompter& prompter, sharing::SharedBook& book, QWidget* parent = nullptr);

    // Searching runs on a thread of its own; true while it does.
    bool searching() const { return m_finder.isRunning(); }

    void CercaRubricheClick();
    void SincronizzaOraClick();
    void accept() override;

private:
    // The settings as the controls show them; false (and the user told)
    // when they cannot be used.
    bool gather(sharing::SharingConfig& config, bool needBook);
    void found();
    bool store();

    Prompter& m_prompter;
    sharing::SharedBook& m_book;
    sharing::SharingConfig m_config; // trust given here is kept until OK
    sharing::AddressBookFinder m_finder;
    QLineEdit* m_server = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_search = nullptr;
    QComboBox* m_books = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLabel* m_state = nullptr;
};

} // namespace telvox
