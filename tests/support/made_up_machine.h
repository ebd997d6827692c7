// SPDX-License-Identifier: MIT
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace telvox::test {

// A made-up machine for the serial device scan: a /dev and a /sys in a
// temporary folder, holding only what a test puts there. Device nodes are
// plain files unless a test links one to a real terminal.
class MadeUpMachine
{
public:
    MadeUpMachine()
    {
        EXPECT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("dev");
        QDir(m_dir.path()).mkpath("sys/class/tty");
    }
    QString dev() const { return m_dir.path() + "/dev"; }
    QString sys() const { return m_dir.path() + "/sys"; }

    void addDevice(const QString& name)
    {
        QFile node(dev() + "/" + name);
        ASSERT_TRUE(node.open(QIODevice::WriteOnly));
    }
    // A device node that is a link to a real terminal (a pseudo-terminal).
    void addDeviceLinkedTo(const QString& name, const QString& terminal)
    {
        ASSERT_TRUE(QFile::link(terminal, dev() + "/" + name));
    }
    // A ttyS port whose UART type the kernel reports as `type` (0: none).
    void addTtyS(int number, int type)
    {
        const QString name = QStringLiteral("ttyS%1").arg(number);
        addDevice(name);
        QDir(sys()).mkpath("class/tty/" + name);
        QFile typeFile(sys() + "/class/tty/" + name + "/type");
        ASSERT_TRUE(typeFile.open(QIODevice::WriteOnly));
        typeFile.write(QByteArray::number(type) + "\n");
    }
    // A stable name under serial/by-id/ for a device, as udev makes it.
    void addById(const QString& linkName, const QString& device)
    {
        QDir(dev()).mkpath("serial/by-id");
        ASSERT_EQ(
            ::symlink(QFile::encodeName("../../" + device).constData(), QFile::encodeName(byId(linkName)).constData()),
            0);
    }
    QString byId(const QString& linkName) const { return dev() + "/serial/by-id/" + linkName; }

private:
    QTemporaryDir m_dir;
};

} // namespace telvox::test
