/*
 * Converts an ISDB transport stream entry to and from its fixed little-endian layout, its name and
 * frequencies to and from text, and service descriptors to and from their variable-length bytes.
 * The entry's encode and decode mirror each other offset by offset, so a layout change has to be
 * made in both. Refused input comes back as an empty optional, or as an error text from setName.
 */
#include "editors/core/nit_isdb_entry.h"

#include "editors/core/nit_text.h"
#include "toolbox/texts/device_text.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace orvik {

QByteArray TIsdbNitTsEntry::encode() const
{
    QByteArray out(kSize, '\0');
    char *p = out.data();
    qToLittleEndian(transport_stream_id, p);
    qToLittleEndian(original_network_id, p + 2);
    std::memcpy(p + 4, ts_name.data(), kNameBytes);
    p[68] = static_cast<char>(remote_control_key_id);
    p[69] = static_cast<char>(transmission_type_info);
    p[70] = static_cast<char>(service_count);
    // Carried through as it came, like bytes140, so decoding and encoding again keeps both.
    p[71] = static_cast<char>(byte71);
    // The ids start at 72 and the next field at 136, which leaves room for 32 of them.
    for (int i = 0; i < kMaxServices; ++i)
        qToLittleEndian(service_ids[i], p + 72 + 2 * i);
    p[136] = static_cast<char>(terrestrial_delivery_in_use);
    p[137] = static_cast<char>(guard_interval);
    qToLittleEndian(area_code, p + 138);
    qToLittleEndian(bytes140, p + 140);
    p[142] = static_cast<char>(transmission_mode);
    p[143] = static_cast<char>(frequency_count);
    for (int i = 0; i < kMaxFrequencies; ++i)
        qToLittleEndian(frequencies[i], p + 144 + 4 * i);
    return out;
}

std::optional<TIsdbNitTsEntry> TIsdbNitTsEntry::decode(QByteArrayView bytes)
{
    // A longer buffer is refused as well, not just a short one.
    if (bytes.size() != kSize)
        return std::nullopt;
    const char *p = bytes.data();
    const auto u8 = [p](int at) { return static_cast<quint8>(p[at]); };
    TIsdbNitTsEntry e;
    e.transport_stream_id = qFromLittleEndian<quint16>(p);
    e.original_network_id = qFromLittleEndian<quint16>(p + 2);
    std::memcpy(e.ts_name.data(), p + 4, kNameBytes);
    e.remote_control_key_id = u8(68);
    e.transmission_type_info = u8(69);
    e.service_count = u8(70);
    e.byte71 = u8(71);
    for (int i = 0; i < kMaxServices; ++i)
        e.service_ids[i] = qFromLittleEndian<quint16>(p + 72 + 2 * i);
    e.terrestrial_delivery_in_use = u8(136);
    e.guard_interval = u8(137);
    e.area_code = qFromLittleEndian<quint16>(p + 138);
    e.bytes140 = qFromLittleEndian<quint16>(p + 140);
    e.transmission_mode = u8(142);
    e.frequency_count = u8(143);
    for (int i = 0; i < kMaxFrequencies; ++i)
        e.frequencies[i] = qFromLittleEndian<quint32>(p + 144 + 4 * i);
    return e;
}

QString TIsdbNitTsEntry::name() const
{
    return DecodeDeviceText(QByteArrayView(ts_name.data(), ts_name.size()));
}

QString TIsdbNitTsEntry::setName(const QString &text)
{
    const DeviceTextBytes encoded = EncodeDeviceText(text, kNameBytes);
    if (!encoded.ok())
        return encoded.error;
    const QByteArray &bytes = encoded.bytes;
    // Clearing first removes the tail of a longer earlier name; on an encoding error the return
    // above leaves the old name in place.
    ts_name.fill('\0');
    std::memcpy(ts_name.data(), bytes.constData(), static_cast<size_t>(bytes.size()));
    return {};
}

QString IsdbFrequencyText(quint32 hz)
{
    QString text = QString::number(hz / 1000000);
    const quint32 fraction = hz % 1000000;
    if (fraction != 0) {
        // Padding to six digits keeps the leading zeros: 5000500 Hz has the fraction 500, which
        // becomes "000500" and then "0005", giving "5.0005".
        QString digits = QStringLiteral("%1").arg(fraction, 6, 10, QLatin1Char('0'));
        while (digits.endsWith(QLatin1Char('0')))
            digits.chop(1);
        text += QLatin1Char('.') + digits;
    }
    return text;
}

std::optional<quint32> IsdbFrequencyFromText(const QString &mhz)
{
    const auto hz = nit_text::ParseDecimalUnits(mhz, 6);
    // Checked before narrowing; the largest accepted text is 4294.967295.
    if (!hz || *hz > 0xFFFFFFFFULL)
        return std::nullopt;
    return static_cast<quint32>(*hz);
}

std::optional<qsizetype> ReadServiceDescriptor(TServiceDescriptorRecord &record, QByteArrayView data)
{
    // Five bytes are the smallest descriptor: tag, length, service type and two zero name lengths.
    if (data.size() < 5)
        return std::nullopt;
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(data[i]); };
    const qsizetype n = at(3);
    // Makes sure the second name's length byte exists before it is read.
    if (4 + n + 1 > data.size())
        return std::nullopt;
    const qsizetype m = at(4 + n);
    if (5 + n + m > data.size())
        return std::nullopt;
    // The record is changed only after both names are known to fit, so a refusal leaves it as it
    // was.
    record.descriptor_tag = at(0);
    record.service_type = at(2);
    record.provider_name = data.sliced(4, n).toByteArray();
    record.service_name = data.sliced(5 + n, m).toByteArray();
    // Counted from the two name lengths, not from the length byte at 1: names of 3 and 4 bytes
    // give 12.
    return 5 + n + m;
}

std::optional<QByteArray> WriteServiceDescriptor(const TServiceDescriptorRecord &record)
{
    const qsizetype n = record.provider_name.size();
    const qsizetype m = record.service_name.size();
    // The 3 covers the service type and the two name lengths. Keeping the sum within 255 also
    // keeps each name's own length within its byte.
    if (n + m + 3 > 255)
        return std::nullopt;
    QByteArray out;
    out.append(static_cast<char>(record.descriptor_tag));
    out.append(static_cast<char>(n + m + 3));
    out.append(static_cast<char>(record.service_type));
    out.append(static_cast<char>(n));
    out += record.provider_name;
    out.append(static_cast<char>(m));
    out += record.service_name;
    return out;
}

} // namespace orvik
