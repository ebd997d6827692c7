// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/services.h"

#include <QMainWindow>
#include <QString>

#include <memory>
#include <string>
#include <utility>

class QMenu;
class QTreeView;

namespace telvox {

struct EntryAction;
class Node;
class PhoneBookDocument;
class PhoneBookModel;
class RubricaTree;

// The phone book window: shows the shared phone book as a tree and runs its
// commands on it. What it cannot do itself (dial a number, take a new
// contact) it asks for with a signal.
class TFormRubrica : public QMainWindow
{
    Q_OBJECT

public:
    TFormRubrica(Services services, PhoneBookDocument& document, QWidget* parent = nullptr);
    ~TFormRubrica() override;

    QTreeView* tree() const;
    PhoneBookModel& model() const { return *m_model; }

    // The node selected in the tree (null when none), and selecting one.
    Node* selectedNode() const;
    void selectNode(const Node* node);

    // The file has not been loaded yet; the tree differs from the file.
    bool FirstActivation() const;
    bool Modified() const;

    // The last search string, kept for the next search.
    const std::string& LastSearch() const { return m_lastSearch; }
    void setLastSearch(std::string text) { m_lastSearch = std::move(text); }

    // Activation: the first one loads the phone book file.
    void FormActivate();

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
    void ChiamateRecentiClick();
    void BTN_CercaClick();
    void BTN_CercaAncoraClick();

    // Import and export.
    void ImportaRubrica1Click();
    void EsportaRubrica1Click();

Q_SIGNALS:
    // The call command found a number to dial.
    void callRequested(const QString& number);
    // A new contact is to be typed in.
    void newContactRequested();
    // The recent calls are to be shown.
    void recentCallsRequested();
    // The settings of the shared phone book are to be shown.
    void sharingRequested();

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void FormCreate();
    void runEntryAction(const EntryAction& action);
    void moveInfoLine(int step);
    void searchFrom(Node* start, bool includeStart);

    Services m_services;
    PhoneBookDocument& m_document;
    std::unique_ptr<PhoneBookModel> m_model;
    RubricaTree* Albero = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QString m_lastImportFile; // offered again by the next import
    QString m_lastExportFile; // offered again by the next export
    std::string m_lastSearch;
    bool m_shownOnce = false;
};

} // namespace telvox
