// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/link_opener.h"
#include "platform/api/serial_port.h"
#include "platform/api/telephony.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

namespace telvox::test {

// A serial port that records what was written; for tests of the windows'
// wiring (the real port is tested against a pseudo-terminal).
class RecordingSerialPorts : public SerialPorts
{
public:
    std::unique_ptr<SerialConnection> open(int comIndex, SerialOpenFailure* failure = nullptr) override
    {
        openedPorts.append(comIndex);
        if (!opens) {
            if (failure)
                *failure = openFailure;
            return nullptr;
        }
        return std::make_unique<Connection>(*this);
    }

    bool opens = true;
    SerialOpenFailure openFailure; // reported when the port does not open
    QList<int> openedPorts;
    QByteArray written;
    QByteArray answer;     // what the modem says, read once
    bool answersOk = true; // say OK to each command when nothing else is scripted

private:
    class Connection : public SerialConnection
    {
    public:
        explicit Connection(RecordingSerialPorts& owner) : m_owner(owner) {}
        bool write(const QByteArray& data, QDeadlineTimer) override
        {
            m_owner.written += data;
            m_answered = false;
            return true;
        }
        // The scripted answer first; otherwise the modem says OK to each
        // command, as a modem does, so nobody waits for an answer.
        QByteArray read() override
        {
            if (!m_owner.answer.isEmpty())
                return std::exchange(m_owner.answer, QByteArray());
            if (m_answered || !m_owner.answersOk)
                return {};
            m_answered = true;
            return "\r\nOK\r\n";
        }

    private:
        RecordingSerialPorts& m_owner;
        bool m_answered = false;
    };
};

// A telephony handler that answers every request with a fixed code.
class FixedTelephony : public Telephony
{
public:
    explicit FixedTelephony(int code = -2) : result(code) {}
    int requestMakeCall(const QString& destination) override
    {
        requests.append(destination);
        return result;
    }
    int result;
    QStringList requests;
};

// Records the links it is asked to open.
class RecordingLinkOpener : public LinkOpener
{
public:
    void open(const QString& link) override { opened.append(link); }
    QStringList opened;
};

} // namespace telvox::test
