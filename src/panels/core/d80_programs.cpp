/*
 * Builds the two program-list requests, fetches the replies and parses their text into an input
 * channel or output record. A read runs one way: the request goes to the chunked transfer, the
 * body is checked and stripped to its text, the text is split at ';' and each program field is
 * split again at ','. A failed transfer comes back as false while malformed text leaves as a
 * ConversionError, so callers have both to handle. The parsers also work alone on a text, and
 * nothing is kept between calls.
 */
#include "panels/core/d80_programs.h"

#include "editors/core/chunked_transfer.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/hex_text.h"

#include <algorithm>
#include <cstdlib>

namespace orvik::panels {

namespace {

// Zero is not a blank: it ends the text, and SplitDelimited cuts there before it tests for blanks.
bool D80Blank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// The list-index error of a list or program with too few fields.
[[noreturn]] void D80MissingField(qsizetype index)
{
    throw ConversionError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

// The parsers take their fields through this check, so a short list raises an error instead of
// reading past its end. The reference points into the list and is valid only as long as the list
// is.
const QString &D80Field(const QStringList &fields, qsizetype index)
{
    if (index < 0 || index >= fields.size())
        D80MissingField(index);
    return fields[index];
}

int D80Int(const QStringList &fields, qsizetype index)
{
    return StrToInt(D80Field(fields, index));
}

// As the C library reads a number: the leading number, the rest ignored; no number gives 0.
double D80LeadingNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    return std::strtod(bytes.constData(), nullptr);
}

// The count sits at countAt and type/PID pairs follow it: with countAt 9, the first pair is fields
// 10 and 11, the second 12 and 13. A negative count gives no streams and pairs beyond the 32nd are
// ignored, but a count larger than the pairs present raises the list-index error.
std::vector<TD80Stream> D80Streams(const QStringList &fields, qsizetype countAt)
{
    const int count = std::clamp(D80Int(fields, countAt), 0, kD80MaxStreams);
    std::vector<TD80Stream> streams;
    streams.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        TD80Stream stream;
        stream.type = D80Int(fields, countAt + 1 + 2 * i);
        stream.pid = D80Int(fields, countAt + 2 + 2 * i);
        streams.push_back(stream);
    }
    return streams;
}

bool D80ListEnd(const QString &field)
{
    return field == QLatin1String(":");
}

QByteArray D80RequestBytes(std::initializer_list<int> bytes)
{
    QByteArray r;
    for (int b : bytes)
        r.append(char(b));
    return r;
}

// A view only: the byte array must outlive the span.
std::span<const std::uint8_t> D80Span(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// Runs the read transfer; the body when it completed and holds its framing.
bool D80ReadBody(const QString &ip, int port, const QByteArray &request, QString &text)
{
    TData data;
    bool complete = false;
    ReadChunkedReply(ip, port, D80Span(request), data, kChunkedReadTimeoutMs, &complete);
    // The size test comes before the text is cut out, so false means text was not touched. A body
    // of exactly 8 bytes passes with an empty text, and the parsers then raise the list-index
    // error.
    if (!complete || data.Size() < kD80MinimumBody)
        return false;
    text = D80ListText(QByteArrayView(reinterpret_cast<const char *>(data.Data()), data.Size()));
    return true;
}

} // namespace

QStringList SplitDelimited(QStringView text, QChar delimiter)
{
    QStringList fields;
    const qsizetype end = [&] {
        const qsizetype zero = text.indexOf(QChar(0));
        return zero < 0 ? text.size() : zero;
    }();
    qsizetype p = 0;
    while (p < end && D80Blank(text[p]))
        ++p;
    while (p < end) {
        QString field;
        if (text[p] == u'"') {
            ++p;
            while (p < end) {
                if (text[p] == u'"') {
                    // A doubled quote is tested before the closing one; otherwise "" inside a
                    // field would end it early.
                    if (p + 1 < end && text[p + 1] == u'"') {
                        field.append(u'"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                field.append(text[p++]);
            }
        } else {
            // An unquoted field stops at a blank as well as at the delimiter, so "a b;c" split at
            // ';' gives a, b and c. At a delimiter nothing is consumed and the field is empty,
            // which is how "a;;b" gets its middle field.
            const qsizetype first = p;
            while (p < end && text[p].unicode() > 32 && text[p] != delimiter)
                ++p;
            field = text.mid(first, p - first).toString();
        }
        fields.append(field);
        while (p < end && D80Blank(text[p]))
            ++p;
        if (p < end && text[p] == delimiter) {
            // The main loop ends with the text, so the empty field after a final delimiter is
            // added here: "a;" gives "a" and "".
            if (p + 1 >= end)
                fields.append(QString());
            do
                ++p;
            while (p < end && D80Blank(text[p]));
        }
    }
    return fields;
}

QString DecodeHexName(QStringView field)
{
    const QStringList parts = SplitDelimited(field, u'%');
    QByteArray bytes;
    // Part 0 is whatever stands before the first '%', normally empty, so decoding starts at 1. A
    // zero byte or a full name stops the loop before later parts are converted, so those can no
    // longer raise an error.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const char byte = char(HexTextToInt(QStringLiteral("0x") + parts[i]) & 0xFF);
        if (byte == 0 || bytes.size() >= kD80MaxNameLength)
            break;
        bytes.append(byte);
    }
    return DecodeDeviceText(bytes);
}

QString D80ListText(QByteArrayView body)
{
    if (body.size() < kD80MinimumBody)
        return {};
    // Drops 4 bytes at each end: a 12-byte body leaves the 4 at offsets 4 to 7.
    QByteArrayView text = body.sliced(4, body.size() - 8);
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text = text.first(zero);
    return QString::fromLatin1(text);
}

// Field 0 is not used; the channel's own values are fields 1 to 6 and the programs start at 7.
// Values are stored as they are parsed, so an error leaves the earlier ones changed.
void ParseInputChannelList(QStringView text, TVeskInputCh &channel)
{
    const QStringList fields = SplitDelimited(text, u';');
    channel.header1 = D80Int(fields, 1);
    channel.label = D80Field(fields, 2);
    channel.header3 = D80Int(fields, 3);
    channel.header4 = D80Int(fields, 4);
    channel.value1 = D80Int(fields, 5);
    channel.value2 = D80LeadingNumber(D80Field(fields, 6));
    // Cleared only after the header has parsed: an error in fields 1 to 6 leaves the old programs
    // in place.
    channel.programs.clear();
    for (qsizetype i = 7; i < fields.size() && !D80ListEnd(fields[i]); ++i) {
        // Checked before the field is split, so a 257th program is dropped without being parsed.
        if (channel.programs.size() >= std::size_t(kD80MaxPrograms))
            break;
        const QStringList f = SplitDelimited(fields[i], u',');
        TVeskInputProgram program;
        program.programId = D80Int(f, 0);
        program.routed = D80Int(f, 1);
        program.reserved = D80Int(f, 2);
        program.name = DecodeHexName(D80Field(f, 3));
        program.programNumber = D80Int(f, 4);
        program.serviceType = D80Int(f, 5);
        program.provider = DecodeHexName(D80Field(f, 6));
        program.pmtPid = D80Int(f, 7);
        program.pcrPid = D80Int(f, 8);
        program.streams = D80Streams(f, 9);
        // Added only when complete, so a program that fails to parse is not left half filled in
        // the list.
        channel.programs.push_back(std::move(program));
    }
}

// Works like ParseInputChannelList, but with four header numbers in fields 1 to 4, no label, both
// rates in field 5 and programs from field 6.
void ParseOutputProgramList(QStringView text, TD80OutputCh &output)
{
    const QStringList fields = SplitDelimited(text, u';');
    for (int i = 0; i < 4; ++i)
        output.header[std::size_t(i)] = D80Int(fields, 1 + i);
    const QString &rates = D80Field(fields, 5);
    const qsizetype slash = rates.indexOf(u'/');
    if (slash < 0)
        throw ConversionError::notNumber(rates);
    // The part before the slash must be a valid number, while after it only the leading number
    // counts: "12.5/38x" gives 12.5 and 38.
    output.value1 = StrToFloat(QStringView(rates).first(slash));
    output.value2 = D80LeadingNumber(rates.mid(slash + 1));
    output.programs.clear();
    for (qsizetype i = 6; i < fields.size() && !D80ListEnd(fields[i]); ++i) {
        if (output.programs.size() >= std::size_t(kD80MaxPrograms))
            break;
        const QStringList f = SplitDelimited(fields[i], u',');
        TD80Program program;
        program.handle = D80Int(f, 0);
        program.reserved = D80Int(f, 1);
        program.name = DecodeHexName(D80Field(f, 2));
        program.sourceChannel = D80Int(f, 3);
        program.outputTs = D80Int(f, 4);
        program.programNumber = D80Int(f, 5);
        program.serviceType = D80Int(f, 6);
        program.provider = DecodeHexName(D80Field(f, 7));
        program.pmtPid = D80Int(f, 8);
        program.pcrPid = D80Int(f, 9);
        // The output program has one field more ahead of its streams than the input program, so
        // the count is at 10 instead of 9.
        program.streams = D80Streams(f, 10);
        output.programs.push_back(std::move(program));
    }
}

QByteArray D80InputListRequest(int channel)
{
    return D80RequestBytes({0x47, kD80DeviceType, 0x06, channel, 0x00, 0x00});
}

QByteArray D80OutputListRequest()
{
    return D80RequestBytes({0x47, kD80DeviceType, 0x07, 0x00, 0x00});
}

bool ReadInputChannelList(const QString &ip, int port, int channel, TVeskInputCh &record)
{
    QString text;
    if (!D80ReadBody(ip, port, D80InputListRequest(channel), text))
        return false;
    // Reached only after a complete transfer, which is why a failed one leaves the record alone. A
    // ConversionError passes through to the caller.
    ParseInputChannelList(text, record);
    return true;
}

bool ReadOutputProgramList(const QString &ip, int port, TD80OutputCh &record)
{
    QString text;
    if (!D80ReadBody(ip, port, D80OutputListRequest(), text))
        return false;
    ParseOutputProgramList(text, record);
    return true;
}

} // namespace orvik::panels
