// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

namespace telvox {

// Opens a link (web page, mailto:, file:) with the user's default handler.
class LinkOpener
{
public:
    virtual ~LinkOpener() = default;

    // The result is not reported: an unopenable link is silently ignored.
    virtual void open(const QString& link) = 0;
};

} // namespace telvox
