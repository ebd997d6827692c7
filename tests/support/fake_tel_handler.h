// SPDX-License-Identifier: MIT
#pragma once

#include "temp_env.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

namespace telvox::test {

// A desktop handler for a URL scheme ("tel" by default), registered in
// temporary XDG folders so that the real xdg-mime and xdg-open find it: its
// .desktop file runs a small script that writes the arguments it was started
// with into a file, which received() waits for.
//
// The environment is set up for xdg-utils' generic path: XDG_CURRENT_DESKTOP
// is X-Generic (no desktop-specific opener), XDG_DATA_DIRS and XDG_CONFIG_DIRS
// point at empty folders (no handler installed on the machine answers), and
// DISPLAY is set when neither DISPLAY nor WAYLAND_DISPLAY is, because xdg-open
// only looks at scheme handlers when a display is there.
class FakeTelHandler
{
public:
    enum class Mode { Registered, NoHandler };

    // desktopName: the handler's .desktop file name ("telvox-test-<scheme>.desktop"
    // when empty).
    explicit FakeTelHandler(Mode mode = Mode::Registered, const QString& scheme = QStringLiteral("tel"),
                            const QString& desktopName = QString());
    ~FakeTelHandler();
    FakeTelHandler(const FakeTelHandler&) = delete;
    FakeTelHandler& operator=(const FakeTelHandler&) = delete;

    // The arguments the handler was started with, waiting for it up to
    // timeoutMs; nothing when it was not started in that time.
    std::optional<QStringList> received(int timeoutMs = 10000) const;
    // Whether the handler has run by now (no waiting).
    bool wasStarted() const;

private:
    QString resultFile() const;

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

} // namespace telvox::test
