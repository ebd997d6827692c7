// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/serial_devices.h"

#include <QList>
#include <QString>

namespace telvox {

// Lists the serial devices of the machine from the device folder and the
// kernel's view of it: first the stable names under serial/by-id/ with the
// product each names, then ttyACM* (USB modems), ttyUSB* (USB serial
// adapters) and the ttyS* that have a UART behind them (the kernel reports
// its type in class/tty/ttyS*/type; type 0 is a placeholder without one, as
// a PC without serial ports has 32 of). It reads folders, links and sysfs
// attributes only: no device is ever opened, so a scan neither raises a
// modem's control lines nor waits on one.
class SerialDeviceScan : public SerialDeviceFinder
{
public:
    explicit SerialDeviceScan(QString sysRoot = QStringLiteral("/sys"), QString devRoot = QStringLiteral("/dev"));

    QList<SerialDevice> devices() const override;
    // As DefaultSerialDevice() and DeviceMapProblem() judge them.
    QString defaultDevice(int comIndex) const override;
    QString mapProblem(const SerialDeviceMap& before, const SerialDeviceMap& after) const override;

    // The product a by-id link names, as readable text:
    // "usb-U.S.Robotics_USR5637_56K_Faxmodem_0000001-if00" gives
    // "U.S.Robotics USR5637 56K Faxmodem".
    static QString productOfLinkName(const QString& linkName);

private:
    QString m_sysRoot;
    QString m_devRoot;
};

} // namespace telvox
