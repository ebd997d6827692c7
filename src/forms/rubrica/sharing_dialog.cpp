// SPDX-License-Identifier: MIT
#include "forms/rubrica/sharing_dialog.h"

#include "platform/api/prompter.h"
#include "sharing/shared_book.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace telvox {

using sharing::SharingConfig;

// m_config is the dialog's own copy of the book's settings: the controls start from it, and every
// gather starts from it again, so trust granted while the dialog is open (certificates, plain HTTP
// hosts) reaches the book only through store.
SharingDialog::SharingDialog(Prompter& prompter, sharing::SharedBook& book, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_book(book), m_config(book.config())
{
    setObjectName("TFormCondivisione");
    setWindowTitle("Rubrica condivisa");

    m_server = new QLineEdit(m_config.server.toString(), this);
    m_server->setObjectName("ServerEdit");
    m_server->setPlaceholderText("https://cloud.esempio.it");
    m_user = new QLineEdit(m_config.user, this);
    m_user->setObjectName("UtenteEdit");
    m_password = new QLineEdit(book.knownPassword(), this);
    m_password->setObjectName("PasswordEdit");
    m_password->setEchoMode(QLineEdit::Password);
    m_search = new QPushButton("Cerca rubriche", this);
    m_search->setObjectName("CercaRubriche");
    m_books = new QComboBox(this);
    m_books->setObjectName("RubricheCombo");
    // Until a search runs, the list holds at most the book already chosen, shown by its path, with
    // its URL as the item's data that gather reads back.
    if (m_config.addressBook.isValid())
        m_books->addItem(m_config.addressBook.path(), m_config.addressBook);
    m_state = new QLabel(this);
    m_state->setObjectName("StatoLabel");
    m_enabled = new QCheckBox("Sincronizza la rubrica con questa rubrica condivisa", this);
    m_enabled->setObjectName("AttivaCheck");
    m_enabled->setChecked(m_config.enabled);
    auto* syncNow = new QPushButton("Sincronizza ora", this);
    syncNow->setObjectName("SincronizzaOra");

    auto* form = new QFormLayout;
    form->addRow("Indirizzo del server:", m_server);
    form->addRow("Nome utente:", m_user);
    form->addRow("Password:", m_password);
    form->addRow(QString(), m_search);
    form->addRow("Rubrica:", m_books);
    form->addRow(QString(), m_state);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("Pulsanti");
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Annulla");
    // The sync button sits with OK and Cancel; its action role keeps it from closing the dialog.
    buttons->addButton(syncNow, QDialogButtonBox::ActionRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_enabled);
    layout->addWidget(buttons);

    connect(m_search, &QPushButton::clicked, this, &SharingDialog::CercaRubricheClick);
    connect(syncNow, &QPushButton::clicked, this, &SharingDialog::SincronizzaOraClick);
    connect(buttons, &QDialogButtonBox::accepted, this, &SharingDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SharingDialog::reject);
    // found runs once the search thread ends, so the result it reads is complete.
    connect(&m_finder, &sharing::AddressBookFinder::finished, this, &SharingDialog::found);
}

bool SharingDialog::gather(SharingConfig& config, bool needBook)
{
    // Starting from m_config carries over the settings that have no control here.
    config = m_config;
    config.server = sharing::ServerUrlFromText(m_server->text());
    config.user = m_user->text().trimmed();
    config.addressBook = m_books->currentData().toUrl();
    config.enabled = m_enabled->isChecked();
    // A bad server is an error only when it is needed or typed: with the box blank, sharing off
    // and no book needed, the settings still go through, so sharing can be switched off without a
    // server.
    if (!config.server.isValid() && (needBook || config.enabled || !m_server->text().trimmed().isEmpty())) {
        m_prompter.message(MessageKind::Error, "Indirizzo del server non valido.");
        return false;
    }
    if (needBook && !config.addressBook.isValid()) {
        m_prompter.message(MessageKind::Error, "Scegli una rubrica: premi \"Cerca rubriche\".");
        return false;
    }
    // Consent to plain HTTP is asked once per host, before anything is sent.
    for (const QUrl& url : {config.server, config.addressBook}) {
        if (!url.isValid() || !sharing::NeedsPlainHttpConfirmation(config, url))
            continue;
        if (m_prompter.message(MessageKind::Confirmation, sharing::PlainHttpQuestion(url), MessageButtons::YesNo) !=
            Answer::Yes)
            return false;
        config.plainHttpHosts.append(url.host());
    }
    // Only the hosts go back to m_config, so a later gather, which starts from m_config, carries
    // this consent along.
    m_config.plainHttpHosts = config.plainHttpHosts;
    return true;
}

void SharingDialog::CercaRubricheClick()
{
    SharingConfig config;
    // A second click while a search runs is ignored; needBook is false because the search is what
    // finds the book.
    if (searching() || !gather(config, false))
        return;
    // gather lets a blank server through when sharing is off, but a search cannot run without one.
    if (!config.server.isValid()) {
        m_prompter.message(MessageKind::Error, "Indirizzo del server non valido.");
        return;
    }
    m_search->setEnabled(false);
    m_state->setText("Ricerca in corso...");
    // The search button stays disabled until found.
    m_finder.start(config, m_password->text());
}

void SharingDialog::found()
{
    m_search->setEnabled(true);
    const sharing::AddressBookFinder::Result& result = m_finder.result();
    if (result.ok) {
        // The list is rebuilt from the result; the book chosen before stays current when its URL
        // is found again, otherwise the combo box's first entry is current.
        const QUrl chosen = m_books->currentData().toUrl();
        m_books->clear();
        for (const sharing::AddressBookInfo& info : result.books) {
            m_books->addItem(info.displayName.isEmpty() ? info.url.path() : info.displayName, info.url);
            if (info.url == chosen)
                m_books->setCurrentIndex(m_books->count() - 1);
        }
        m_state->setText(result.books.empty() ? QString("Nessuna rubrica trovata.")
                                              : QString("Rubriche trovate: %1.").arg(result.books.size()));
        return;
    }
    m_state->clear();
    // An unknown certificate: on Yes its fingerprint joins m_config and the search restarts, and
    // the new gather copies m_config, so the retry carries the accepted certificate.
    if (result.failure == sharing::SyncFailure::Certificate) {
        const QUrl server = sharing::ServerUrlFromText(m_server->text());
        if (m_prompter.message(MessageKind::Confirmation,
                               sharing::CertificateQuestion(server, result.certificateSha256),
                               MessageButtons::YesNo) == Answer::Yes) {
            m_config.acceptedCertificates.insert(result.certificateSha256);
            CercaRubricheClick();
        }
        return;
    }
    m_prompter.message(MessageKind::Error, "Ricerca delle rubriche non riuscita:\n" + result.text);
}

bool SharingDialog::store()
{
    SharingConfig config;
    // A book is required only when sharing is switched on.
    if (!gather(config, m_enabled->isChecked()))
        return false;
    if (!m_book.apply(config, m_password->text())) {
        m_prompter.message(MessageKind::Error, "Impossibile salvare le impostazioni in Telvox.conf.");
        return false;
    }
    return true;
}

void SharingDialog::SincronizzaOraClick()
{
    // Syncing implies sharing on, so store insists on a book before the sync starts.
    m_enabled->setChecked(true);
    if (store())
        m_book.syncNow();
}

void SharingDialog::accept()
{
    // On failure the user has been told and the dialog stays open with the entries as typed.
    if (store())
        QDialog::accept();
}

} // namespace telvox
