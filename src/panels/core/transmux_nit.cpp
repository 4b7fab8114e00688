/*
 * Builds one NIT section as raw bytes, cuts it into transport packets and sends them to a device.
 * The build checks the network id, name and private descriptor first, then appends the fields in
 * wire order, leaving the 12-bit lengths at zero until the content they count is known. The CRC
 * comes last because it covers the finished lengths. Failures return through transmuxNitError, so
 * a result with an error has an empty section.
 */
#include "panels/core/transmux_nit.h"

#include "editors/core/nit_text.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/ts_packetizer.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/fragments.h"

namespace orvik::panels {

namespace {

constexpr int kTransmuxNitMaxBody = 255;
constexpr int kTransmuxNitCableEntry = 19;

void transmuxNitPut16(QByteArray &s, quint32 value)
{
    s.append(char((value >> 8) & 0xFF));
    s.append(char(value & 0xFF));
}

// Overwrites two bytes that must already be in place and sets the four bits above the length: 300
// (0x12C) becomes F1 2C.
void transmuxNitPut12(QByteArray &s, qsizetype at, qsizetype length)
{
    s[at] = char(0xF0 | ((length >> 8) & 0x0F));
    s[at + 1] = char(length & 0xFF);
}

NitBuildResult transmuxNitError(NitBuildResult r, const QString &error)
{
    r.error = error;
    r.section.clear();
    return r;
}

} // namespace

NitBuildResult BuildTransmuxNitSection(const NitContent &content, int version)
{
    NitBuildResult r;
    r.privateContent = content.privateContent;

    const auto networkId = nit_text::ParseInt(content.networkId);
    if (!networkId || *networkId < 0 || *networkId > 0xFFFF)
        return transmuxNitError(r, QStringLiteral("'%1' is not a valid Network ID (0 to 65535).").arg(content.networkId));
    // The limit passed is one byte above the maximum, so that a 256-byte name is reported as too
    // long rather than shortened to fit.
    const DeviceTextBytes encodedName = EncodeDeviceText(content.networkName, kTransmuxNitMaxBody + 1);
    if (!encodedName.ok())
        return transmuxNitError(r, encodedName.error);
    if (encodedName.cut || encodedName.bytes.size() > kTransmuxNitMaxBody)
        return transmuxNitError(r, QStringLiteral("The network name is longer than 255 bytes."));
    const QByteArray &name = encodedName.bytes;
    const auto tag = nit_text::ParseHex(content.privateTag);
    if (!tag || *tag < 0 || *tag > 0xFF)
        return transmuxNitError(r, QStringLiteral("'%1' is not a valid descriptor tag (0 to FF).").arg(content.privateTag));
    QByteArray privateBody;
    if (*tag != 0) {
        // An odd digit count is completed with 0: "ABC" becomes "ABC0". The changed text goes back
        // to the caller in privateContent, even when a later check fails.
        if (r.privateContent.size() % 2 != 0)
            r.privateContent += QLatin1Char('0');
        const auto body = nit_text::ParseHexBytes(r.privateContent);
        if (!body)
            return transmuxNitError(r, QStringLiteral("'%1' is not hexadecimal descriptor data.").arg(r.privateContent));
        if (body->size() > kTransmuxNitMaxBody)
            return transmuxNitError(r, QStringLiteral("The private descriptor holds more than 255 bytes."));
        privateBody = *body;
    }

    QByteArray s;
    s.append(char(0x40));
    transmuxNitPut16(s, 0xF000);
    transmuxNitPut16(s, quint32(*networkId));
    // 0xC1 sets the two reserved bits and current_next_indicator; the version fills the five bits
    // between them, so version 1 gives C3.
    s.append(char(0xC1 | ((version % 32) << 1)));
    s.append(char(0));
    s.append(char(0));
    transmuxNitPut16(s, 0xF000);
    if (*tag != 0) {
        s.append(char(*tag));
        s.append(char(privateBody.size()));
        s += privateBody;
    }
    transmuxNitPut12(s, 8, s.size() - 10);

    const qsizetype loopAt = s.size();
    transmuxNitPut16(s, 0xF000);
    for (qsizetype i = 0; i < content.cable.size(); ++i) {
        const NitEntryBytes e = BuildCableEntry(content.cable[i]);
        if (!e.error.isEmpty() || e.bytes.size() != kTransmuxNitCableEntry)
            return transmuxNitError(r, QStringLiteral("Cable row %1: %2").arg(i + 1).arg(e.error));
        // The entry's length at byte 4 counts the delivery descriptor alone, so it is rewritten to
        // include the name: with a 5-byte name, 19 - 6 + 2 + 5 = 20.
        QByteArray entry = e.bytes;
        // The delivery descriptor, then the network name descriptor.
        transmuxNitPut12(entry, 4, entry.size() - 6 + 2 + name.size());
        entry.append(char(0x40));
        entry.append(char(name.size()));
        entry += name;
        s += entry;
    }
    for (qsizetype i = 0; i < content.satellite.size(); ++i) {
        const NitEntryBytes e = BuildSatelliteEntry(content.satellite[i]);
        if (!e.error.isEmpty())
            return transmuxNitError(r, QStringLiteral("Satellite row %1: %2").arg(i + 1).arg(e.error));
        s += e.bytes;
    }
    // The 4 added bytes are the CRC still to come.
    if (s.size() + 4 > kNitMaxSectionBytes)
        return transmuxNitError(r, QStringLiteral("The NIT does not fit in one section of %1 bytes (it needs %2); "
                                                  "remove rows or shorten the descriptors.")
                                       .arg(kNitMaxSectionBytes)
                                       .arg(s.size() + 4));
    transmuxNitPut12(s, loopAt, s.size() - loopAt - 2);
    // The section length counts what follows its own field, CRC included: 60 bytes so far give 61.
    // It must be in place before the CRC is computed.
    transmuxNitPut12(s, 1, s.size() - 3 + 4);
    const quint32 crc = Crc32Mpeg2(s.constData(), s.size());
    transmuxNitPut16(s, crc >> 16);
    transmuxNitPut16(s, crc & 0xFFFF);
    r.section = s;
    return r;
}

QByteArray TransmuxNitPackets(const QByteArray &section)
{
    QByteArray packets;
    PacketizeSection(packets, section, kNitPid, 0);
    return packets;
}

bool SendTransmuxNit(const QString &ip, int port, std::uint8_t type, const QByteArray &packets)
{
    const QByteArray header = QByteArray("\x47", 1) + char(type) + char(0x0C);
    return SendFragmentsTo(ip, port, header, packets, kFragmentChunk * 255, kFragmentChunk);
}

} // namespace orvik::panels
