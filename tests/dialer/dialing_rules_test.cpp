// SPDX-License-Identifier: MIT
#include "dialer/dialing_rules.h"

#include <gtest/gtest.h>

namespace telvox {
namespace {

// Builds the default rules with only the outside line set. The cases below show what the defaults
// do: a "+39" number loses its country code, any other country is reached with "00" in front, and
// a number of up to four digits counts as an extension.
DialingRules italy(const QString& outsideLine = {})
{
    DialingRules rules;
    rules.outsideLine = outsideLine;
    return rules;
}

// The country code is 44 and the trunk prefix is 0, so a "+44" number dialled at home gets its
// trunk 0 back: "+44 20 7946 0000" becomes "02079460000".
DialingRules uk(const QString& outsideLine = {})
{
    DialingRules rules;
    rules.countryCode = QStringLiteral("44");
    rules.trunkPrefix = QStringLiteral("0");
    rules.outsideLine = outsideLine;
    return rules;
}

// The international access is "011", and both the country code and the trunk prefix are "1". So
// "+1 (212) 555-0100" is dialled at home as "1" + "2125550100", and "+39 06 1234" is dialled as
// "011" + "39" + "061234".
DialingRules us(const QString& outsideLine = {})
{
    DialingRules rules;
    rules.internationalAccess = QStringLiteral("011");
    rules.countryCode = QStringLiteral("1");
    rules.trunkPrefix = QStringLiteral("1");
    rules.outsideLine = outsideLine;
    return rules;
}

// Each number is planned once without and once with an outside line "0,".
TEST(PlanModemNumber, DialsInternationalNumbersAndTheOutsideLine)
{
    // The field rules points to one of the helpers above, so each row can be built once with no
    // outside line and once with "0,". Only the dialled string may differ between the two runs;
    // the shown number must stay the same.
    struct Case
    {
        const char* name;
        DialingRules (*rules)(const QString&);
        const char* typed;
        const char* shown;       // also what is dialled without an outside line
        const char* withOutside; // dialled when the outside line is "0,"
    } cases[] = {
        {"Italian landline", italy, "06 1234 567", "061234567", "0,061234567"},
        {"Italian landline as +39", italy, "+39 06 1234 567", "061234567", "0,061234567"},
        {"Italian mobile as +39", italy, "+39 333 123 4567", "3331234567", "0,3331234567"},
        {"tel: link decoded", italy, "+39 06 1234", "061234", "0,061234"},
        {"UK from Italy", italy, "+44 20 7946 0000", "00442079460000", "0,00442079460000"},
        {"UK at home gets its trunk 0", uk, "+44 20 7946 0000", "02079460000", "0,02079460000"},
        {"Italy from the UK", uk, "+39 06 1234", "0039061234", "0,0039061234"},
        {"US at home", us, "+1 (212) 555-0100", "12125550100", "0,12125550100"},
        {"Italy from the US", us, "+39 06 1234", "01139061234", "0,01139061234"},
        {"already with 00", italy, "0044 20 7946 0000", "00442079460000", "0,00442079460000"},
        {"extension of four digits", italy, "1234", "1234", "1234"},
        {"five digits are outside", italy, "12345", "12345", "0,12345"},
        {"pauses in an extension do not count", italy, "12,,34", "12,,34", "12,,34"},
        {"blanks, brackets and dashes", italy, " (06) 12-34-567 ", "061234567", "0,061234567"},
        {"pauses kept", italy, "06,,123456", "06,,123456", "0,06,,123456"},
        {"plus after a blank", italy, " \t+44 1", "00441", "0,00441"},
        {"plus inside is no international mark", italy, "06 +44", "0644", "0644"},
        {"one digit", italy, "7", "7", "7"},
        {"empty", italy, "", "", ""},
        {"no digit", italy, "abc", "", ""},
        {"a plus alone", italy, "+", "", ""},
        {"own country code alone", italy, "+39", "", ""},
        {"five pauses are no number", italy, "+44 1,,,,,2", "", ""},
    };
    // A row whose last two columns are equal is a number that gets no outside line. Examples are
    // "1234" (four digits, an extension), "12,,34" (pauses do not count as digits) and "06 +44" (a
    // plus that is not at the start is dropped, leaving "0644").
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ModemNumber plain = PlanModemNumber(QString::fromUtf8(c.typed), c.rules({}));
        EXPECT_EQ(plain.shown.toStdString(), c.shown);
        EXPECT_EQ(plain.dialled.toStdString(), c.shown);
        // The outside line goes only in front of the dialled string. The shown string must match
        // the plain run, so the field never shows the prefix.
        const ModemNumber outside = PlanModemNumber(QString::fromUtf8(c.typed), c.rules(QStringLiteral("0,")));
        EXPECT_EQ(outside.shown.toStdString(), c.shown);
        EXPECT_EQ(outside.dialled.toStdString(), c.withOutside);
    }
}

TEST(PlanModemNumber, LongestExtensionDecidesTheOutsideLine)
{
    // The outside line is "9". With longestExtension 0, every number counts as external, so even
    // "1" is dialled as "91". With 6, the cut moves: "123456" is dialled as it is, while "1234567"
    // gets "9" in front.
    DialingRules rules = italy(QStringLiteral("9"));
    rules.longestExtension = 0;
    EXPECT_EQ(PlanModemNumber("1", rules).dialled, "91");
    rules.longestExtension = 6;
    EXPECT_EQ(PlanModemNumber("123456", rules).dialled, "123456");
    EXPECT_EQ(PlanModemNumber("1234567", rules).dialled, "91234567");
}

TEST(PlanTelNumber, KeepsThePlusOfAnInternationalNumber)
{
    // Unlike the modem plan, the tel: form keeps a leading "+" and drops pauses and any later
    // plus: "06 12,34" becomes "061234" and "06+12" becomes "0612".
    struct Case
    {
        const char* typed;
        const char* want;
    } cases[] = {
        {"+44 20 7946 0000", "+442079460000"},
        {"+39 06 1234", "+39061234"},
        {"06 12,34", "061234"},
        {" +1 (212) 555-0100", "+12125550100"},
        {"+", ""},
        {"", ""},
        {"06+12", "0612"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(PlanTelNumber(QString::fromUtf8(c.typed)).toStdString(), c.want);
    }
}

TEST(DialingRules, SanitisedReplacesWhatCannotBeDialled)
{
    // Each field holds something that cannot be dialled: an empty access code, a letter in the
    // country code, a dash in the trunk prefix, a "w" in the outside line, and an extension length
    // of 99. Sanitised is expected to turn the whole set back into the default rules.
    DialingRules odd;
    odd.internationalAccess = "";
    odd.countryCode = "3a";
    odd.trunkPrefix = "0-";
    odd.outsideLine = "0,w";
    odd.longestExtension = 99;
    EXPECT_EQ(Sanitised(odd), DialingRules{});

    // Rules that can all be dialled must come back unchanged. This includes an outside line with
    // two trailing pauses and a longestExtension of 0.
    DialingRules uk;
    uk.countryCode = "44";
    uk.trunkPrefix = "0";
    uk.outsideLine = "9,,";
    uk.longestExtension = 0;
    EXPECT_EQ(Sanitised(uk), uk);
}

} // namespace
} // namespace telvox
