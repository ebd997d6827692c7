// SPDX-License-Identifier: MIT
// The export's file and format from the name typed and the filter selected.
#include "phonebook/exchange/export_target.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

// ChooseExportTarget lets a .vcf or .csv extension, in any letter case, decide the format over the
// filter. A name with no extension takes the filter's format and gets that extension appended, and
// a dot in a folder name such as cartella.d does not count as one. Any other extension, here .txt,
// keeps the name as typed and takes the format from the filter.
TEST(ExportTarget, TheExtensionTellsTheFormatElseTheFilterDoes)
{
    struct Case
    {
        const char* file;
        int filter; // 0 vCard, 1 CSV
        ExportTarget want;
    };
    const Case cases[] = {
        {"/tmp/amici.vcf", 1, {"/tmp/amici.vcf", ExportFormat::VCard}},
        {"/tmp/amici.VCF", 1, {"/tmp/amici.VCF", ExportFormat::VCard}},
        {"/tmp/amici.csv", 0, {"/tmp/amici.csv", ExportFormat::PhoneBookCsv}},
        {"/tmp/amici.Csv", 0, {"/tmp/amici.Csv", ExportFormat::PhoneBookCsv}},
        {"/tmp/amici", 0, {"/tmp/amici.vcf", ExportFormat::VCard}},
        {"/tmp/amici", 1, {"/tmp/amici.csv", ExportFormat::PhoneBookCsv}},
        {"/tmp/cartella.d/amici", 1, {"/tmp/cartella.d/amici.csv", ExportFormat::PhoneBookCsv}},
        {"/tmp/amici.txt", 1, {"/tmp/amici.txt", ExportFormat::PhoneBookCsv}},
        {"/tmp/amici.txt", 0, {"/tmp/amici.txt", ExportFormat::VCard}},
    };
    for (const Case& c : cases) {
        // The trace carries both name and filter, since the same name appears with both filters.
        SCOPED_TRACE(std::string(c.file) + " filter " + std::to_string(c.filter));
        const ExportTarget got = ChooseExportTarget(QString::fromUtf8(c.file), c.filter);
        EXPECT_EQ(got.file, c.want.file);
        EXPECT_EQ(got.format, c.want.format);
    }
}

} // namespace
} // namespace telvox
