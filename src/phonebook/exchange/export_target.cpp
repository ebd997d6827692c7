// SPDX-License-Identifier: MIT
#include "phonebook/exchange/export_target.h"

#include <QFileInfo>

namespace telvox {

ExportTarget ChooseExportTarget(const QString& file, int filterIndex)
{
    // Filter 1 starts the target as the phone book's CSV; any other index starts it as vCard.
    ExportTarget target{file, filterIndex == 1 ? ExportFormat::PhoneBookCsv : ExportFormat::VCard};
    const QString suffix = QFileInfo(file).suffix().toLower();
    // A ".vcf" or ".csv" extension, in any case, overrides the filter; with no extension the
    // filter's is appended ("rubrica" with filter 1 becomes "rubrica.csv"); any other extension is
    // kept with the filter's format.
    if (suffix == QLatin1String("vcf"))
        target.format = ExportFormat::VCard;
    else if (suffix == QLatin1String("csv"))
        target.format = ExportFormat::PhoneBookCsv;
    else if (suffix.isEmpty())
        target.file += target.format == ExportFormat::VCard ? QLatin1String(".vcf") : QLatin1String(".csv");
    return target;
}

} // namespace telvox
