#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <optional>
#include <utility>

namespace orvik::test {

// What an independent MPEG-2/DVB decoder (libdvbpsi) reports for a NIT carried in TS packets.
struct DecodedNit {
    int networkId = -1;
    int version = -1;
    bool currentNext = false;
    QList<std::pair<int, QByteArray>> descriptors; // tag, body
    struct Ts {
        int tsId = -1;
        int originalNetworkId = -1;
        QList<std::pair<int, QByteArray>> descriptors;
    };
    QList<Ts> streams;
};

// Feeds the packets to libdvbpsi's NIT decoder (table 0x40); nothing when it reports no table.
std::optional<DecodedNit> DecodeNitWithDvbpsi(const QByteArray &packets, int networkId);

} // namespace orvik::test
