// SPDX-License-Identifier: MIT
#include "sharing/card_text.h"
#include "sharing/carddav_client.h"
#include "sharing/dav_xml.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace telvox::sharing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// HrefPath decodes percent escapes and drops scheme and host, so the same resource compares equal
// however it is written; %2B becomes a literal plus sign. MatchableEtag drops the weak W/ prefix.
TEST(DavXmlTest, HrefsWrittenDifferentlyCompareEqual)
{
    struct Case
    {
        const char* href;
        const char* want;
    };
    const Case cases[] = {
        {"/ufficio/book/Luc%C3%ACa%20Bianchi.vcf", "/ufficio/book/Lucìa Bianchi.vcf"},
        {"http://127.0.0.1:5232/ufficio/book/Luc%C3%ACa%20Bianchi.vcf", "/ufficio/book/Lucìa Bianchi.vcf"},
        {"/ufficio/book/Lucìa Bianchi.vcf", "/ufficio/book/Lucìa Bianchi.vcf"},
        {"/ufficio/book/a%2Bb.vcf", "/ufficio/book/a+b.vcf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.href);
        EXPECT_EQ(HrefPath(QByteArray(c.href)), QString::fromUtf8(c.want));
    }
    EXPECT_EQ(MatchableEtag("W/\"abc\""), QByteArray("\"abc\""));
    EXPECT_EQ(MatchableEtag("\"abc\""), QByteArray("\"abc\""));
}

// The getetag from the 200 propstat is kept, while address-data from the 404 propstat is ignored.
// A response with only a status gets that status code, and a body that is not a multistatus is
// invalid.
TEST(DavXmlTest, OnlyPropertiesOfASuccessfulPropstatCount)
{
    const QByteArray body = R"(<?xml version="1.0"?>
<d:multistatus xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">
 <d:response><d:href>/b/uno.vcf</d:href>
  <d:propstat><d:prop><d:getetag>W/"1"</d:getetag></d:prop><d:status>HTTP/1.1 200 OK</d:status></d:propstat>
  <d:propstat><d:prop><c:address-data/></d:prop><d:status>HTTP/1.1 404 Not Found</d:status></d:propstat>
 </d:response>
 <d:response><d:href>/b/due.vcf</d:href><d:status>HTTP/1.1 404 Not Found</d:status></d:response>
 <d:sync-token>http://x/sync/7</d:sync-token>
</d:multistatus>)";
    const Multistatus status = ParseMultistatus(body);
    ASSERT_TRUE(status.valid);
    ASSERT_EQ(status.resources.size(), 2U);
    EXPECT_EQ(status.resources[0].etag, QByteArray("W/\"1\""));
    EXPECT_TRUE(status.resources[0].addressData.isEmpty());
    EXPECT_EQ(status.resources[1].status, 404);
    EXPECT_EQ(status.syncToken, QStringLiteral("http://x/sync/7"));
    EXPECT_FALSE(ParseMultistatus("<html>no</html>").valid);
}

TEST(CardTextTest, AContactReadsBackInItsOrderWhateverOrderTheServerKeeps)
{
    CardConverter converter;
    const ContactData contact{{"Rossi", "Mario"}, {"mario@rossi.it", "06 1234", "Via Roma 1, 00100 Roma", "nota"}};
    const std::string card = ComposeCard(converter.write(contact), "uid-1", "X-FOO:bar\r\n");
    // The same card with its lines sorted by name, as Radicale stores it.
    std::vector<std::string> lines;
    // The card is split at CRLF. A line starting with a blank continues the previous one and is
    // joined back to it, so folded lines stay together when sorting.
    for (size_t pos = 0; pos < card.size();) {
        size_t end = card.find("\r\n", pos);
        std::string line = card.substr(pos, end - pos);
        pos = end + 2;
        if (line.starts_with(' '))
            lines.back() += "\r\n" + line;
        else
            lines.push_back(line);
    }
    // The first and last lines, BEGIN and END, are left in place so the card's frame stays intact.
    std::sort(lines.begin() + 1, lines.end() - 1);
    std::string sorted;
    for (const std::string& line : lines)
        sorted += line + "\r\n";
    // Without this check, an already sorted card would make the test prove nothing.
    ASSERT_NE(sorted, card);

    const std::optional<ContactData> back = converter.read(sorted);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->key, contact.key);
    EXPECT_EQ(back->lines, contact.lines);
    EXPECT_EQ(CardUid(sorted), "uid-1");
    EXPECT_EQ(ForeignLines(sorted), "X-FOO:bar\r\n");
}

// Lines that the program writes itself are dropped: VERSION, PRODID, UID, REV, N, FN, TEL, and the
// label of TEL's item1 group. The item2 group, the folded PHOTO with its continuation, and
// CATEGORIES are kept as written.
TEST(CardTextTest, ForeignLinesLeaveOutWhatTelvoxRewrites)
{
    const std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\nPRODID:altro\r\nUID:u\r\nREV:2020\r\nN:A;B;;;\r\n"
                             "FN:B A\r\nitem1.TEL:1\r\nitem1.X-ABLabel:lavoro\r\nitem2.X-ABDATE:2000-01-01\r\n"
                             "item2.X-ABLabel:festa\r\nPHOTO:data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB\r\n"
                             " CAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\r\n"
                             "CATEGORIES:a,b\r\nEND:VCARD\r\n";
    const std::string foreign = ForeignLines(card);
    EXPECT_EQ(foreign, "item2.X-ABDATE:2000-01-01\r\nitem2.X-ABLabel:festa\r\n"
                       "PHOTO:data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAAB\r\n"
                       " CAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\r\n"
                       "CATEGORIES:a,b\r\n");
    EXPECT_THAT(foreign, Not(HasSubstr("lavoro")));
}

} // namespace
} // namespace telvox::sharing
