// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook.h"
#include "services.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>

class QMenu;
class QTreeView;

namespace telvox {

class TFormMain;
class TFormInserisci;
class PhoneBookModel;
class RubricaTree;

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
    QTreeView* tree() const;
    PhoneBookModel& model() const { return *m_model; }

    // The node selected in the tree (null when none), and selecting one.
    Node* selectedNode() const;
    void selectNode(const Node* node);

    bool FirstActivation = true; // the file has not been loaded yet
    bool Modified = false;       // the tree differs from the file
    std::string LastSearch;      // the last search string

    // Activation: the first one loads the phone book file.
    void FormActivate();

    // rubrica.csv was there at the load but could not be read: it must not
    // be replaced without asking.
    bool bookUnreadable() const { return m_bookUnreadable; }

    // Editing commands.
    void BTN_CancellaClick();
    void AlberoEdited(Node* node, const std::string& text);
    void AggiungiInfo();
    void BTN_AggiungiClick();
    void SU1Click();
    void GIU1Click();
    void PUP_ComprimiClick();
    void PUP_EspandiClick();
    void AlberoKeyPress(const QString& text);
    void Esci1Click();

    // Search and entry actions.
    void AlberoDblClick();
    void BTN_URLClick();
    void BTN_EmailClick();
    void BTN_CercaClick();
    void BTN_CercaAncoraClick();

    // Import and export.
    void ImportaRubrica1Click();
    void EsportaRubrica1Click();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void buildMenus();
    void buildToolBar(QWidget* panel);
    void moveInfoLine(int step);
    void searchFrom(Node* start, bool includeStart);

    Services m_services;
    QString m_directory;
    PhoneBook m_book;
    std::unique_ptr<PhoneBookModel> m_model;
    RubricaTree* Albero = nullptr;
    QMenu* PopupMenu1 = nullptr;
    TFormMain* m_formMain = nullptr;
    TFormInserisci* m_formInserisci = nullptr;
    QString m_lastImportFile; // offered again by the next import
    QString m_lastExportFile; // offered again by the next export
    bool m_shownOnce = false;
    bool m_bookUnreadable = false;
};

} // namespace telvox
