// SPDX-License-Identifier: MIT
#include "forms/rubrica/RubricaUnit.h"

#include "forms/common/form_layout.h"
#include "forms/common/images.h"
#include "forms/rubrica/phonebook_model.h"
#include "forms/rubrica/rubrica_menus.h"
#include "forms/rubrica/rubrica_tree.h"
#include "phonebook/exchange/export_target.h"
#include "phonebook/phonebook_document.h"
#include "phonebook/text/entry_action.h"
#include "phonebook/text/text.h"
#include "phonebook/tree/search.h"
#include "platform/api/link_opener.h"
#include "platform/api/prompter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <filesystem>

namespace telvox {

namespace {

const QString kNothingSelected = QStringLiteral("Non avete selezionato alcun nome o dato/informazione!");
const QString kVCardFilter = QStringLiteral("Contatti vCard (*.vcf)");
const QString kCsvFilter = QStringLiteral("File con separatori punto e virgola (*.csv)");
const QString kExportOverBook =
    QStringLiteral("Non si può esportare sulla rubrica o sulle sue copie:\nscegliere un altro file.");
const QString kSearchEnd = QStringLiteral("Raggiunta la fine della rubrica\nsenza trovare la stringa cercata!");

// A string_view need not end in a null and may hold a null pointer when empty, so the size is
// passed explicitly and an empty view reads from a literal instead.
QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.empty() ? "" : text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

// The window is a fixed 47-pixel tool bar panel above the tree. Edits typed in the tree reach the
// document through AlberoEdited. The file itself is not read here but at the first activation or
// show (FormActivate).
TFormRubrica::TFormRubrica(Services services, PhoneBookDocument& document, QWidget* parent)
    : QMainWindow(parent), m_services(services), m_document(document)
{
    setObjectName("FormRubrica");
    setWindowTitle("Rubrica");
    setWindowIcon(images::appIcon());
    SetFontPixelSize(this, 11);
    resize(548, 339);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* panel = new QWidget(central);
    panel->setObjectName("Panel1");
    panel->setFixedHeight(47);
    BuildRubricaToolBar(*this, panel);
    layout->addWidget(panel);

    // The model works on the document's book; the destructor removes the view before this model
    // goes.
    m_model = std::make_unique<PhoneBookModel>(m_document.book());
    m_model->setEditHandler([this](Node* node, const std::string& text) { AlberoEdited(node, text); });
    Albero = new RubricaTree(central);
    Albero->setObjectName("Albero");
    Albero->setModel(m_model.get());
    QPalette sky = Albero->palette();
    sky.setColor(QPalette::Base, QColor(166, 202, 240));
    Albero->setPalette(sky);
    layout->addWidget(Albero);
    setCentralWidget(central);

    // The context menu is built against this form and popped up at the position the tree reports
    // for a popup request.
    PopupMenu1 = BuildRubricaMenus(*this);
    connect(Albero, &RubricaTree::doubleClickedAnywhere, this, &TFormRubrica::AlberoDblClick);
    connect(Albero, &RubricaTree::characterTyped, this, &TFormRubrica::AlberoKeyPress);
    connect(Albero, &RubricaTree::popupRequested, this, [this](const QPoint& pos) { PopupMenu1->popup(pos); });

    FormCreate();
}

// Albero is a child of the central widget; deleting it here takes it out of its parent, so
// QMainWindow's teardown of its children does not delete it a second time.
TFormRubrica::~TFormRubrica()
{
    // The view goes first, while the model it shows still exists.
    delete Albero;
    Albero = nullptr;
}

QTreeView* TFormRubrica::tree() const
{
    return Albero;
}

void TFormRubrica::FormCreate()
{
    // Until the first activation loads the file, the book is the root and its
    // 27 letter groups.
    m_lastSearch.clear();
}

bool TFormRubrica::FirstActivation() const
{
    // True until the document reports a completed load, which happens in FormActivate.
    return !m_document.loaded();
}

bool TFormRubrica::Modified() const
{
    return m_document.modified();
}

bool TFormRubrica::event(QEvent* e)
{
    // Activation loads the book but never consumes the event: the base class still handles it.
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(e);
}

void TFormRubrica::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Only on the first show. The frame margins may still be zero if the window manager has not
    // framed the window yet; with a frame of 4 left, 4 right, 24 top and 4 bottom, the client area
    // becomes 540 x 311.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // 548 x 339 with the frame, centred on the screen.
        QMargins frame;
        if (const QWindow* window = windowHandle())
            frame = window->frameMargins();
        resize(548 - frame.left() - frame.right(), 339 - frame.top() - frame.bottom());
        CenterOnScreen(this);
    }
    // Not every platform activates a window that is shown; the load must not
    // depend on it.
    FormActivate();
}

void TFormRubrica::FormActivate()
{
    // Focus goes to the tree on every activation, but the load runs only while the document is not
    // loaded, so later activations stop here.
    Albero->setFocus();
    if (m_document.loaded())
        return;
    LoadResult load;
    {
        Albero->setUpdatesEnabled(false);
        // The scope guard turns tree updates back on even if load() throws.
        const auto resume = qScopeGuard([this] { Albero->setUpdatesEnabled(true); });
        load = m_document.load();
    }
    // Told once: the load is over before the box opens, so an activation
    // while it is open does nothing.
    if (!load.message.empty()) {
        // An unreadable or non-regular file is reported as an error; any other load message is a
        // warning.
        const bool failed = load.unreadable || load.notRegular;
        m_services.prompter.message(failed ? MessageKind::Error : MessageKind::Warning,
                                    QString::fromStdString(load.message));
    }
}

Node* TFormRubrica::selectedNode() const
{
    // With no selection this is nullptr, so every caller must check it; with several, the first
    // index wins.
    const QModelIndexList selected = Albero->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : PhoneBookModel::nodeFor(selected.first());
}

void TFormRubrica::selectNode(const Node* node)
{
    // Each ancestor is expanded so the node is visible; it then becomes the current and only
    // selected item and is scrolled into view.
    const QModelIndex index = m_model->indexFor(node);
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
        Albero->expand(up);
    Albero->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    Albero->scrollTo(index);
}

// --- Editing ---------------------------------------------------------------

void TFormRubrica::BTN_CancellaClick()
{
    Node* node = selectedNode();
    if (!node)
        return;
    // A node the document refuses to remove only beeps; no question is asked.
    if (!PhoneBookDocument::canRemove(node)) {
        m_services.prompter.beep();
        return;
    }
    const QString question =
        "Attenzione!\nE' stato richiesto di cancellare:\n    " + toQString(node->text()) + "\nProcedo?";
    // Any answer but Yes, including a closed box, beeps and leaves the book unchanged.
    if (m_services.prompter.message(MessageKind::Confirmation, question, MessageButtons::YesNo) != Answer::Yes) {
        m_services.prompter.beep();
        return;
    }
    // Tree repainting is held off while the document removes the node and its rows.
    Albero->setUpdatesEnabled(false);
    m_document.remove(node);
    Albero->setUpdatesEnabled(true);
}

void TFormRubrica::AlberoEdited(Node* node, const std::string& text)
{
    m_document.editText(node, text);
}

void TFormRubrica::AggiungiInfo()
{
    Node* node = selectedNode();
    if (!node) {
        m_services.prompter.message(MessageKind::Plain, kNothingSelected);
        return;
    }
    // When the selection has no node that takes information, adding falls back to typing a new
    // contact in the insert dialog.
    Node* target = PhoneBookDocument::infoTarget(node);
    if (!target) {
        BTN_AggiungiClick();
        return;
    }
    const std::optional<QString> value = m_services.prompter.inputBox(
        "Aggiunta dati",
        "Inserire il dato da aggiungere alla voce selezionata:", toQString(PhoneBookDocument::infoInitialText(node)));
    // A cancelled input box (nullopt) adds nothing; an empty confirmed value is still handed to
    // the document.
    if (value)
        m_document.addInfo(target, value->toStdString());
}

void TFormRubrica::BTN_AggiungiClick()
{
    Q_EMIT newContactRequested();
}

void TFormRubrica::SU1Click()
{
    moveInfoLine(-1);
}

void TFormRubrica::GIU1Click()
{
    moveInfoLine(+1);
}

void TFormRubrica::moveInfoLine(int step)
{
    // The two lines swap text and image; the selection follows the text.
    Albero->setUpdatesEnabled(false);
    // step -1 is up and +1 is down. The document returns the node that now holds the moved text,
    // or null when nothing moved, in which case the selection stays as it was.
    if (const Node* moved = m_document.moveInfoLine(selectedNode(), step))
        selectNode(moved);
    Albero->setUpdatesEnabled(true);
}

void TFormRubrica::PUP_ComprimiClick()
{
    Albero->collapseEverything();
}

void TFormRubrica::PUP_EspandiClick()
{
    Albero->expandAll();
}

void TFormRubrica::AlberoKeyPress(const QString& text)
{
    // Enter acts as a double click; "+" moves the selected line up and "-" moves it down.
    if (text == QLatin1String("\r"))
        AlberoDblClick();
    else if (text == QLatin1String("+"))
        SU1Click();
    else if (text == QLatin1String("-"))
        GIU1Click();
}

void TFormRubrica::Esci1Click()
{
    close();
}

// --- Search and entry actions ----------------------------------------------

void TFormRubrica::AlberoDblClick()
{
    // ActivateAction decides from the node's text whether activation means a call or opening
    // something.
    if (const Node* node = selectedNode())
        runEntryAction(ActivateAction(node->text()));
}

void TFormRubrica::BTN_URLClick()
{
    if (const Node* node = selectedNode())
        runEntryAction(WebAction(node->text()));
}

void TFormRubrica::ChiamateRecentiClick()
{
    Q_EMIT recentCallsRequested();
}

void TFormRubrica::BTN_EmailClick()
{
    if (const Node* node = selectedNode())
        runEntryAction(MailAction(node->text()));
}

void TFormRubrica::runEntryAction(const EntryAction& action)
{
    // Calls leave this window as a signal; Open targets go to the link opener; any other action
    // kind does nothing.
    if (action.kind == EntryAction::Call)
        Q_EMIT callRequested(toQString(action.target));
    else if (action.kind == EntryAction::Open)
        m_services.links.open(toQString(action.target));
}

void TFormRubrica::BTN_CercaClick()
{
    const std::optional<QString> typed =
        m_services.prompter.inputBox("Ricerca", "Stringa o numero da cercare", toQString(m_lastSearch));
    // Cancelling keeps the previous search string.
    if (!typed)
        return;
    m_lastSearch = typed->toStdString();
    // The selected node itself is searched too, so a match on it is found at once; with no
    // selection, searchFrom reports the end of the book.
    searchFrom(selectedNode(), true);
}

void TFormRubrica::BTN_CercaAncoraClick()
{
    Node* node = selectedNode();
    // Search again needs a non-blank earlier string and a selection. It excludes the start node,
    // so it moves past the match now selected.
    if (IsBlank(m_lastSearch) || !node)
        return;
    searchFrom(node, false);
}

void TFormRubrica::searchFrom(Node* start, bool includeStart)
{
    Node* found = start ? FindText(m_document.book(), start, m_lastSearch, includeStart) : nullptr;
    if (!found) {
        m_services.prompter.message(MessageKind::Plain, kSearchEnd);
        return;
    }
    selectNode(found);
}

// --- Import ----------------------------------------------------------------

void TFormRubrica::ImportaRubrica1Click()
{
    OpenFileRequest request;
    request.title = "Importa Rubrica...";
    request.filters = QStringList{"File di solo testo (*.txt)", "File con separatori punto e virgola (*.csv)",
                                  "Contatti vCard (*.vcf)", "Tutti i file (*.*)"};
    // Filter 0 is the plain text file type.
    request.selectedFilter = 0;
    // The folder of the file imported last, else the user's home.
    const QFileInfo last(m_lastImportFile);
    // The last file's folder is offered only if it still exists; for example, a deleted folder
    // falls back to the home directory.
    request.directory = !m_lastImportFile.isEmpty() && last.dir().exists() ? last.absolutePath() : QDir::homePath();
    request.initialFile = m_lastImportFile;
    const std::optional<QString> file = m_services.prompter.openFile(request);
    if (!file)
        return;
    // The chosen file is remembered before importing, so even a failed import is offered again
    // next time.
    m_lastImportFile = *file;

    ImportResult result;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        Albero->setUpdatesEnabled(false);
        const auto restore = qScopeGuard([this] {
            Albero->setUpdatesEnabled(true);
            QGuiApplication::restoreOverrideCursor();
        });
        // The import only adds nodes, so the selected one is still there
        // after the view has been reset.
        const Node* selected = selectedNode();
        result = m_document.importContacts(std::filesystem::path(file->toStdString()));
        if (selected)
            selectNode(selected);
    }
    // Import messages are always shown as warnings.
    if (!result.message.empty())
        m_services.prompter.message(MessageKind::Warning, QString::fromStdString(result.message));
}

void TFormRubrica::EsportaRubrica1Click()
{
    SaveFileRequest request;
    request.title = "Esporta Rubrica...";
    request.filters = QStringList{kVCardFilter, kCsvFilter};
    request.selectedFilter = 0;
    request.initialFile = m_lastExportFile;
    const std::optional<SaveFileAnswer> answer = m_services.prompter.saveFile(request);
    if (!answer)
        return;

    // The target's file and format come from both the typed name and the chosen filter; that file
    // is what the next export offers.
    const ExportTarget target = ChooseExportTarget(answer->file, answer->filter);
    m_lastExportFile = target.file;

    bool written = false;
    QString failure;
    // The cursor is restored after the try block, so it comes back whether the export returns or
    // throws a std::exception.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        written = m_document.exportContacts(std::filesystem::path(target.file.toStdString()), target.format);
    } catch (const std::exception& error) {
        failure = QString::fromLocal8Bit(error.what());
    }
    QGuiApplication::restoreOverrideCursor();
    // A thrown error takes precedence. A false return without an error is reported as the refusal
    // to export over the book or its copies.
    if (!failure.isEmpty())
        m_services.prompter.message(MessageKind::Error, "Esportazione non riuscita:\n" + failure);
    else if (!written)
        m_services.prompter.message(MessageKind::Warning, kExportOverBook);
}

} // namespace telvox
