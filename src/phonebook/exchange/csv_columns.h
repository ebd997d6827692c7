// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace telvox {

// What a column of a contacts-export CSV file holds.
enum class CsvRole {
    Ignore,
    First,
    Middle,
    Last,
    Prefix,
    Suffix,
    Display,
    Org,
    Department,
    JobTitle,
    Phone,
    PhoneLabel, // the label of the telephone column of the same number
    Email,
    Web,
    Note,
    Birthday,
    BirthYear,
    BirthMonth,
    BirthDay,
    Street,
    Extended,
    PoBox,
    PostalCode,
    City,
    Region,
    Country,
    Formatted,
};

// A column: what it holds, the label of a telephone column, and which
// address or numbered telephone it belongs to.
struct CsvColumn
{
    CsvRole role = CsvRole::Ignore;
    std::string label; // Italian label of a telephone column
    std::string group; // which address, which numbered telephone
};

// The column a header names, as Outlook, Thunderbird and Google Contacts
// write them (English and Italian, any case); CsvRole::Ignore when unknown.
CsvColumn CsvColumnFor(std::string_view header);

} // namespace telvox
