// SPDX-License-Identifier: MIT
#include "dialer/call_record.h"

#include <QList>

namespace telvox {

namespace {

// The time, then dialled, typed, name, mode and outcome.
constexpr int kFieldCount = 6;
const QString kTimeFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

QByteArray field(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Line breaks are replaced before quoting, so a record always stays on one line. For example,
    // `a;b` is written as `"a;b"` and `say "hi"` as `"say ""hi"""`.
    bytes.replace('\r', ' ').replace('\n', ' ');
    if (!bytes.contains(';') && !bytes.contains('"'))
        return bytes;
    bytes.replace("\"", "\"\"");
    return '"' + bytes + '"';
}

// The fields of a line; nothing when a quote is left open.
std::optional<QList<QString>> splitFields(QByteArrayView line)
{
    // A quote switches quoted mode on, even in the middle of a field. Inside quotes, a ";" is kept
    // as text and a doubled quote gives one quote. Outside quotes, each ";" ends a field, so n
    // separators give n+1 fields.
    QList<QString> fields;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c != '"') {
                current += c;
            } else if (i + 1 < line.size() && line[i + 1] == '"') {
                current += '"';
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ';') {
            fields.append(QString::fromUtf8(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // A quote still open means the line was cut inside a field.
    if (quoted)
        return std::nullopt;
    fields.append(QString::fromUtf8(current));
    return fields;
}

// "yyyy-MM-ddTHH:mm:ss", read by hand: QDateTime::fromString() would take
// most of the time of opening a long history.
QDateTime parseTime(const QString& text)
{
    // The separators are checked at fixed positions. A non-digit makes its number -1, so QDate or
    // QTime becomes invalid, as does a month of 13.
    if (text.size() != 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return {};
    const auto number = [&text](int from, int length) {
        int value = 0;
        for (int i = from; i < from + length; ++i) {
            if (!text[i].isDigit())
                return -1;
            value = value * 10 + text[i].digitValue();
        }
        return value;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

QByteArray CallRecordLine(const CallRecord& record)
{
    // The format has only ASCII characters, so Latin-1 loses nothing.
    QByteArray line = record.when.toString(kTimeFormat).toLatin1();
    for (const QString* text : {&record.dialled, &record.typed, &record.name, &record.mode, &record.outcome})
        line += ';' + field(*text);
    return line + "\r\n";
}

std::optional<CallRecord> ParseCallRecordLine(QByteArrayView line)
{
    // load() splits lines at LF only, so the CR of the CR LF ending is still here.
    if (line.endsWith('\r'))
        line.chop(1);
    const std::optional<QList<QString>> fields = splitFields(line);
    if (!fields || fields->size() != kFieldCount)
        return std::nullopt;
    CallRecord record;
    record.when = parseTime(fields->at(0));
    // Dialled number and outcome must not be empty; typed, name and mode may be.
    if (!record.when.isValid() || fields->at(1).isEmpty() || fields->at(5).isEmpty())
        return std::nullopt;
    record.dialled = fields->at(1);
    record.typed = fields->at(2);
    record.name = fields->at(3);
    record.mode = fields->at(4);
    record.outcome = fields->at(5);
    return record;
}

} // namespace telvox
