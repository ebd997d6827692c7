// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>

#include <chrono>

namespace telvox {

class Prompter;
class SerialPorts;
class Telephony;

enum TComPort : quint8 { dpCOM1 = 0, dpCOM2 = 1, dpCOM3 = 2, dpCOM4 = 3 };
enum TLanguage : quint8 { dlItalian = 0, dlEnglish = 1, dlDutch = 2, dlGerman = 3 };
enum TMode : quint8 { mDirect = 0, mTapi = 1 };

// Places one telephone call, through a modem on a serial port (direct) or
// through the desktop's telephony handler, and reports a status word.
class TDialer : public QObject
{
    Q_OBJECT

public:
    TDialer(Prompter& prompter, SerialPorts& ports, Telephony& telephony, QObject* parent = nullptr);

    TComPort ComPort = dpCOM1;
    bool Confirm = false;
    QString NumberToDial;
    TLanguage Language = dlItalian;
    QString DialCommand;
    TMode Mode = mDirect;
    QString InitString;

    // How long the modem may take to answer the initialisation string before
    // the dial command goes out all the same.
    std::chrono::milliseconds AnswerWait{2000};
    // How long the modem may take to answer the hang-up before the port is
    // given back all the same.
    std::chrono::milliseconds HangUpWait{1000};

    // Leaves "OK", "TapiConnected", "COMOPENERROR", "DIALERROR",
    // "TapiNotAvailable", "TapiFull" or "TapiInvalidAddress" in status, or
    // the modem's reason for ending the call: "BUSY", "NODIALTONE",
    // "NOCARRIER", "NOANSWER" or "MODEMERROR" (it answered ERROR); or
    // leaves it untouched (confirmation declined, unknown telephony result).
    void Dial(QString& status);

private:
    void dialDirect(QString& status);
    void dialTapi(QString& status);

    Prompter& m_prompter;
    SerialPorts& m_ports;
    Telephony& m_telephony;
};

} // namespace telvox
