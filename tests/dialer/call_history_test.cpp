// SPDX-License-Identifier: MIT
#include "dialer/call_history.h"
#include "dialer/history_walk.h"
#include "dialer/number_owners.h"
#include "phonebook/tree/phonebook.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace telvox {

// Lets googletest print a CallRecord in failure messages, its fields in order joined by
// semicolons.
void PrintTo(const CallRecord& r, std::ostream* os)
{
    *os << r.when.toString(Qt::ISODate).toStdString() << ";" << r.dialled.toStdString() << ";" << r.typed.toStdString()
        << ";" << r.name.toStdString() << ";" << r.mode.toStdString() << ";" << r.outcome.toStdString();
}

namespace {

// Record n of a sequence: n seconds after 08:00 on a fixed day, dialled 600000+n, typed as 06 n;
// call(5) is 08:00:05, 600005, 06 5, so distinct n give distinct, time-ordered records.
CallRecord call(int n, const QString& name = {})
{
    return {QDateTime(QDate(2026, 12, 13), QTime(8, 0)).addSecs(n),
            QString::number(600000 + n),
            QStringLiteral("06 %1").arg(n),
            name,
            QStringLiteral("Diretta"),
            QStringLiteral("OK")};
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A line is six semicolon-separated fields ending in CR LF, the time in ISO form; a field holding
// a semicolon or quote is quoted with inner quotes doubled, while a comma needs no quoting.
TEST(CallRecordLine, WritesOneLineAndReadsItBack)
{
    const QDateTime when(QDate(2026, 12, 13), QTime(8, 15, 2));
    struct Case
    {
        const char* name;
        CallRecord record;
        QByteArray line;
    } cases[] = {
        {"plain",
         {when, "0612345", "06 123 45", "Rossi Mario", "Diretta", "OK"},
         "2026-12-13T08:15:02;0612345;06 123 45;Rossi Mario;Diretta;OK\r\n"},
        {"no name, tel: link",
         {when, "+442079460000", "+44 20 7946 0000", "", "TAPI", "TapiConnected"},
         "2026-12-13T08:15:02;+442079460000;+44 20 7946 0000;;TAPI;TapiConnected\r\n"},
        {"separators and quotes in a name",
         {when, "0,061", "0,061", "D'Amico; \"Gigi\"", "Diretta", "BUSY"},
         "2026-12-13T08:15:02;0,061;0,061;\"D'Amico; \"\"Gigi\"\"\";Diretta;BUSY\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallRecordLine(c.record), c.line);
        // chopped(1) drops only the final newline, so the parser must accept a trailing carriage
        // return.
        EXPECT_EQ(ParseCallRecordLine(QByteArrayView(c.line).chopped(1)), c.record);
    }
}

TEST(CallRecordLine, WhatIsNotAWholeRecordIsNotRead)
{
    // Rejected in turn: an empty line, five fields, a time that is not a date, an unclosed quote,
    // empty number fields, seven fields.
    for (const char* line : {"", "2026-12-13T08:15:02;0612;06 12;;Diretta", "ieri;0612;0612;;Diretta;OK",
                             "2026-12-13T08:15:02;0612;0612;\"Rossi;Diretta;OK", "2026-12-13T08:15:02;;;;Diretta;OK",
                             "2026-12-13T08:15:02;0612;0612;;Diretta;OK;più"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(ParseCallRecordLine(line), std::nullopt);
    }
}

class CallHistoryTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
    QString path() const { return m_dir.filePath("chiamate.csv"); }
    CallHistory m_history{path().toStdString()};
};

TEST_F(CallHistoryTest, AppendsKeepsTheNewestTenThousandAndReadsThemBack)
{
    EXPECT_EQ(m_history.load(), "");
    EXPECT_TRUE(m_history.calls().empty());
    // Five calls over the limit: call(0) to call(4) are dropped in memory and in the file, and
    // calls() stays oldest first.
    for (int i = 0; i < int(CallHistory::kMaxCalls) + 5; ++i)
        ASSERT_EQ(m_history.append(call(i)), "");
    ASSERT_EQ(m_history.calls().size(), CallHistory::kMaxCalls);
    EXPECT_EQ(m_history.calls().front(), call(5));

    CallHistory reread(path().toStdString());
    EXPECT_EQ(reread.load(), "");
    EXPECT_EQ(reread.calls(), m_history.calls());
    EXPECT_EQ(readFile(path()).count('\n'), qsizetype(CallHistory::kMaxCalls));
}

TEST_F(CallHistoryTest, ALineCutByACrashIsSkippedAndTheNextCallGoesOnALineOfItsOwn)
{
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The second record is cut after 30 bytes with no line end, as a crash mid-write would leave
    // it.
    file.write(CallRecordLine(call(1)) + CallRecordLine(call(2)).left(30));
    file.close();

    ASSERT_EQ(m_history.load(), "");
    EXPECT_EQ(m_history.calls(), std::vector<CallRecord>{call(1)});
    ASSERT_EQ(m_history.append(call(3)), "");
    ASSERT_EQ(m_history.append(call(4)), "");
    // The next append first ends the cut line with CR LF so call(3) gets a line of its own; the
    // fragment stays and is skipped again on reading.
    EXPECT_EQ(readFile(path()), CallRecordLine(call(1)) + CallRecordLine(call(2)).left(30) + "\r\n" +
                                    CallRecordLine(call(3)) + CallRecordLine(call(4)));

    CallHistory reread(path().toStdString());
    reread.load();
    EXPECT_EQ(reread.calls(), (std::vector<CallRecord>{call(1), call(3), call(4)}));
}

// A real process appending call after call, killed at a moment the test
// does not choose: every call it finished is there, in order.
TEST_F(CallHistoryTest, AKillWhileAppendingLosesNoEarlierCall)
{
    // Each record is over 20000 bytes, so the kill is likely to land inside a write.
    const QString bigName(20000, QLatin1Char('x')); // long writes, so a kill can fall inside one
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        QFile::remove(path());
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            CallHistory writer(path().toStdString());
            // The child appends forever and ends only when killed.
            for (int i = 0;; ++i)
                writer.append(call(i, bigName));
        }
        // Let it write a few calls, then kill it wherever it is.
        const qsizetype wanted = 3 + round * 7;
        // wanted is 3, 10, 17, 24, 31 over the rounds, so the kill falls at a different point each
        // time.
        const bool wrote = QTest::qWaitFor([&] { return readFile(path()).count('\n') >= wanted; }, 30000);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        ASSERT_TRUE(wrote) << "the writing process made too few calls";

        CallHistory reread(path().toStdString());
        ASSERT_EQ(reread.load(), "");
        ASSERT_GE(reread.calls().size(), size_t(3 + round * 7));
        // Every whole record must be call(i) at position i: nothing before the cut is lost or
        // reordered.
        for (size_t i = 0; i < reread.calls().size(); ++i)
            ASSERT_EQ(reread.calls()[i], call(int(i), bigName));
        const size_t kept = reread.calls().size();
        // After the kill, one append must add exactly one readable record, whatever partial line
        // was left.
        ASSERT_EQ(reread.append(call(999)), "");
        CallHistory after(path().toStdString());
        after.load();
        ASSERT_EQ(after.calls().size(), kept + 1);
        EXPECT_EQ(after.calls().back(), call(999));
    }
}

TEST_F(CallHistoryTest, RemoveClearMatchingAndTheNumbersCalled)
{
    m_history.append({QDateTime(QDate(2026, 12, 1), QTime(9, 30)), "0612", "06 12", "Rossi Mario", "Diretta", "OK"});
    m_history.append({QDateTime(QDate(2026, 12, 2), QTime(10, 0)), "0344", "0344", "", "Diretta", "BUSY"});
    m_history.append({QDateTime(QDate(2026, 12, 3), QTime(11, 0)), "0612", "06 12", "Rossi Mario", "TAPI", "OK"});

    // matching returns indexes into calls(), newest first; an empty filter matches all.
    EXPECT_EQ(m_history.matching(""), (std::vector<size_t>{2, 1, 0}));
    EXPECT_EQ(m_history.matching("rossi"), (std::vector<size_t>{2, 0}));
    EXPECT_EQ(m_history.matching("busy"), (std::vector<size_t>{1}));
    // The filter also checks the outcome, ignoring case, and the date as dd/MM/yyyy, so busy and
    // 02/12/2026 each pick the second call.
    EXPECT_EQ(m_history.matching("02/12/2026"), (std::vector<size_t>{1}));
    EXPECT_EQ(m_history.matching("nessuno"), (std::vector<size_t>{}));
    // Each typed number appears once, newest first: 06 12 from calls 2 and 0, then 0344.
    EXPECT_EQ(m_history.numbersCalled(), (std::vector<QString>{"06 12", "0344"}));

    ASSERT_EQ(m_history.remove(1), "");
    CallHistory reread(path().toStdString());
    reread.load();
    EXPECT_EQ(reread.calls(), m_history.calls());
    EXPECT_EQ(reread.calls().size(), 2u);

    ASSERT_EQ(m_history.clear(), "");
    EXPECT_EQ(readFile(path()), "");
}

TEST(NumberOwners, FindsTheContactsByTheDigitsOfTheirNumbers)
{
    PhoneBook book;
    // Only digits of phone fields count: Tel. and Cell. labels are ignored, the email matches
    // nothing, and a second number is searched too.
    book.addContactLine("Rossi;Mario;Tel. 06 123 45;mario@rossi.it");
    book.addContactLine("Rossi;Anna;06-12345");
    book.addContactLine("Bianchi;Luca;Cell. +39 333 1234567;+44 20 7946 0000");
    const DialingRules italy;
    struct Case
    {
        const char* number;
        const char* want;
    } cases[] = {
        {"0612345", "Rossi Anna / Rossi Mario"}, // two contacts with one number, in the book's order
        {"06 123 45", "Rossi Anna / Rossi Mario"},
        {"+39 06 12345", "Rossi Anna / Rossi Mario"},
        {"0039 0612345", "Rossi Anna / Rossi Mario"},
        {"333,1234567", "Bianchi Luca"},
        {"0044 20 7946 0000", "Bianchi Luca"},
        {"+442079460000", "Bianchi Luca"},
        {"2079460000", ""},
        {"061234", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        // Italian rules drop a leading +39 or 0039, so 0612345 and +39 06 12345 find the same
        // owners, joined with a slash; a foreign number needs its +44 or 0044, and 061234, only
        // part of a number, finds no one.
        EXPECT_EQ(OwnersOfNumber(book, c.number, italy).toStdString(), c.want);
    }
}

TEST(HistoryWalk, UpAndDownWalkTheNumbersLikeAShell)
{
    const std::vector<QString> numbers{"03", "02", "01"}; // newest first
    HistoryWalk walk;
    EXPECT_EQ(walk.newer(numbers), std::nullopt);
    // The first older step remembers 06, the text being typed, and shows the newest number.
    EXPECT_EQ(walk.older(numbers, "06"), "03");
    EXPECT_EQ(walk.older(numbers, "03"), "02");
    EXPECT_EQ(walk.older(numbers, "02"), "01");
    EXPECT_EQ(walk.older(numbers, "01"), std::nullopt); // the oldest stays
    EXPECT_EQ(walk.newer(numbers), "02");
    EXPECT_EQ(walk.newer(numbers), "03");
    EXPECT_EQ(walk.newer(numbers), "06"); // what was typed comes back
    EXPECT_EQ(walk.newer(numbers), std::nullopt);
    walk.reset();
    EXPECT_EQ(walk.older(numbers, "7"), "03");
    // An empty list gives nothing to walk.
    EXPECT_EQ(HistoryWalk().older({}, "7"), std::nullopt);
}

} // namespace
} // namespace telvox
