#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <array>
#include <cstdint>

namespace orvik {

// One program of a transport stream, the program model of every multiplexing page. Its image
// (encode/decode, 469 bytes, little-endian) is stored byte for byte in panel settings files.
struct TPrgInfo {
    static constexpr qsizetype kSize = 469;
    static constexpr int kMaxStreams = 32;
    static constexpr int kMaxEcm = 32;
    static constexpr int kNameRoom = 33;      // 32 characters and the terminator
    static constexpr int kProviderRoom = 255; // 254 characters and the terminator

    quint32 channel = 0;       // the input or output channel the program belongs to
    quint32 index = 0;         // position in its list (also the data of its tree node)
    quint16 pmtPid = 0;
    quint16 pcrPid = 0;
    quint8 esCount = 0;        // elementary streams, 0 to 32
    std::array<quint8, kMaxStreams> esTypes{};
    std::array<quint16, kMaxStreams> esPids{};
    std::array<quint8, kNameRoom> name{};     // NUL-terminated
    quint8 routing = 0;        // bit 0 output A, bit 1 output B
    quint8 scrambled = 0;      // 0 or 1
    quint32 programNumber = 0; // 16-bit value
    quint8 ecmCount = 0;       // 0 to 32
    std::array<quint16, kMaxEcm> ecmPids{};
    quint8 serviceType = 0;
    std::array<quint8, kProviderRoom> provider{}; // NUL-terminated

    bool operator==(const TPrgInfo &) const = default;

    QByteArray encode() const;
    // Exactly kSize bytes; anything else is refused and leaves the record as it was.
    bool decode(QByteArrayView bytes);

    // The text fields up to their terminator (at most the room less one).
    QByteArray nameText() const;
    QByteArray providerText() const;
    // Stores a text, cut to the room less one, zero-filled after it.
    void setName(QByteArrayView text);
    void setProvider(QByteArrayView text);
};

// The programs of one channel: a count (0 to 128) and 128 records; record i holds index i.
struct TPrgInfoList {
    static constexpr int kMaxPrograms = 128;
    static constexpr qsizetype kSize = 4 + kMaxPrograms * TPrgInfo::kSize; // 60036

    quint32 count = 0;
    std::array<TPrgInfo, kMaxPrograms> prg{};

    bool operator==(const TPrgInfoList &) const = default;

    void clear() { *this = TPrgInfoList{}; }
    QByteArray encode() const;
    bool decode(QByteArrayView bytes);
};

// The CA systems of one channel: up to 64 pairs of CA system id and EMM PID.
struct TCaList {
    static constexpr int kMaxPairs = 64;
    static constexpr qsizetype kSize = 1 + 2 * kMaxPairs * 2; // 257

    quint8 count = 0;
    std::array<quint16, kMaxPairs> caSystemId{};
    std::array<quint16, kMaxPairs> emmPid{};

    bool operator==(const TCaList &) const = default;

    void clear() { *this = TCaList{}; }
    QByteArray encode() const;
    bool decode(QByteArrayView bytes);
};

// The one-byte-longer program layout kept by the 0x78 and 0x89 panels: a 34-byte name area and
// every later field one byte further (470 bytes); lists keep the 4-byte count in front.
inline constexpr qsizetype kD78PrgSize = 470;
inline constexpr qsizetype kD78PrgListSize = 4 + TPrgInfoList::kMaxPrograms * kD78PrgSize;

// Writes the 470-byte form of src into dest (dest must hold kD78PrgSize bytes).
void CopyPrgInfoToD78Layout(quint8 *dest, const TPrgInfo &src);
// Reads the 470-byte form; false (dest unchanged) when fewer than kD78PrgSize bytes are given.
bool CopyPrgInfoFromD78Layout(TPrgInfo &dest, QByteArrayView src);
// Count and the first count records (at most 128) into dest (kD78PrgListSize bytes).
void CopyPrgListToD78Layout(quint8 *dest, const TPrgInfoList &src);

} // namespace orvik
