/*
 * Turns the texts of a NIT form into one complete binary section. BuildNitSection first converts
 * the network id, name and private descriptor, then writes the head, appends one 19-byte entry per
 * row, and fills in the lengths once the sizes are known, with the CRC last. The first text that
 * does not convert ends the build with an error and no section. The version number is passed in
 * and not advanced here: the process-wide counter moves only through commit and resetForTest.
 */
#include "editors/core/nit_section.h"

#include "editors/core/nit_bcd.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "editors/core/nit_text.h"
#include "toolbox/texts/device_text.h"

namespace orvik {

namespace {

// Holds the version last committed, not the next one; starting from 0 makes next() give 1 for the
// first section.
int g_nitVersion = 0;

void putU16(QByteArray &out, quint32 v)
{
    out.append(static_cast<char>((v >> 8) & 0xFF));
    out.append(static_cast<char>(v & 0xFF));
}

void put12(QByteArray &out, qsizetype at, qsizetype length)
{
    // Overwrites a two-byte placeholder already in the buffer. The upper four bits become ones and
    // 12 bits hold the length, so 300 is written as F1 2C.
    out[at] = static_cast<char>(0xF0 | ((length >> 8) & 0x0F));
    out[at + 1] = static_cast<char>(length & 0xFF);
}

QString rowError(const QString &what, const QString &text)
{
    return QStringLiteral("%1 \"%2\" is not valid.").arg(what, text);
}

// ids, descriptor head and frequency of a delivery entry; empty with `error` set on failure.
QByteArray entryHead(const NitEntryRow &row, char tag, int frequencyDecimals, QString &error)
{
    const auto tsId = nit_text::ParseInt(row.tsId);
    if (!tsId) {
        error = rowError(QStringLiteral("TS ID"), row.tsId);
        return {};
    }
    const auto onid = nit_text::ParseInt(row.originalNetworkId);
    if (!onid) {
        error = rowError(QStringLiteral("Original Network ID"), row.originalNetworkId);
        return {};
    }
    // The value is counted in units of the last BCD digit: a cable frequency of "474" with 4
    // decimals becomes 4740000 and is stored as the digits 04740000.
    const auto freq = nit_text::ParseDecimalUnits(row.frequency, frequencyDecimals);
    const auto freqBcd = freq ? nit_bcd::Encode(*freq, 8) : std::nullopt;
    if (!freqBcd) {
        // A missing number means the text did not parse; a number without BCD means it has more
        // than 8 digits. The two cases get different messages.
        error = freq ? QStringLiteral("Frequency %1 is too large for its field.").arg(row.frequency)
                     : rowError(QStringLiteral("Frequency"), row.frequency);
        return {};
    }
    QByteArray out;
    putU16(out, static_cast<quint32>(*tsId));
    putU16(out, static_cast<quint32>(*onid));
    // 0xF00D is four reserved one bits and a descriptor loop length of 13: the tag, the length
    // byte and the 11 body bytes that the callers complete.
    putU16(out, 0xF00D);
    out.append(tag);
    out.append(char(11));
    out += *freqBcd;
    return out;
}

// The 7-digit symbol rate with FEC_inner 0 in the low nibble of its last byte.
QByteArray symbolRate(const NitEntryRow &row, QString &error)
{
    // "6.875" becomes 68750 units, so the seven digits 0068750 and the FEC nibble give the bytes
    // 00 68 75 00.
    const auto sr = nit_text::ParseDecimalUnits(row.symbolRate, 4);
    const auto bcd = sr ? nit_bcd::Encode(*sr, 7) : std::nullopt;
    if (!bcd) {
        error = sr ? QStringLiteral("Symbol rate %1 is too large for its field.").arg(row.symbolRate)
                   : rowError(QStringLiteral("Symbol rate"), row.symbolRate);
        return {};
    }
    return *bcd;
}

} // namespace

NitEntryBytes BuildCableEntry(const NitEntryRow &row)
{
    NitEntryBytes r;
    QByteArray out = entryHead(row, 0x44, 4, r.error);
    if (!r.error.isEmpty())
        return r;
    // Twelve reserved one bits followed by FEC_outer 0.
    putU16(out, 0xFFF0);
    out.append(static_cast<char>(row.choice));
    const QByteArray sr = symbolRate(row, r.error);
    if (!r.error.isEmpty())
        return r;
    r.bytes = out + sr;
    return r;
}

NitEntryBytes BuildSatelliteEntry(const NitEntryRow &row)
{
    NitEntryBytes r;
    QByteArray out = entryHead(row, 0x43, 5, r.error);
    if (!r.error.isEmpty())
        return r;
    putU16(out, 0x0000);
    // Polarization sits in bits 5 and 6; the mask keeps bit 7, the west_east_flag, at 0, and the
    // low five bits hold modulation 1. A choice of 2 gives 0x41.
    out.append(static_cast<char>(((row.choice << 5) & 0x7F) | 0x01));
    const QByteArray sr = symbolRate(row, r.error);
    if (!r.error.isEmpty())
        return r;
    r.bytes = out + sr;
    return r;
}

NitBuildResult BuildNitSection(const NitContent &content, int version)
{
    NitBuildResult r;
    r.privateContent = content.privateContent;

    const auto networkId = nit_text::ParseInt(content.networkId);
    if (!networkId) {
        r.error = rowError(QStringLiteral("Network ID"), content.networkId);
        return r;
    }
    const DeviceTextBytes encodedName = EncodeDeviceText(content.networkName, 255);
    if (!encodedName.ok()) {
        r.error = encodedName.error;
        return r;
    }
    // A name over the limit is refused, not shortened, so the section never carries a name that
    // differs from the typed one.
    if (encodedName.cut) {
        r.error = QStringLiteral("The network name is longer than 255 bytes.");
        return r;
    }
    const QByteArray &name = encodedName.bytes;
    const auto tag = nit_text::ParseHex(content.privateTag);
    if (!tag) {
        r.error = rowError(QStringLiteral("Descriptor tag"), content.privateTag);
        return r;
    }
    QByteArray privateBody;
    // Only the low byte of the tag counts. When it is 0 the content is not even parsed, so
    // leftover text there cannot fail the build.
    if ((*tag & 0xFF) != 0) {
        // "ABC" is used as "ABC0", and the result carries the completed text back to the caller.
        if (r.privateContent.size() % 2 != 0)
            r.privateContent += QLatin1Char('0');
        const auto body = nit_text::ParseHexBytes(r.privateContent);
        if (!body) {
            r.error = rowError(QStringLiteral("Descriptor data"), r.privateContent);
            return r;
        }
        if (body->size() > 255) {
            r.error = QStringLiteral("The private descriptor holds more than 255 bytes.");
            return r;
        }
        privateBody = *body;
    }

    QByteArray s;
    s.reserve(kNitMaxSectionBytes);
    s.append(char(0x40));
    // A placeholder for section_length, filled in when everything but the CRC has been appended.
    putU16(s, 0xF000);
    putU16(s, static_cast<quint32>(*networkId));
    // The two reserved bits and current_next_indicator are set, with the version in bits 1 to 5:
    // version 5 gives 0xCB.
    s.append(static_cast<char>(0xC1 | ((version % 32) << 1)));
    s.append(char(0));
    s.append(char(0));
    putU16(s, 0xF000);
    s.append(char(0x40));
    s.append(static_cast<char>(name.size()));
    s += name;
    if ((*tag & 0xFF) != 0) {
        s.append(static_cast<char>(*tag & 0xFF));
        s.append(static_cast<char>(privateBody.size()));
        s += privateBody;
    }
    s += content.lcnDescriptor;
    // Ten bytes come before the first descriptor, the last two being this length field itself.
    const qsizetype networkDescriptorsLength = s.size() - 10;
    put12(s, 8, networkDescriptorsLength);

    const qsizetype loopAt = s.size();
    putU16(s, 0xF000);
    for (qsizetype i = 0; i < content.cable.size(); ++i) {
        const NitEntryBytes e = BuildCableEntry(content.cable[i]);
        if (!e.error.isEmpty()) {
            r.error = QStringLiteral("Cable row %1: %2").arg(i + 1).arg(e.error);
            return r;
        }
        s += e.bytes;
    }
    for (qsizetype i = 0; i < content.satellite.size(); ++i) {
        const NitEntryBytes e = BuildSatelliteEntry(content.satellite[i]);
        if (!e.error.isEmpty()) {
            r.error = QStringLiteral("Satellite row %1: %2").arg(i + 1).arg(e.error);
            return r;
        }
        s += e.bytes;
    }
    put12(s, loopAt, s.size() - loopAt - 2);
    // put12 drops bits above the twelfth, so this check has to reject an oversized section before
    // it is returned. The 4 is the CRC still to come, which leaves 1020 bytes for the rest.
    if (networkDescriptorsLength > 0xFFF || s.size() + 4 > kNitMaxSectionBytes) {
        r.error = QStringLiteral("The NIT does not fit in one section of %1 bytes (it needs %2); "
                                 "remove rows or shorten the descriptors.")
                      .arg(kNitMaxSectionBytes)
                      .arg(s.size() + 4);
        return r;
    }
    // section_length leaves out the first three bytes and includes the CRC. With the name "DTV",
    // no private or channel descriptor and no rows, 17 bytes are in place and the length is 18. It
    // must be written before the CRC, which covers it.
    put12(s, 1, s.size() - 3 + 4);
    const quint32 crc = Crc32Mpeg2(s.constData(), s.size());
    putU16(s, crc >> 16);
    putU16(s, crc & 0xFFFF);
    r.section = s;
    return r;
}

int NitVersionCounter::current()
{
    return g_nitVersion;
}

void NitVersionCounter::commit(int version)
{
    g_nitVersion = version % 32;
}

void NitVersionCounter::resetForTest()
{
    g_nitVersion = 0;
}

} // namespace orvik
