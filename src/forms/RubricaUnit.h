// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook.h"
#include "services.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>

class QTreeView;

namespace telvox {

class TFormMain;
class TFormInserisci;
class PhoneBookModel;

// The phone book window: the contact tree, its file, and its commands.
class TFormRubrica : public QMainWindow
{
    Q_OBJECT

public:
    // directory: where rubrica.csv and its backups live.
    TFormRubrica(Services services, QString directory, QWidget* parent = nullptr);
    ~TFormRubrica() override;

    // Wired at start-up, once all windows exist.
    void setWindows(TFormMain* formMain, TFormInserisci* formInserisci);

    // Files one contact line; sets Modified when it merged into a contact.
    void AddContactLine(const std::string& line);

    PhoneBook& phoneBook() { return m_book; }
    const QString& directory() const { return m_directory; }
    QTreeView* tree() const { return Albero; }

    bool FirstActivation = true; // the file has not been loaded yet
    bool Modified = false;       // the tree differs from the file
    std::string LastSearch;      // the last search string

protected:
    bool event(QEvent* e) override;

private:
    void FormCreate();
    void FormActivate();

    Services m_services;
    QString m_directory;
    PhoneBook m_book;
    std::unique_ptr<PhoneBookModel> m_model;
    QTreeView* Albero = nullptr;
    TFormMain* m_formMain = nullptr;
    TFormInserisci* m_formInserisci = nullptr;
};

} // namespace telvox
