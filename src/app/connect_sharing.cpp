// SPDX-License-Identifier: MIT
#include "app/connect_sharing.h"

#include "forms/dial_pad/MainUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "forms/rubrica/sharing_dialog.h"
#include "sharing/shared_book.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>

namespace telvox {
namespace {

// Watches the windows' showing, hiding and closing for the shared book.
class SharingWatcher : public QObject
{
public:
    SharingWatcher(TFormMain& formMain, TFormRubrica& formRubrica, sharing::SharedBook& book)
        : QObject(&book), m_formMain(formMain), m_formRubrica(formRubrica), m_book(book)
    {
        formMain.installEventFilter(this);
        formRubrica.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_formRubrica && event->type() == QEvent::Show) {
            // After the window's own show, which loads the book.
            QTimer::singleShot(0, &m_book, [book = &m_book] { book->windowShown(); });
        } else if (watched == &m_formRubrica && event->type() == QEvent::Hide) {
            m_book.windowHidden();
        } else if (watched == &m_formMain && event->type() == QEvent::Close) {
            // Before the dial pad's own close, which saves the book.
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
            m_book.finishBeforeExit(kExitSyncDeadline);
        }
        return false;
    }

private:
    TFormMain& m_formMain;
    TFormRubrica& m_formRubrica;
    sharing::SharedBook& m_book;
};

} // namespace

void ConnectSharing(TFormMain& formMain, TFormRubrica& formRubrica, sharing::SharedBook& book, Prompter& prompter)
{
    new SharingWatcher(formMain, formRubrica, book);
    QObject::connect(&book, &sharing::SharedBook::statusChanged, &formRubrica, [&formRubrica](const QString& text) {
        if (text.isEmpty() && formRubrica.findChild<QStatusBar*>() == nullptr)
            return; // no status bar made for nothing to show
        // The docked window is narrow: the whole text is in the tip.
        formRubrica.statusBar()->showMessage(text);
        formRubrica.statusBar()->setToolTip(text);
    });
    QObject::connect(&formRubrica, &TFormRubrica::sharingRequested, &formRubrica, [&formRubrica, &book, &prompter] {
        SharingDialog dialog(prompter, book, &formRubrica);
        dialog.exec();
    });
}

} // namespace telvox
