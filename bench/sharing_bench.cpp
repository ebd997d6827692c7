// SPDX-License-Identifier: MIT
// The sync of a 10,000-contact book with a Radicale address book, against
// curl making the same requests (one curl process, one connection, as a
// client would): a first sync into an empty address book, the same book
// fetched by a second empty desk, and an incremental sync of one changed
// contact on both desks. Each figure is one run (the servers' storage grows
// with every run); the counters give Telvox's time over curl's, and curl's
// time per request as the price of the server itself.
//
// Radicale runs lightweight here (CardDavServer::setLightweight): a plain
// password, no fsync, and none of the scans of the whole address book that
// each new card costs (duplicate UIDs, cache sweeps). With bcrypt on every
// request and those scans, 10,000 cards took the best part of an hour per
// client and hid the client's share. Both clients face the same server.
//
//   cmake --preset bench && cmake --build --preset bench -j2 --target telvox_sharing_bench
//   TELVOX_SYNC_BENCH_CONTACTS=1000 build/bench/bench/telvox_sharing_bench   # default 10000
#include "carddav_server.h"
#include "phonebook/phonebook_document.h"
#include "phonebook_generator.h"
#include "sharing/carddav_client.h"
#include "sharing/dav_xml.h"
#include "sharing/sync_engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace telvox;
using namespace telvox::sharing;
using telvox::test::CardDavServer;

// TELVOX_SYNC_BENCH_CONTACTS sets another size than 10,000.
int contactCount()
{
    bool ok = false;
    const int count = qEnvironmentVariableIntValue("TELVOX_SYNC_BENCH_CONTACTS", &ok);
    return ok && count > 0 ? count : 10000;
}

struct Desk
{
    explicit Desk(const QUrl& collection) : document(dir.path().toStdString())
    {
        document.load();
        settings.collection = collection;
        settings.user = QString::fromLatin1(CardDavServer::kUser);
        settings.password = QString::fromLatin1(CardDavServer::kPassword);
    }
    double sync()
    {
        SyncEngine engine(settings);
        QElapsedTimer timer;
        timer.start();
        const SyncOutcome outcome = SyncDocument(document, engine);
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        if (outcome.failure != SyncFailure::None)
            qFatal("sync failed: %s", qPrintable(SyncFailureText(outcome)));
        return seconds;
    }
    QTemporaryDir dir;
    PhoneBookDocument document;
    SyncSettings settings;
};

// Runs curl once over a config file of requests; returns the seconds it took.
double runCurl(const QString& config)
{
    QProcess curl;
    QElapsedTimer timer;
    timer.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-K"), config});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
        qFatal("curl failed");
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// The sync token of a collection, read with one curl request (not timed).
QString curlSyncToken(const QUrl& collection, const QString& bodyFile)
{
    QProcess curl;
    curl.start(
        QStringLiteral("curl"),
        {QStringLiteral("-s"), QStringLiteral("-X"), QStringLiteral("REPORT"), QStringLiteral("-u"),
         QStringLiteral("%1:%2").arg(QLatin1String(CardDavServer::kUser), QLatin1String(CardDavServer::kPassword)),
         QStringLiteral("-H"), QStringLiteral("Depth: 0"), QStringLiteral("-H"),
         QStringLiteral("Content-Type: application/xml; charset=utf-8"), QStringLiteral("--data-binary"),
         QLatin1Char('@') + bodyFile, QString::fromUtf8(collection.toEncoded())});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0)
        qFatal("curl failed");
    const QString token = ParseMultistatus(curl.readAllStandardOutput()).syncToken;
    if (token.isEmpty())
        qFatal("no sync token from the server");
    return token;
}

class CurlScript
{
public:
    explicit CurlScript(const QString& path) : m_file(path) { m_file.open(QIODevice::WriteOnly); }
    void request(const QByteArray& method, const QUrl& url, const QString& bodyFile, const QList<QByteArray>& headers)
    {
        QByteArray block = "url = \"" + url.toEncoded() + "\"\nrequest = \"" + method + "\"\n";
        block += QByteArray("user = \"") + CardDavServer::kUser + ":" + CardDavServer::kPassword + "\"\n";
        block += "output = \"/dev/null\"\n";
        // Qt's network access asks for gzip on every request; so does curl
        // here, or the server would compress for one client only.
        block += "compressed\n";
        if (!bodyFile.isEmpty())
            block += "data-binary = \"@" + bodyFile.toUtf8() + "\"\n";
        for (const QByteArray& header : headers)
            block += "header = \"" + header + "\"\n";
        if (m_count++ > 0)
            m_file.write("next\n");
        m_file.write(block);
    }
    QString close()
    {
        m_file.close();
        return m_file.fileName();
    }

private:
    QFile m_file;
    int m_count = 0;
};

QString writeBody(const QDir& dir, const QString& name, const QByteArray& body)
{
    QFile file(dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(body);
    return file.fileName();
}

void BM_SyncAgainstCurl(benchmark::State& state)
{
    CardDavServer server(CardDavServer::Radicale);
    server.setLightweight(true);
    if (!server.start()) {
        state.SkipWithError("Radicale did not start");
        return;
    }
    QUrl curlBook = server.addressBook();
    curlBook.setPath(QStringLiteral("/%1/curl/").arg(QLatin1String(CardDavServer::kUser)));
    server.curl("MKCOL", curlBook,
                "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                "<d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
                "</d:prop></d:set></d:mkcol>",
                {"Content-Type: application/xml"});
    QTemporaryDir work;
    const QDir dir(work.path());

    for (auto _ : state) {
        Desk a(server.addressBook());
        for (const std::string& line : bench::GenerateContactLines({.contacts = contactCount(), .seed = 7}))
            a.document.addContactLine(line);
        const double telvoxFirst = a.sync();
        Desk b(server.addressBook());
        const double telvoxSecond = b.sync();

        // curl: the same cards PUT, then the same listing and multigets.
        const SyncState synced = LoadSyncState(a.document.directory());
        CardConverter converter;
        CurlScript puts(dir.filePath(QStringLiteral("puts.cfg")));
        std::vector<QString> paths;
        for (const auto& [key, contact] : synced.contacts) {
            const QString name = QString::fromStdString(contact.uid) + QStringLiteral(".vcf");
            const std::string card = ComposeCard(converter.write({key, contact.lines}), contact.uid, {});
            puts.request("PUT", UrlForPath(curlBook, curlBook.path() + name),
                         writeBody(dir, name, QByteArray::fromStdString(card)),
                         {"Content-Type: text/vcard; charset=utf-8", "If-None-Match: *"});
            paths.push_back(curlBook.path() + name);
        }
        // Desk A's next sync starts from the token its first sync read
        // before sending the cards; desk B's from the one after them.
        const QString tokenBeforeCards =
            curlSyncToken(curlBook, writeBody(dir, QStringLiteral("sync0.xml"), SyncCollectionBody({})));
        const double curlFirst = runCurl(puts.close());

        CurlScript pulls(dir.filePath(QStringLiteral("pulls.cfg")));
        pulls.request("REPORT", curlBook, writeBody(dir, QStringLiteral("sync.xml"), SyncCollectionBody({})),
                      {"Content-Type: application/xml; charset=utf-8", "Depth: 0"});
        for (size_t first = 0; first < paths.size(); first += 100) {
            QList<QByteArray> hrefs;
            for (size_t i = first; i < std::min(paths.size(), first + 100); ++i)
                hrefs.append(UrlForPath(curlBook, paths[i]).path(QUrl::FullyEncoded).toUtf8());
            pulls.request("REPORT", curlBook,
                          writeBody(dir, QStringLiteral("get%1.xml").arg(first), MultigetBody(hrefs)),
                          {"Content-Type: application/xml; charset=utf-8", "Depth: 1"});
        }
        const double curlSecond = runCurl(pulls.close());

        // One contact changed on desk A; both desks sync.
        Node* changed = nullptr;
        for (int g = 0; changed == nullptr && g < 27; ++g) {
            if (a.document.book().group(g)->childCount() > 0)
                changed = a.document.book().group(g)->child(0)->child(0);
        }
        a.document.book().appendChild(changed, "cell. 333 7654321", 0);
        const double telvoxIncremental = a.sync() + b.sync();

        const QString tokenAfterCards =
            curlSyncToken(curlBook, writeBody(dir, QStringLiteral("sync1.xml"), SyncCollectionBody({})));
        CurlScript step(dir.filePath(QStringLiteral("step.cfg")));
        step.request("REPORT", curlBook,
                     writeBody(dir, QStringLiteral("sync2.xml"), SyncCollectionBody(tokenBeforeCards)),
                     {"Content-Type: application/xml; charset=utf-8", "Depth: 0"});
        step.request("PUT", UrlForPath(curlBook, paths.front()),
                     writeBody(dir, QStringLiteral("one.vcf"),
                               QByteArray::fromStdString(ComposeCard(
                                   converter.write({synced.contacts.begin()->first, {"06 1", "cell. 333 7654321"}}),
                                   "one", {}))),
                     {"Content-Type: text/vcard; charset=utf-8"});
        step.request("REPORT", curlBook,
                     writeBody(dir, QStringLiteral("sync3.xml"), SyncCollectionBody(tokenAfterCards)),
                     {"Content-Type: application/xml; charset=utf-8", "Depth: 0"});
        step.request("REPORT", curlBook,
                     writeBody(dir, QStringLiteral("get1.xml"),
                               MultigetBody({UrlForPath(curlBook, paths.front()).path(QUrl::FullyEncoded).toUtf8()})),
                     {"Content-Type: application/xml; charset=utf-8", "Depth: 1"});
        const double curlIncremental = runCurl(step.close());

        state.SetIterationTime(telvoxFirst + telvoxSecond + telvoxIncremental);
        state.counters["first_telvox_s"] = telvoxFirst;
        state.counters["first_curl_s"] = curlFirst;
        state.counters["first_ratio"] = telvoxFirst / curlFirst;
        state.counters["second_desk_telvox_s"] = telvoxSecond;
        state.counters["second_desk_curl_s"] = curlSecond;
        state.counters["second_desk_ratio"] = telvoxSecond / curlSecond;
        state.counters["incremental_telvox_s"] = telvoxIncremental;
        state.counters["incremental_curl_s"] = curlIncremental;
        state.counters["incremental_ratio"] = telvoxIncremental / curlIncremental;
        // The server's own price: curl's time per PUT and per multiget of 100.
        state.counters["curl_put_ms"] = curlFirst * 1000 / static_cast<double>(paths.size());
        state.counters["curl_multiget_ms"] = curlSecond * 1000 / static_cast<double>(1 + (paths.size() + 99) / 100);
    }
}
BENCHMARK(BM_SyncAgainstCurl)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
