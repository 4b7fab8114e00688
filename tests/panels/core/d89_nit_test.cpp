/*
 * Checks the NIT block codec by encoding a TD89NitBlock into its byte layout, probing single
 * offsets and decoding the bytes again. The two directions treat excess differently: the encoder
 * refuses a block with a value that does not fit and fills in the error text, while the decoder
 * reads as many entries as the block has room for.
 */
#include "panels/core/d89_nit.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

TIsdbNitTsEntry D89NitTestEntry(int tsId)
{
    TIsdbNitTsEntry entry;
    entry.transport_stream_id = quint16(tsId);
    entry.original_network_id = 0x7FE1;
    entry.service_count = 2;
    entry.service_ids[0] = 0x8000;
    entry.service_ids[1] = 7;
    return entry;
}

} // namespace

TEST(D89NitBlock, LaysOutTheBlockAndReadsItBack)
{
    TD89NitBlock nit;
    nit.inUse = true;
    nit.version = 7;
    nit.networkId = 0x7FE1;
    nit.name = QByteArray(kD89NitNameBytes, 'N'); // a full name has no terminator
    nit.entries = {D89NitTestEntry(0x10), D89NitTestEntry(0x11)};
    QString error;
    const auto raw = EncodeD89NitBlock(nit, &error);
    ASSERT_TRUE(raw) << error.toStdString();
    EXPECT_EQ((*raw)[0], 1);
    EXPECT_EQ((*raw)[1], 7);
    EXPECT_EQ((*raw)[2], 0xE1);
    EXPECT_EQ((*raw)[3], 0x7F);
    EXPECT_EQ((*raw)[4 + 99], 'N');
    // The name fills bytes 4 to 103, so its end is known only from the field's length.
    EXPECT_EQ((*raw)[104], 0);
    EXPECT_EQ((*raw)[107], 2);
    EXPECT_EQ((*raw)[108 + 208], 0x11) << "the second entry's TS id, little-endian";

    const TD89NitBlock back = DecodeD89NitBlock(*raw);
    EXPECT_TRUE(back.inUse);
    EXPECT_EQ(back.version, 7);
    EXPECT_EQ(back.networkId, 0x7FE1);
    EXPECT_EQ(back.name, nit.name);
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[1], nit.entries[1]);

    // A count past what the block holds reads the 20 entries it has room for.
    TIsdbNitBlock tooMany = *raw;
    // Patched into the bytes by hand, since the encoder would refuse more than 20 entries.
    tooMany[107] = 25;
    EXPECT_EQ(DecodeD89NitBlock(tooMany).entries.size(), size_t(kD89MaxNitEntries));
}

TEST(D89NitBlock, RefusesWhatDoesNotFitInsteadOfCuttingIt)
{
    struct Case {
        const char *what;
        TD89NitBlock nit;
    };
    // Each block has one value a step over its limit: 256 in a one-byte version, 0x10000 in a
    // 16-bit network id, 101 name bytes, 21 entries.
    TD89NitBlock version, id, name, entries;
    version.version = 256;
    id.networkId = 0x10000;
    name.name = QByteArray(kD89NitNameBytes + 1, 'n');
    entries.entries.resize(kD89MaxNitEntries + 1);
    for (const Case &c : {Case{"version", version}, Case{"network id", id}, Case{"name", name},
                          Case{"entries", entries}}) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(EncodeD89NitBlock(c.nit, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}
