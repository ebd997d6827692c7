// SPDX-License-Identifier: MIT
// Start-up: the command line and the hand-off to a running Telvox, then the
// application, its four windows in order, and the event loop.
#include "app/connect_sharing.h"
#include "app/connect_windows.h"
#include "app/dial_pad_requests.h"
#include "app/display_check.h"
#include "app/instance_server.h"
#include "app/qt_start_guard.h"
#include "app/start_up.h"
#include "app/telvox_application.h"
#include "app/termination_signals.h"
#include "dialer/call_history.h"
#include "forms/common/images.h"
#include "forms/dial_pad/MainUnit.h"
#include "forms/dial_pad/SetupUnit.h"
#include "forms/rubrica/InserisciUnit.h"
#include "forms/rubrica/RubricaUnit.h"
#include "forms/rubrica/recent_calls_window.h"
#include "phonebook/phonebook_document.h"
#include "platform/api/services.h"
#include "platform/linux/ini_settings_store.h"
#include "platform/linux/keychain_secret_store.h"
#include "platform/linux/paths.h"
#include "platform/linux/posix_serial_ports.h"
#include "platform/linux/qt_prompter.h"
#include "platform/linux/serial_device_scan.h"
#include "platform/linux/xdg_link_opener.h"
#include "platform/linux/xdg_telephony.h"
#include "sharing/shared_book.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

#include <memory>

int main(int argc, char** argv)
{
    telvox::StartPlan plan;
    if (const auto exitStatus = telvox::StartWithoutWindows({argv + 1, argv + argc}, plan, stdout, stderr))
        return *exitStatus;

    std::unique_ptr<telvox::TelvoxApplication> app;
    {
        const telvox::QtStartGuard guard(telvox::UnreachableDisplayMessage(plan.commandLine));
        app = std::make_unique<telvox::TelvoxApplication>(argc, argv);
    }
    app->setApplicationName("Telvox");
    app->setOrganizationName("Vardolin");
    // No display name: Qt would append it to every window's caption.

    telvox::InstanceServer instance(QString::fromStdString(plan.socketPath));
    const auto claim = instance.claim(plan.request);
    if (claim == telvox::InstanceServer::Claim::HandedOver)
        return 0;
    if (claim == telvox::InstanceServer::Claim::Failed)
        qWarning("telvox: impossibile aprire il canale per gli avvii successivi: %s",
                 qPrintable(instance.socketPath()));

    // The window manager takes every size of the window icon when the dial
    // pad is shown: they are drawn meanwhile, beside the windows being built.
    telvox::images::StartDrawingAppIcon();

    // Qt's own dialogs (the file dialog) speak Italian like the rest.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app->installTranslator(&qtTranslator);

    telvox::QtPrompter prompter;
    telvox::IniSettingsStore settings(telvox::IniSettingsStore::userMakerDirectory());
    telvox::PosixSerialPorts serialPorts(settings);
    telvox::XdgTelephony telephony;
    telvox::XdgLinkOpener links;
    app->setPrompter(&prompter);
    const telvox::Services services{prompter, serialPorts, telephony, links};

    // The phone book the windows share; loaded when its window is first shown.
    telvox::PhoneBookDocument phoneBook(telvox::PhoneBookDirectory().toStdString());

    // The dial pad is the main window; closing it ends the program, whatever
    // else is open. It goes up first: the hidden windows are built while the
    // window system maps it, and all is joined before any event is handled.
    telvox::TFormMain formMain(services);
    formMain.show();
    const telvox::SerialDeviceScan deviceScan;
    telvox::TFormSetup formSetup(services, settings, settings, deviceScan);
    telvox::TFormRubrica formRubrica(services, phoneBook);
    telvox::TFormInserisci formInserisci(services);
    telvox::ConnectWindows(formMain, &formSetup, formRubrica, formInserisci, phoneBook);
    // The calls placed, beside the phone book; a history that cannot be read
    // starts empty and does not stand in the way of calls.
    telvox::CallHistory history((telvox::PhoneBookDirectory() + "/chiamate.csv").toStdString());
    history.load();
    telvox::TFormChiamate formChiamate(prompter, history);
    telvox::ConnectRecentCalls(formMain, formRubrica, formChiamate, history);
    // The book kept in step with a CardDAV address book, when the user set one.
    telvox::sharing::KeychainSecretStore secrets;
    telvox::sharing::SharedBook sharedBook(phoneBook, secrets, prompter, settings.productFile());
    telvox::ConnectSharing(formMain, formRubrica, sharedBook, prompter);
    for (QWidget* w : {static_cast<QWidget*>(&formSetup), static_cast<QWidget*>(&formRubrica),
                       static_cast<QWidget*>(&formInserisci), static_cast<QWidget*>(&formChiamate)})
        w->setAttribute(Qt::WA_QuitOnClose, false);

    telvox::DialPadRequests requests(formMain, prompter);
    instance.setHandler([&requests](const telvox::InstanceRequest& request) { requests.handle(request); });

    // Ending the session (or Ctrl-C) ends every event loop, also the one of a
    // box shown during a call: the call is hung up before Telvox goes.
    telvox::TerminationSignals termination;
    QObject::connect(&termination, &telvox::TerminationSignals::received, app.get(), [] { QCoreApplication::exit(0); });

    // A number on the command line is dialled once the dial pad is up.
    if (plan.request.kind != telvox::InstanceRequest::Kind::Show)
        QTimer::singleShot(0, &requests, [&requests, &plan] { requests.handle(plan.request); });
    return app->exec();
}
