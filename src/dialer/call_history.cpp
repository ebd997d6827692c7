// SPDX-License-Identifier: MIT
#include "dialer/call_history.h"

#include "dialer/place_call.h"

#include "phonebook/file/durable_file.h"
#include "phonebook/file/phonebook_file.h"

#include <QByteArray>
#include <QFile>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace telvox {

namespace {

// Builds the "path: reason" text from an errno value, in the same form load() gives for its own
// errors.
std::string describe(int error, const std::filesystem::path& file)
{
    return file.string() + ": " + std::strerror(error);
}

// Whether the file's last byte is a line end (an empty file counts as one).
bool endsWithLineEnd(int fd)
{
    // When fstat fails, the file is also treated as ending with a line end, so nothing is put in
    // front of the new line.
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || info.st_size == 0)
        return true;
    char last = 0;
    // pread reads the byte at a given offset without moving the file position; O_APPEND sends the
    // later write to the end anyway.
    return ::pread(fd, &last, 1, info.st_size - 1) == 1 && last == '\n';
}

// Ten thousand calls take about a megabyte.
constexpr qint64 kReadLimit = qint64{16} * 1024 * 1024;

} // namespace

CallRecord RecordOfCall(const CallOutcome& outcome, const QString& typed, const QString& owners)
{
    const QDateTime now = QDateTime::currentDateTime();
    // Drops the milliseconds because the file keeps only seconds. A call at 10:15:30.742 is stored
    // as 10:15:30, so the record in memory equals the one read back.
    return {now.addMSecs(-now.time().msec()),
            outcome.number,
            typed.trimmed(),
            owners,
            outcome.tapi ? QStringLiteral("TAPI") : QStringLiteral("Diretta"),
            outcome.status};
}

QString ShownTime(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    char text[32];
    // Fields are zero-padded: day 5 and hour 9 come out as "05" and "09".
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d", d.day(), d.month(), d.year(), t.hour(), t.minute());
    return QString::fromLatin1(text);
}

CallHistory::CallHistory(std::filesystem::path file) : m_file(std::move(file)) {}

std::string CallHistory::load()
{
    // The list is cleared first, so a file that cannot be opened leaves an empty history.
    m_calls.clear();
    QFile file(QString::fromStdString(m_file.string()));
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return m_file.string() + ": " + file.errorString().toStdString();
    // The newest calls are at the end; a file grown far past the bound (not
    // by Telvox) is read from where the newest ones can be.
    qsizetype start = 0;
    // Only the last 16 MiB are read. For a 20 MiB file the read starts at 4 MiB.
    if (file.size() > kReadLimit) {
        file.seek(file.size() - kReadLimit);
        start = -1; // the first line read is a part of a line
    }
    const QByteArray content = file.readAll();
    // Skips past the first line end. If the tail has no line end at all, indexOf gives -1, start
    // becomes 0, and the loop finds no whole line.
    if (start < 0)
        start = content.indexOf('\n') + 1;
    for (;;) {
        const qsizetype end = content.indexOf('\n', start);
        if (end < 0)
            break; // a line without its end was cut while written
        // The slice excludes the LF, and the parser drops the CR. A line the parser rejects is
        // skipped.
        if (auto call = ParseCallRecordLine(QByteArrayView(content).sliced(start, end - start)))
            m_calls.push_back(std::move(*call));
        start = end + 1;
    }
    // Only the list in memory is trimmed here; the file keeps its older lines until the next write
    // rewrites it.
    if (m_calls.size() > kMaxCalls)
        m_calls.erase(m_calls.begin(), m_calls.end() - kMaxCalls);
    return {};
}

std::string CallHistory::append(const CallRecord& call)
{
    m_calls.push_back(call);
    // Past the bound, the call is not appended. The whole file is rewritten without the oldest
    // calls.
    if (m_calls.size() > kMaxCalls) {
        m_calls.erase(m_calls.begin(), m_calls.end() - kMaxCalls);
        return rewrite();
    }
    // O_NOFOLLOW makes the open fail on a symbolic link at that path. The mode 0600 applies only
    // when the file is created.
    const int fd = ::open(m_file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return describe(errno, m_file);
    const FdCloser closer(fd);
    QByteArray line = CallRecordLine(call);
    // A line cut by a crash stays a line of its own, which reading skips.
    if (!endsWithLineEnd(fd))
        line.prepend("\r\n");
    // WriteAll gives 0 on success and an errno value otherwise.
    if (const int error = WriteAll(fd, std::string_view(line.constData(), size_t(line.size()))))
        return describe(error, m_file);
    // Success is reported only once the line has reached the disk.
    if (::fdatasync(fd) != 0)
        return describe(errno, m_file);
    return {};
}

std::string CallHistory::remove(size_t index)
{
    // An index past the end changes nothing and writes nothing.
    if (index >= m_calls.size())
        return {};
    m_calls.erase(m_calls.begin() + std::ptrdiff_t(index));
    return rewrite();
}

std::string CallHistory::clear()
{
    m_calls.clear();
    return rewrite();
}

std::string CallHistory::rewrite()
{
    std::string content;
    // The reserve assumes about 64 bytes per line. WriteFileReplacing reports failure by throwing,
    // and the error becomes the returned text.
    content.reserve(m_calls.size() * 64);
    for (const CallRecord& call : m_calls)
        content += CallRecordLine(call).toStdString();
    try {
        WriteFileReplacing(m_file, content);
    } catch (const std::system_error& error) {
        return error.what();
    }
    return {};
}

std::vector<size_t> CallHistory::matching(const QString& text) const
{
    const QString wanted = text.trimmed();
    std::vector<size_t> found;
    // The loop counts down from size-1 to 0 without wrapping around the unsigned index, so the
    // newest calls come first.
    for (size_t i = m_calls.size(); i-- > 0;) {
        const CallRecord& call = m_calls[i];
        const auto holds = [&wanted](const QString& field) { return field.contains(wanted, Qt::CaseInsensitive); };
        // The time is searched in its shown form, so typing "09:07" finds the calls made at that
        // minute.
        if (wanted.isEmpty() || holds(call.when.toString(QStringLiteral("dd/MM/yyyy HH:mm"))) || holds(call.dialled) ||
            holds(call.typed) || holds(call.name) || holds(call.outcome))
            found.push_back(i);
    }
    return found;
}

std::vector<QString> CallHistory::numbersCalled() const
{
    std::vector<QString> numbers;
    QSet<QString> seen;
    for (size_t i = m_calls.size(); i-- > 0;) {
        // The typed form is used, or the dialled one when nothing was typed. Scanning newest first
        // means each number keeps its most recent position.
        const QString& number = m_calls[i].typed.isEmpty() ? m_calls[i].dialled : m_calls[i].typed;
        if (!seen.contains(number)) {
            seen.insert(number);
            numbers.push_back(number);
        }
    }
    return numbers;
}

} // namespace telvox
