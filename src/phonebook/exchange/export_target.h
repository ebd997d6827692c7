// SPDX-License-Identifier: MIT
#pragma once

#include "phonebook/exchange/contact_export.h"

#include <QString>

namespace telvox {

// The file an export writes and its format.
struct ExportTarget
{
    QString file;
    ExportFormat format = ExportFormat::VCard;

    bool operator==(const ExportTarget&) const = default;
};

// The export's file dialog offers vCard (filter 0) and the phone book's CSV
// (filter 1). The name's extension tells the format (".vcf" or ".csv", in
// any case); a name without one takes the selected filter's format and its
// extension; any other extension is kept and takes the filter's format.
ExportTarget ChooseExportTarget(const QString& file, int filterIndex);

} // namespace telvox
