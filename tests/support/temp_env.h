// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace telvox::test {

// Sets an environment variable for the lifetime of the object.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// A temporary home for one test: XDG_CONFIG_HOME and XDG_DATA_HOME point into
// a fresh folder, so nothing touches the user's real files.
class TempXdg
{
public:
    TempXdg()
        : m_config("XDG_CONFIG_HOME", QDir(m_dir.path()).filePath("config").toLocal8Bit()),
          m_data("XDG_DATA_HOME", QDir(m_dir.path()).filePath("data").toLocal8Bit())
    {
        EXPECT_TRUE(m_dir.isValid());
        QDir(m_dir.path()).mkpath("config");
        QDir(m_dir.path()).mkpath("data");
    }
    QString path() const { return m_dir.path(); }
    QString configHome() const { return QDir(m_dir.path()).filePath("config"); }
    QString dataHome() const { return QDir(m_dir.path()).filePath("data"); }

private:
    QTemporaryDir m_dir;
    ScopedEnv m_config;
    ScopedEnv m_data;
};

} // namespace telvox::test
