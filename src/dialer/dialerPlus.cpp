// SPDX-License-Identifier: MIT
#include "dialer/dialerPlus.h"

#include "dialer/modem_answer.h"
#include "platform/api/prompter.h"
#include "platform/api/serial_port.h"
#include "platform/api/telephony.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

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

// Why the modem ended the call, in the user's words; `command` is the dial
// command with the number.
QString failureText(TLanguage language, ModemResult result, const QString& command)
{
    struct Words
    {
        const char* busy;
        const char* noDialtone;
        const char* noAnswer;
        const char* noCarrier;
        const char* refused;
    };
    static constexpr Words kItalian{
        "Il numero è occupato.", "Manca il segnale di linea: il telefono è collegato alla presa?", "Nessuna risposta.",
        "La chiamata non si è potuta stabilire: il modem ha perso la linea.", "Il modem ha rifiutato il comando: "};
    static constexpr Words kEnglish{"The number is busy.", "No dial tone: is the telephone line plugged in?",
                                    "No answer.", "The call could not be set up: the modem lost the line.",
                                    "The modem refused the command: "};
    static constexpr Words kDutch{
        "Het nummer is bezet.", "Geen kiestoon: is de telefoonlijn aangesloten?", "Geen antwoord.",
        "De verbinding kon niet worden opgebouwd: het modem verloor de lijn.", "Het modem weigerde de opdracht: "};
    static constexpr Words kGerman{"Die Nummer ist besetzt.", "Kein Freizeichen: Ist die Telefonleitung angeschlossen?",
                                   "Keine Antwort.",
                                   "Die Verbindung kam nicht zustande: Das Modem hat die Leitung verloren.",
                                   "Das Modem hat den Befehl abgelehnt: "};
    const Words& words = language == dlEnglish  ? kEnglish
                         : language == dlDutch  ? kDutch
                         : language == dlGerman ? kGerman
                                                : kItalian;
    switch (result) {
    case ModemResult::Busy:
        return QString::fromUtf8(words.busy);
    case ModemResult::NoDialtone:
        return QString::fromUtf8(words.noDialtone);
    case ModemResult::NoAnswer:
        return QString::fromUtf8(words.noAnswer);
    case ModemResult::NoCarrier:
        return QString::fromUtf8(words.noCarrier);
    case ModemResult::Error:
    case ModemResult::Ok:
    case ModemResult::Connect:
        break;
    }
    return QString::fromUtf8(words.refused) + command;
}

// The status word of a call the modem ended.
QString failureStatus(ModemResult result)
{
    switch (result) {
    case ModemResult::Busy:
        return QStringLiteral("BUSY");
    case ModemResult::NoDialtone:
        return QStringLiteral("NODIALTONE");
    case ModemResult::NoAnswer:
        return QStringLiteral("NOANSWER");
    case ModemResult::NoCarrier:
        return QStringLiteral("NOCARRIER");
    case ModemResult::Error:
    case ModemResult::Ok:
    case ModemResult::Connect:
        break;
    }
    return QStringLiteral("MODEMERROR");
}

// Reads the modem's answer to the command just written until its final
// result code or the deadline, with the event loop running meanwhile so the
// windows stay responsive.
std::optional<ModemResult> awaitResult(SerialConnection& connection, QDeadlineTimer deadline)
{
    ModemAnswer answer;
    std::optional<ModemResult> result;
    QEventLoop wait;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &wait, [&] {
        result = answer.take(connection.read());
        if (result || deadline.hasExpired())
            wait.quit();
    });
    poll.start(std::chrono::milliseconds(20));
    result = answer.take(connection.read());
    if (!result && !deadline.hasExpired())
        wait.exec();
    return result;
}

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

    QDeadlineTimer writePhase(kWriteTime);
    bool initWritten = true;
    if (!InitString.isEmpty()) {
        initWritten = connection->write(InitString.toUtf8() + kLineEnd, writePhase);
        // A modem takes the next command only once it has answered this one
        // (a reset takes a moment); the wait does not count as writing time.
        if (initWritten) {
            const auto left = writePhase.remainingTimeAsDuration();
            awaitResult(*connection, QDeadlineTimer(AnswerWait));
            writePhase = QDeadlineTimer(left);
        }
    }
    // The dial command goes out even when the initialisation failed.
    const QString command = DialCommand + NumberToDial;
    const bool dialWritten = connection->write(command.toUtf8() + kLineEnd, writePhase);

    if (initWritten && dialWritten) {
        // The box stays while the user picks up; a modem that answers the
        // dial command with a failure (busy, no dial tone, …) closes it.
        // Only the command's first final result counts: after OK or CONNECT
        // the call is the user's.
        ModemAnswer answer;
        std::optional<ModemResult> result;
        m_prompter.messageWhile(MessageKind::Information, texts.pickUp, MessageButtons::Ok, [&] {
            if (!result)
                result = answer.take(connection->read());
            return !result || !IsCallFailure(*result);
        });
        // Its failure is not reported. The port is given back once the modem
        // has answered: before that, restoring the port's settings would
        // echo the answer back to it.
        if (connection->write(kHangUp, QDeadlineTimer(kWriteTime)))
            awaitResult(*connection, QDeadlineTimer(HangUpWait));
        if (result && IsCallFailure(*result)) {
            // Hung up and given back before the user reads why.
            connection.reset();
            status = failureStatus(*result);
            m_prompter.message(MessageKind::Error, failureText(Language, *result, command), MessageButtons::Ok);
            return;
        }
        status = QStringLiteral("OK");
    } else {
        m_prompter.message(MessageKind::Error, texts.dialError, MessageButtons::Ok);
        status = QStringLiteral("DIALERROR");
    }
    // Closing gives the port back; after a write nobody read the answer to,
    // it first waits (briefly) for that answer.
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
