// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

namespace telvox::bench {

struct GeneratorOptions
{
    int contacts = 1000;        // lines to generate
    unsigned seed = 1;          // same seed, same book
    int caseVariantPercent = 0; // lines that repeat an earlier contact's names in another case
};

// Lines of a realistic Italian phone book, one new contact per line apart
// from the case variants: surnames skewed towards the
// common initials, some beginning with an accented letter, one to five
// information lines each (telephones, fax, e-mail, addresses, links, notes).
std::vector<std::string> GenerateContactLines(const GeneratorOptions& options);

// The same lines as the text of a phone book file (CR LF line ends).
std::string GeneratePhoneBookText(const GeneratorOptions& options);

} // namespace telvox::bench
