// SPDX-License-Identifier: MIT
#include "forms/rubrica/InserisciUnit.h"

#include "forms/common/form_layout.h"
#include "phonebook/text/contact_line.h"
#include "phonebook/text/text.h"
#include "platform/api/prompter.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <string>
#include <vector>

namespace telvox {

namespace {

constexpr qsizetype kMaxItemLength = 4096;

// A label at its place; given a width, its text is narrowed to fit it, so it
// does not run into the field beside it.
QLabel* label(QWidget* parent, const char* name, const QString& caption, int left, int top, int width = 0)
{
    auto* l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    l->adjustSize();
    if (width > 0 && l->width() > width) {
        l->resize(width, l->height());
        FitLabelText(l);
    }
    return l;
}

std::string toBytes(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The memo's lines in order; a line break at the end adds no item, so an
// empty memo has none. Each item is cut at 4,096 characters.
std::vector<std::string> memoItems(const QPlainTextEdit& memo)
{
    QString text = memo.document()->toRawText(); // keeps no-break spaces as typed
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.last().isEmpty())
        lines.removeLast();

    std::vector<std::string> items;
    items.reserve(lines.size());
    for (QString& line : lines) {
        if (line.size() > kMaxItemLength) {
            line.truncate(kMaxItemLength);
            if (line.back().isHighSurrogate()) // never leave half a character
                line.chop(1);
        }
        items.push_back(toBytes(line));
    }
    return items;
}

} // namespace

TFormInserisci::TFormInserisci(Services services, QWidget* parent)
    : CentredDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_services(services)
{
    setObjectName("FormInserisci");
    setWindowTitle("Inserisci nuovo contatto");
    setFixedSize(340, 249);
    SetFontPixelSize(this, 11);

    label(this, "Label1", "Cognome", 6, 14, 48);
    Cognome = place(new QLineEdit(this), "Cognome", 56, 10, 273, 21);
    label(this, "Label2", "Nome", 6, 42, 48);
    Nome = place(new QLineEdit(this), "Nome", 56, 38, 273, 21);
    label(this, "Label3", "Altre Info (Tel. , Fax, e-mail, web, Indirizzo, etc)", 6, 68);
    AltreInfo = place(new QPlainTextEdit(this), "AltreInfo", 6, 90, 327, 115);
    AltreInfo->setLineWrapMode(QPlainTextEdit::NoWrap);
    AltreInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AltreInfo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    AltreInfo->setTabChangesFocus(true);

    BTN_Inserisci = place(new QPushButton("Inserisci", this), "BTN_Inserisci", 6, 220, 75, 25);
    BTN_Nuovo = place(new QPushButton("Nuovo", this), "BTN_Nuovo", 86, 220, 75, 25);
    BTN_Esci = place(new QPushButton("Esci", this), "BTN_Esci", 258, 220, 75, 25);
    // No default button: Enter in a field presses nothing.
    for (QPushButton* button : {BTN_Inserisci, BTN_Nuovo, BTN_Esci}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(BTN_Inserisci, &QPushButton::clicked, this, &TFormInserisci::BTN_InserisciClick);
    connect(BTN_Nuovo, &QPushButton::clicked, this, &TFormInserisci::BTN_NuovoClick);
    connect(BTN_Esci, &QPushButton::clicked, this, &TFormInserisci::BTN_EsciClick);

    setTabOrder(Cognome, Nome);
    setTabOrder(Nome, AltreInfo);
    setTabOrder(AltreInfo, BTN_Inserisci);
    setTabOrder(BTN_Inserisci, BTN_Nuovo);
    setTabOrder(BTN_Nuovo, BTN_Esci);
}

void TFormInserisci::BTN_InserisciClick()
{
    const std::string surname = Trim(toBytes(Cognome->text()));
    if (surname.empty()) {
        m_services.prompter.beep();
        Cognome->setFocus();
        return;
    }
    const std::string firstName = Trim(toBytes(Nome->text()));
    if (firstName.empty()) {
        m_services.prompter.beep();
        Nome->setFocus();
        return;
    }
    // The memo lines reach the tree as typed: each ";" divides a line, as a
    // load of the file would, and no quote marks are added. More lines than
    // one contact line carries go on further lines of the same names.
    Q_EMIT contactEntered(ContactLines(surname, firstName, MemoInfoLines(memoItems(*AltreInfo)), NameFields::AsTyped));
}

void TFormInserisci::BTN_NuovoClick()
{
    Cognome->clear();
    Nome->clear();
    AltreInfo->clear();
    Cognome->setFocus();
}

void TFormInserisci::BTN_EsciClick()
{
    reject();
}

void TFormInserisci::keyPressEvent(QKeyEvent* event)
{
    // Escape presses no button here: a stray Escape must not close the dialog
    // while the user is typing a contact. "Esci" and the close box close it.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace telvox
