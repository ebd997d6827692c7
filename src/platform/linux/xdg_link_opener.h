// SPDX-License-Identifier: MIT
#pragma once

#include "platform/api/link_opener.h"

namespace telvox {

// Opens a link with xdg-open, detached; the trimmed text is its one argument.
class XdgLinkOpener : public LinkOpener
{
public:
    void open(const QString& link) override;
};

} // namespace telvox
