// SPDX-License-Identifier: MIT
#include "carddav_server.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

namespace telvox::test {

namespace {

// Bounds two separate waits in start(), one for the process to launch and one for its port to
// answer, so start() can take up to twice this long before reporting a failure.
constexpr int kStartDeadlineMs = 30000;
// Bounds each wait after a signal: stop() may wait this long after SIGTERM and again after
// SIGKILL, and kill() waits once.
constexpr int kStopDeadlineMs = 10000;

// Radicale's own storage without fsync and without the work that each new
// card costs in proportion to the address book: the duplicate-UID check,
// which reads every card, and the sweeps of the caches for cards deleted,
// which look at every file. The benchmark's cards all have fresh UIDs and
// none is deleted.
constexpr const char* kLightweightStorage = R"(
from radicale.storage import multifilesystem


class Collection(multifilesystem.Collection):
    def has_uid(self, uid):
        return False

    def _clean_item_cache(self):
        pass

    def _clean_history(self):
        pass


class Storage(multifilesystem.Storage):
    _collection_class = Collection

    def __init__(self, configuration):
        super().__init__(configuration)
        self._filesystem_fsync = False
)";

// Binds port 0 on loopback so the system picks an unused port, and reads back which one it gave.
// The probe closes when it leaves scope, which frees the port for the server. Returns 0 when
// listening fails.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// The readiness poll used by start(). A successful TCP connect within half a second counts as
// answering, so each poll can block for up to 500 ms.
bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(500);
}

// Runs a helper to completion with a 30-second deadline. A helper that hangs is killed and reaped.
// Only a normal exit with code 0 counts as success.
bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace

CardDavServer::CardDavServer(Kind kind) : m_kind(kind)
{
    // Merged channels and an output file send both stdout and stderr to server.log in the
    // temporary folder. start() reads that log back when the server does not answer.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.setStandardOutputFile(QDir(m_dir.path()).filePath(QStringLiteral("server.log")));
}

CardDavServer::~CardDavServer()
{
    stop();
}

QUrl CardDavServer::root() const
{
    // Built from m_port, which stays 0 until prepare() runs, so this URL and addressBook() mean
    // something only after start().
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_port));
}

QUrl CardDavServer::addressBook() const
{
    const QString book = m_kind == Radicale ? QStringLiteral("book") : QStringLiteral("contacts/addressbook");
    return QUrl(QStringLiteral("http://127.0.0.1:%1/%2/%3/").arg(m_port).arg(QLatin1String(kUser), book));
}

bool CardDavServer::prepare()
{
    // Preparation runs once per object, so a start() after stop() reuses the same port, password
    // file, configuration and storage folder.
    if (m_prepared)
        return true;
    if (!m_dir.isValid())
        return false;
    // The port is fixed here and written into the configuration, which keeps it the same across
    // restarts.
    m_port = freePort();
    const QDir dir(m_dir.path());
    if (m_kind == Radicale) {
        const QString users = dir.filePath(QStringLiteral("users"));
        // The flags passed to htpasswd do three things: -c creates the users file, -b takes the
        // password from the command line, and -B (bcrypt) or -p (plain text) picks the hashing.
        // The hashing chosen must match the htpasswd_encryption value written into the
        // configuration below.
        if (!run(QStringLiteral("htpasswd"),
                 {m_lightweight ? QStringLiteral("-p") : QStringLiteral("-B"), QStringLiteral("-b"),
                  QStringLiteral("-c"), users, QLatin1String(kUser), QLatin1String(kPassword)})) {
            ADD_FAILURE() << "htpasswd failed";
            return false;
        }
        // The storage module is written beside the configuration, and Python finds it through
        // PYTHONPATH. That environment is given only to the server process, and it must be set
        // before the process starts.
        if (m_lightweight) {
            QFile storage(dir.filePath(QStringLiteral("telvox_bench_storage.py")));
            // A failed open or write returns without setting m_prepared, so a later start() runs
            // the whole preparation again.
            if (!storage.open(QIODevice::WriteOnly) || storage.write(kLightweightStorage) < 0)
                return false;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("PYTHONPATH"), dir.path());
            m_process.setProcessEnvironment(environment);
        }
        QFile config(dir.filePath(QStringLiteral("config")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The storage type is either Radicale's built-in multifilesystem or, in lightweight mode,
        // the name of the module written above. The store folder and the users file both live in
        // the temporary folder.
        config.write(
            QStringLiteral("[server]\nhosts = 127.0.0.1:%1\n"
                           "[auth]\ntype = htpasswd\nhtpasswd_filename = %2\nhtpasswd_encryption = %3\n"
                           "[storage]\ntype = %4\nfilesystem_folder = %5\n"
                           "[logging]\nlevel = warning\n")
                .arg(m_port)
                .arg(users, m_lightweight ? QStringLiteral("plain") : QStringLiteral("bcrypt"),
                     m_lightweight ? QStringLiteral("telvox_bench_storage") : QStringLiteral("multifilesystem"),
                     dir.filePath(QStringLiteral("store")))
                .toUtf8());
    }
    // Set only after every step has succeeded.
    m_prepared = true;
    return true;
}

bool CardDavServer::start()
{
    if (!prepare())
        return false;
    const QDir dir(m_dir.path());
    if (m_kind == Radicale) {
        // Radicale reads everything from its configuration file. Xandikos gets its folder,
        // address, port and principal on the command line and has no authentication.
        m_process.start(QStringLiteral("/usr/bin/radicale"),
                        {QStringLiteral("--config"), dir.filePath(QStringLiteral("config"))});
    } else {
        m_process.start(QStringLiteral("/usr/bin/xandikos"),
                        {QStringLiteral("-d"), dir.filePath(QStringLiteral("store")), QStringLiteral("--defaults"),
                         QStringLiteral("-l"), QStringLiteral("127.0.0.1"), QStringLiteral("-p"),
                         QString::number(m_port), QStringLiteral("--current-user-principal"),
                         QStringLiteral("/%1").arg(QLatin1String(kUser))});
    }
    // This only covers the program launching, not the server being ready to serve.
    if (!m_process.waitForStarted(kStartDeadlineMs)) {
        ADD_FAILURE() << "the server did not start: " << m_process.errorString().toStdString();
        return false;
    }
    // The poll also ends as soon as the process stops running, so a server that crashes is
    // reported at once rather than after the whole deadline. The check below then tells a crash
    // apart from a timeout.
    const bool up =
        QTest::qWaitFor([this] { return m_process.state() != QProcess::Running || answers(m_port); }, kStartDeadlineMs);
    if (!up || m_process.state() != QProcess::Running) {
        // Because the output channels are merged, the log holds the server's error output, which
        // explains why it died or hung.
        QFile log(dir.filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        ADD_FAILURE() << "the server does not answer: " << log.readAll().toStdString();
        return false;
    }
    if (m_kind == Radicale) {
        // The user's principal comes into being on its first PROPFIND; then
        // the address book is made with an extended MKCOL.
        const QUrl principal(root().resolved(QUrl(QStringLiteral("/%1/").arg(QLatin1String(kUser)))));
        // The status is ignored; this request is made only so that Radicale creates the principal.
        curl("PROPFIND", principal, {}, {"Depth: 0"});
        QByteArray answer;
        const QByteArray mkcol =
            "<?xml version=\"1.0\"?><d:mkcol xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
            "<d:set><d:prop><d:resourcetype><d:collection/><c:addressbook/></d:resourcetype>"
            "<d:displayname>Rubrica dell'ufficio</d:displayname></d:prop></d:set></d:mkcol>";
        // Only a 404 leads to MKCOL. On a restart the book already exists, so MKCOL is skipped.
        // Any other status also lets start() succeed without making the book.
        const int status = curl("PROPFIND", addressBook(), {}, {"Depth: 0"});
        // 201 Created is the only MKCOL answer accepted. The response body goes into answer so the
        // failure message can show it.
        if (status == 404 && curl("MKCOL", addressBook(), mkcol, {"Content-Type: application/xml"}, &answer) != 201) {
            ADD_FAILURE() << "the address book could not be made: " << answer.toStdString();
            return false;
        }
    }
    return true;
}

void CardDavServer::stop()
{
    // Returns at once when nothing is running, so the destructor does nothing after a failed start
    // or an earlier stop().
    if (m_process.state() == QProcess::NotRunning)
        return;
    // terminate() sends SIGTERM. kill() follows only when the server ignores SIGTERM past the
    // deadline.
    m_process.terminate();
    if (!m_process.waitForFinished(kStopDeadlineMs)) {
        m_process.kill();
        m_process.waitForFinished(kStopDeadlineMs);
    }
}

void CardDavServer::kill()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // No grace period, so the server gets no chance to finish writing.
    m_process.kill();
    m_process.waitForFinished(kStopDeadlineMs);
}

int CardDavServer::curl(const QByteArray& method, const QUrl& url, const QByteArray& data,
                        const QList<QByteArray>& headers, QByteArray* body) const
{
    // The output is arranged so the status can be split off later. "-o -" sends the body to
    // stdout, and -w then appends a newline and the status code, so the output always ends in
    // "\n<status>". "-s" hides progress output. "--max-time 30" keeps curl itself under the
    // 40-second wait further down.
    QStringList arguments{QStringLiteral("-s"),
                          QStringLiteral("--max-time"),
                          QStringLiteral("30"),
                          QStringLiteral("-o"),
                          QStringLiteral("-"),
                          QStringLiteral("-w"),
                          QStringLiteral("\n%{http_code}"),
                          QStringLiteral("-X"),
                          QString::fromLatin1(method)};
    // Only Radicale checks credentials, so Xandikos requests carry none.
    if (m_kind == Radicale)
        arguments << QStringLiteral("-u")
                  << QStringLiteral("%1:%2").arg(QLatin1String(kUser), QLatin1String(kPassword));
    for (const QByteArray& header : headers)
        arguments << QStringLiteral("-H") << QString::fromUtf8(header);
    // "@-" makes curl read the body from standard input, and --data-binary sends those bytes
    // unchanged. With empty data, standard input is just closed.
    if (!data.isEmpty())
        arguments << QStringLiteral("--data-binary") << QStringLiteral("@-");
    arguments << QString::fromUtf8(url.toEncoded());
    QProcess process;
    process.start(QStringLiteral("curl"), arguments);
    process.write(data);
    // Closing standard input is how curl learns the body has ended. Without it, a request with
    // data would wait until the deadline.
    process.closeWriteChannel();
    if (!process.waitForFinished(40000)) {
        process.kill();
        process.waitForFinished();
        // A status of 0 also results when the output has no number after its last newline, because
        // toInt() gives 0 then.
        return 0;
    }
    QByteArray output = process.readAllStandardOutput();
    // Example: output "<multistatus/>\n207" gives status 207 and body "<multistatus/>". A body
    // with newlines of its own stays whole, because only the last newline is the separator.
    const qsizetype cut = output.lastIndexOf('\n');
    const int status = output.mid(cut + 1).toInt();
    if (body != nullptr)
        *body = output.left(cut);
    return status;
}

} // namespace telvox::test
