// SPDX-License-Identifier: MIT
// Start-up: the application, its four windows in order, then the event loop.
#include "InserisciUnit.h"
#include "MainUnit.h"
#include "RubricaUnit.h"
#include "SetupUnit.h"
#include "paths.h"
#include "posix_serial_ports.h"
#include "qt_prompter.h"
#include "services.h"
#include "telvox_application.h"
#include "xdg_link_opener.h"
#include "xdg_telephony.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char** argv)
{
    telvox::TelvoxApplication app(argc, argv);
    app.setApplicationName("Telvox");
    app.setOrganizationName("Vardolin");
    // No display name: Qt would append it to every window's caption.

    // Qt's own dialogs (the file dialog) speak Italian like the rest.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Italian), "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&qtTranslator);

    telvox::QtPrompter prompter;
    telvox::PosixSerialPorts serialPorts;
    telvox::XdgTelephony telephony;
    telvox::XdgLinkOpener links;
    app.setPrompter(&prompter);
    const telvox::Services services{prompter, serialPorts, telephony, links};

    // The dial pad is the main window; closing it ends the program, whatever
    // else is open.
    telvox::TFormMain formMain(services);
    telvox::TFormSetup formSetup(services);
    telvox::TFormRubrica formRubrica(services, telvox::PhoneBookDirectory());
    telvox::TFormInserisci formInserisci(services);
    formMain.setWindows(&formSetup, &formRubrica);
    formRubrica.setWindows(&formMain, &formInserisci);
    formInserisci.setPhoneBookWindow(&formRubrica);
    for (QWidget* w : {static_cast<QWidget*>(&formSetup), static_cast<QWidget*>(&formRubrica),
                       static_cast<QWidget*>(&formInserisci)})
        w->setAttribute(Qt::WA_QuitOnClose, false);

    formMain.show();
    return app.exec();
}
