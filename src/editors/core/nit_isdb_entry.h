#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik {

// One transport stream of an ISDB-T NIT as the ISDB-T panels keep it in their NIT blocks:
// 208 bytes, little-endian. Counts are kept as stored; users read at most the slots there are.
struct TIsdbNitTsEntry {
    static constexpr int kSize = 208;
    static constexpr int kMaxServices = 32;
    static constexpr int kMaxFrequencies = 16;
    static constexpr int kNameBytes = 64;

    quint16 transport_stream_id = 0;
    quint16 original_network_id = 0;
    std::array<char, kNameBytes> ts_name{};     // NUL-padded; a 64-character name has no NUL
    quint8 remote_control_key_id = 0;
    quint8 transmission_type_info = 0;
    quint8 service_count = 0;
    quint8 byte71 = 0;                           // not used by the editor, kept
    std::array<quint16, kMaxServices> service_ids{};
    quint8 terrestrial_delivery_in_use = 0;
    quint8 guard_interval = 0;                   // 0 = 1/32 .. 3 = 1/4, 255 = none chosen
    quint16 area_code = 0;
    quint16 bytes140 = 0;                        // not used by the editor, kept
    quint8 transmission_mode = 0;                // 0 = mode 1 .. 3 = undefined, 255 = none chosen
    quint8 frequency_count = 0;
    std::array<quint32, kMaxFrequencies> frequencies{}; // Hz

    QByteArray encode() const;
    static std::optional<TIsdbNitTsEntry> decode(QByteArrayView bytes);

    QString name() const;                 // up to the first NUL, at most 64 characters
    // The name in the device's code page, cut to 64 bytes between characters and NUL-padded; an
    // error text (the name unchanged) when a character cannot be stored.
    QString setName(const QString &text);
    int usedServices() const { return service_count < kMaxServices ? service_count : kMaxServices; }
    int usedFrequencies() const { return frequency_count < kMaxFrequencies ? frequency_count : kMaxFrequencies; }

    bool operator==(const TIsdbNitTsEntry &) const = default;
};

// Frequencies of the entry: Hz shown as MHz ("473.5") and MHz text read exactly into Hz
// (digits below 1 Hz dropped); nothing when the text is not a number or exceeds 32 bits.
QString IsdbFrequencyText(quint32 hz);
std::optional<quint32> IsdbFrequencyFromText(const QString &mhz);

// The DVB service_descriptor (tag 0x48) in record form.
struct TServiceDescriptorRecord {
    quint8 descriptor_tag = 0x48;
    quint8 service_type = 0;
    QByteArray provider_name;   // at most 255 bytes
    QByteArray service_name;    // at most 255 bytes

    bool operator==(const TServiceDescriptorRecord &) const = default;
};

// Reads one service_descriptor from `data`; returns the bytes it took, or nothing when the
// lengths it announces run past the data.
std::optional<qsizetype> ReadServiceDescriptor(TServiceDescriptorRecord &record, QByteArrayView data);
// Writes the record as one service_descriptor; nothing when the texts do not fit its length byte.
std::optional<QByteArray> WriteServiceDescriptor(const TServiceDescriptorRecord &record);

} // namespace orvik
