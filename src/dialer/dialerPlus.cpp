// SPDX-License-Identifier: MIT
#include "dialerPlus.h"

#include "prompter.h"
#include "serial_port.h"
#include "telephony.h"

#include <QDeadlineTimer>

#include <chrono>

namespace telvox {

namespace {

// The four message texts of the direct mode, by language.
struct Texts
{
    QString question;
    QString openError;
    QString pickUp;
    QString dialError;
};

Texts textsFor(TLanguage language, const QString& number, const QString& port)
{
    switch (language) {
    case dlEnglish:
        return {QStringLiteral("About to dial the number ") + number + QStringLiteral(". Are you sure?"),
                QStringLiteral("Unable to open ") + port, QStringLiteral("Pick up phone"),
                QStringLiteral("Unable to dial number")};
    case dlDutch:
        return {QStringLiteral("Weet u zeker dat u nummer ") + number + QStringLiteral(" wilt kiezen ?"),
                QStringLiteral("Kan ") + port + QStringLiteral(" niet openen"), QStringLiteral("Pak de telefoon op"),
                QStringLiteral("Kan dit nummer niet kiezen")};
    case dlGerman:
        return {QStringLiteral("Wollen Sie die Nummer ") + number + QStringLiteral(" wählen ?"),
                QStringLiteral("Fehler beim Ansprechen des COM ") + port +
                    QStringLiteral(" Ports. Bitte überprüfen Sie, ob das Modem richtig angeschlossen ist und ob "
                                   "keine weitere Kommunikationssoftware aktiv ist."),
                QStringLiteral("Nummer gewählt - Bitte nehmen Sie den Hörer ab und klicken dann auf OK"),
                QStringLiteral("Kann die angegebene Nummer nicht erreichen !")};
    case dlItalian:
        break;
    }
    return {QStringLiteral("Sto per chiamare il numero ") + number + QStringLiteral(". Continuo?"),
            QStringLiteral("Impossibile aprire la porta si cimunicazione: ") + port,
            QStringLiteral("Alzare la cornetta e cliccare su OK"), QStringLiteral("Impossibile chiamare il numero")};
}

// The second line of the open-error box: the device tried and why it did
// not open ("/dev/ttyACM0: in uso da ModemManager (pid 812)"); nothing when
// the ports could not tell.
QString openFailureLine(const SerialOpenFailure& failure)
{
    if (failure.device.isEmpty() && failure.cause.isEmpty())
        return {};
    if (failure.cause.isEmpty())
        return QLatin1Char('\n') + failure.device;
    if (failure.device.isEmpty())
        return QLatin1Char('\n') + failure.cause;
    return QLatin1Char('\n') + failure.device + QStringLiteral(": ") + failure.cause;
}

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kHangUp = QByteArrayLiteral("ATH0\r\n");

// How long the initialisation and the dial command together, and then the
// hang-up, may take to be written: a modem that stops taking bytes (flow
// control, unplugged) must not freeze the window for longer.
constexpr std::chrono::seconds kWriteTime{3};

} // namespace

TDialer::TDialer(Prompter& prompter, SerialPorts& ports, Telephony& telephony, QObject* parent)
    : QObject(parent), m_prompter(prompter), m_ports(ports), m_telephony(telephony)
{}

void TDialer::Dial(QString& status)
{
    if (Mode == mTapi)
        dialTapi(status);
    else
        dialDirect(status);
}

void TDialer::dialDirect(QString& status)
{
    const QString port = QStringLiteral("COM") + QString::number(int(ComPort) + 1);
    const Texts texts = textsFor(Language, NumberToDial, port);

    if (Confirm && m_prompter.message(MessageKind::Confirmation, texts.question, MessageButtons::YesNo) == Answer::No)
        return;

    // The port is held from here until the connection is destroyed at the
    // end of this block, also while the pick-up box waits for the user.
    SerialOpenFailure failure;
    std::unique_ptr<SerialConnection> connection = m_ports.open(int(ComPort), &failure);
    if (!connection) {
        status = QStringLiteral("COMOPENERROR");
        m_prompter.message(MessageKind::Error, texts.openError + openFailureLine(failure), MessageButtons::Ok);
        return;
    }

    const QDeadlineTimer writePhase(kWriteTime);
    bool initWritten = true;
    if (!InitString.isEmpty())
        initWritten = connection->write(InitString.toUtf8() + kLineEnd, writePhase);
    // The dial command goes out even when the initialisation failed.
    const bool dialWritten = connection->write(DialCommand.toUtf8() + NumberToDial.toUtf8() + kLineEnd, writePhase);

    if (initWritten && dialWritten) {
        m_prompter.message(MessageKind::Information, texts.pickUp, MessageButtons::Ok);
        connection->write(kHangUp, QDeadlineTimer(kWriteTime)); // its failure is not reported
        status = QStringLiteral("OK");
    } else {
        m_prompter.message(MessageKind::Error, texts.dialError, MessageButtons::Ok);
        status = QStringLiteral("DIALERROR");
    }
    // Closing waits (briefly) for the modem's answer to the last command.
    connection.reset();
}

void TDialer::dialTapi(QString& status)
{
    switch (m_telephony.requestMakeCall(NumberToDial)) {
    case 0:
        status = QStringLiteral("TapiConnected");
        break;
    case -2:
        status = QStringLiteral("TapiNotAvailable");
        break;
    case -3:
        status = QStringLiteral("TapiFull");
        break;
    case -4:
        status = QStringLiteral("TapiInvalidAddress");
        break;
    default:
        break; // any other result leaves the status as it was
    }
}

} // namespace telvox
