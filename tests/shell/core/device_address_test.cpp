/*
 * Checks the request and reply bytes for reading and changing a device's addresses, then runs the
 * same exchanges against a FakeDevice. The management and data ports have separate commands with
 * different field orders, so each is spelled out in hex. Query functions fill an output argument
 * and return a state that tells silence from an unreadable reply.
 */
#include "shell/core/device_address.h"

#include "shell/core/byte_compare.h"
#include "support/fake_device.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

// The first octet sits in the top byte, so 0xC0A80102 travels reversed, as 02 01 A8 C0.
constexpr std::uint32_t kAddress = 0xC0A80102; // 192.168.1.2
constexpr std::uint32_t kMask = 0xFFFFFF00;    // 255.255.255.0
constexpr std::uint32_t kGateway = 0xC0A80101; // 192.168.1.1

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

TEST(DeviceAddress, RequestsCarryAddressesLastOctetFirst)
{
    const TDeviceAddress address{kAddress, kMask, kGateway};
    EXPECT_TRUE(test::SameBytes(EncodeManagementGet(), hex("4717")));
    EXPECT_TRUE(test::SameBytes(EncodeManagementModify(address), hex("4716" "0201A8C0" "00FFFFFF" "0101A8C0")));
    EXPECT_TRUE(test::SameBytes(EncodeDataGet(), hex("47AB0000")));
    // The data form puts four zero bytes after the address and the mask last; the management form
    // has mask before gateway.
    EXPECT_TRUE(test::SameBytes(EncodeDataModify(address),
                                hex("47AB0100" "0201A8C0" "00000000" "0101A8C0" "00FFFFFF")));
}

TEST(DeviceAddress, RepliesAreReadOnlyWhenWholeAndEchoed)
{
    const QByteArray management = hex("4717" "0201A8C0" "00FFFFFF" "0101A8C0");
    ASSERT_TRUE(DecodeManagementGetReply(management));
    EXPECT_EQ(*DecodeManagementGetReply(management), (TDeviceAddress{0, kMask, kGateway}));
    // A whole reply has 2 + 3 * 4 = 14 bytes, so 13 is one short.
    EXPECT_FALSE(DecodeManagementGetReply(management.left(13)));
    EXPECT_FALSE(DecodeManagementGetReply(hex("4716") + management.mid(2)));

    const QByteArray data = hex("47AB0000" "0201A8C0" "00000000" "0101A8C0" "00FFFFFF");
    ASSERT_TRUE(DecodeDataGetReply(data));
    EXPECT_EQ(*DecodeDataGetReply(data), (TDeviceAddress{kAddress, kMask, kGateway}));
    // Here a whole reply has 4 + 4 * 4 = 20 bytes.
    EXPECT_FALSE(DecodeDataGetReply(data.left(19)));

    EXPECT_TRUE(ManagementModifyAccepted(hex("4716")));
    EXPECT_FALSE(ManagementModifyAccepted(hex("47")));
    EXPECT_FALSE(ManagementModifyAccepted(hex("4717")));
}

TEST(DeviceAddress, ExchangesWithADevice)
{
    test::FakeDevice device;
    device.reply(hex("4717"), hex("4717" "00000000" "00FFFFFF" "0101A8C0"));
    device.reply(hex("4716"), hex("4716"));
    TDeviceAddress read;
    EXPECT_EQ(QueryManagementAddress(device.ip(), device.port(), read), AddressReply::Read);
    EXPECT_EQ(read.gateway, kGateway);
    EXPECT_TRUE(ModifyManagementAddress(device.ip(), device.port(), TDeviceAddress{kAddress, kMask, kGateway}));
    EXPECT_TRUE(test::SameBytes(device.lastRequest(), hex("4716" "0201A8C0" "00FFFFFF" "0101A8C0")));

    device.reply(hex("47AB00"), hex("47AB00"));     // too short to read
    EXPECT_EQ(QueryDataAddress(device.ip(), device.port(), read), AddressReply::Unreadable);
    device.silence(hex("47AB00"));
    EXPECT_EQ(QueryDataAddress(device.ip(), device.port(), read), AddressReply::NoReply);
    // The value still comes from the management query above, so the order of these exchanges
    // matters.
    EXPECT_EQ(read.gateway, kGateway); // untouched by the failures
}

} // namespace
} // namespace orvik
