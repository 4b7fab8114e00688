#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace orvik {

// A device's own addresses, changed over the network. Every address here is the host-order value
// of an IP edit (the first octet in the top byte); on the wire it travels least significant byte
// first, so 192.168.1.2 is sent as 02 01 A8 C0.
//
// Management address ('G' 0x17 reads, 'G' 0x16 writes):
//   Get    47 17                                  reply: 6..9 mask, 10..13 gateway
//   Modify 47 16, 2..5 address, 6..9 mask, 10..13 gateway   accepted when the reply begins 47 16
// Data address ('G' 0xAB):
//   Get    47 AB 00 00                            reply: 4..7 address, 12..15 gateway, 16..19 mask
//   Modify 47 AB 01 00, 4..7 address, 8..11 zero, 12..15 gateway, 16..19 mask
struct TDeviceAddress {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;

    bool operator==(const TDeviceAddress &) const = default;
};

inline constexpr int kDeviceAddressTimeoutMs = 1000;

QByteArray EncodeManagementGet();
QByteArray EncodeManagementModify(const TDeviceAddress &address);
// The mask and gateway of a management Get reply (the address is left 0); nothing when the reply
// is shorter than 14 bytes or does not begin 47 17.
std::optional<TDeviceAddress> DecodeManagementGetReply(QByteArrayView reply);
bool ManagementModifyAccepted(QByteArrayView reply);

QByteArray EncodeDataGet();
QByteArray EncodeDataModify(const TDeviceAddress &address);
// Nothing when the reply is shorter than 20 bytes or does not begin 47 AB.
std::optional<TDeviceAddress> DecodeDataGetReply(QByteArrayView reply);

// The exchanges (32768-byte buffer, 1000 ms). A Get gives nothing when no reply came or the reply
// cannot be read; `problem` then tells which.
enum class AddressReply { Read, NoReply, Unreadable };
AddressReply QueryManagementAddress(const QString &ip, int port, TDeviceAddress &out);
// True when the device accepted the new address.
bool ModifyManagementAddress(const QString &ip, int port, const TDeviceAddress &address);
AddressReply QueryDataAddress(const QString &ip, int port, TDeviceAddress &out);
// The reply is not examined; false only when nothing came back.
bool ModifyDataAddress(const QString &ip, int port, const TDeviceAddress &address);

} // namespace orvik
