#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d80_blocks.h"
#include "panels/d80/d80_test_device.h"
#include "panels/d80/d80_remux_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/psi/crc32_mpeg2.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <mutex>

using namespace orvik;
using namespace orvik::panels;
using namespace orvik::test;

namespace {

const QByteArray kD80PassSession("\x0A\x0B\x0C\x0D", 4);

quint32 D80Le32(const QByteArray &b, int at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(b[at + i]);
    return v;
}

class D80PassTest : public PanelFixture<TfmD80> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD80);
        // The write transfer: the device asks for chunk 0, then each next one.
        device.onPrefix(PanelBytes({0x47, 0x80, 0x0F}), [](const QByteArray &) {
            return std::vector<FakeDatagram>{{PanelBytes({0, 0}) + kD80PassSession}};
        });
        device.onPrefix(PanelBytes({0x01}), [this](const QByteArray &) {
            std::lock_guard lock(m_mutex);
            ++m_chunks;
            return std::vector<FakeDatagram>{{PanelBytes({0, m_chunks}) + kD80PassSession}};
        });
    }
    TransparentTransmitList *list() const { return panel->fmTransparentTransmit; }
    // The data of the write transfer, chunk by chunk.
    std::vector<QByteArray> chunks() const
    {
        std::vector<QByteArray> data;
        for (const QByteArray &r : device.requests())
            if (r.startsWith('\x01'))
                data.push_back(r.mid(5));
        return data;
    }
    QByteArray sentTable() const
    {
        QByteArray all;
        for (const QByteArray &c : chunks())
            all += c;
        return all;
    }
    void serveTable(const QByteArray &framed)
    {
        D80ServeBody(device, PanelBytes({0x47, 0x80, 0x0E}), D80ListId(0x30), framed);
    }

    std::mutex m_mutex;
    int m_chunks = 0;
};

TEST_F(D80PassTest, ReadRowsShowAndGoBackAtTheirEntries)
{
    serveTable(EncodeD80PassTable({{2, 0x100, 0x200}, {9, 0x1FFF, 0x30}}));
    list()->btnGetTransparentTransmitTable->click();
    QTreeWidget *rows = list()->lvTransparentTransmit;
    ASSERT_EQ(rows->topLevelItemCount(), 2);
    EXPECT_EQ(rows->topLevelItem(0)->text(0), QStringLiteral("0x0002"));
    EXPECT_EQ(rows->topLevelItem(0)->text(1), QStringLiteral("0x0100"));
    EXPECT_EQ(rows->topLevelItem(0)->text(2), QStringLiteral("0x0200"));

    delete rows->topLevelItem(1);
    list()->btnSetTransparentTransmitTable->click();
    const auto sent = chunks();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent.back().size(), 264);
    EXPECT_EQ(requestsStartingWith(PanelBytes({0x47, 0x80, 0x0F})).front(),
              PanelBytes({0x47, 0x80, 0x0F, 0x02, 0x58, 0, 0, 0x08, 0x10}));
    const QByteArray table = sentTable();
    ASSERT_EQ(table.size(), kD80PassFramedSize);
    EXPECT_EQ(D80Le32(table, 0), quint32(kD80PassTableSize));
    EXPECT_EQ(D80Le32(table, 4), 1u);
    EXPECT_EQ(D80Le32(table, 8), 2u);
    EXPECT_EQ(Hex(table.mid(4 + 1028, 4)), Hex(PanelBytes({0x00, 0x01, 0, 0})));
    EXPECT_EQ(Hex(table.mid(4 + 1540, 4)), Hex(PanelBytes({0x00, 0x02, 0, 0})));
    EXPECT_EQ(D80Le32(table, 2060), Crc32Mpeg2(table.constData(), 2060));
}

TEST_F(D80PassTest, EmptyShortAndOverfullTables)
{
    // The Set replaces the device's table: nothing goes before it was read from this device, and
    // rows typed over the unread table do not count as read.
    list()->AddItem({3, 0, -1, 0x40, 0x41});
    list()->btnSetTransparentTransmitTable->click();
    EXPECT_TRUE(sentTable().isEmpty());
    EXPECT_EQ(boxes.count(), 1);
    list()->lvTransparentTransmit->clear();

    // An empty list read from the device still sends a whole framed table.
    serveTable(EncodeD80PassTable({}));
    list()->btnGetTransparentTransmitTable->click();
    list()->btnSetTransparentTransmitTable->click();
    const QByteArray empty = sentTable();
    ASSERT_EQ(empty.size(), kD80PassFramedSize);
    EXPECT_EQ(empty.mid(4, kD80PassTableSize), QByteArray(kD80PassTableSize, '\0'));

    // A read shorter than the table changes nothing; a table of count 0 clears the list.
    list()->AddItem({3, 0, -1, 0x40, 0x41});
    serveTable(EncodeD80PassTable({}).left(2059));
    list()->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(list()->lvTransparentTransmit->topLevelItemCount(), 1);
    serveTable(EncodeD80PassTable({}));
    list()->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(list()->lvTransparentTransmit->topLevelItemCount(), 0);

    // All 256 entries of a full table are listed; a 257th row is refused at Set.
    std::vector<TD80PassEntry> full;
    for (int i = 0; i < kD80PassEntries; ++i)
        full.push_back({std::uint8_t(i % 9 + 1), std::uint16_t(i), std::uint16_t(0x1000 + i)});
    serveTable(EncodeD80PassTable(full));
    list()->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(list()->lvTransparentTransmit->topLevelItemCount(), kD80PassEntries);
    EXPECT_EQ(list()->lvTransparentTransmit->topLevelItem(255)->text(2), QStringLiteral("0x10FF"));
    list()->AddItem({1, 0, -1, 1, 1});
    device.clearRequests();
    list()->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 2);
}

TEST_F(D80PassTest, NitGoesToTheDeviceOncePerClick)
{
    device.onPrefix(PanelBytes({0x47, 0x80, 0x17}), [](const QByteArray &r) {
        return std::vector<FakeDatagram>{{r.left(3)}};
    });
    panel->fmNIT1->cbReplaceNitTable->click(); // enables Send
    // the NIT as typed for the bound unit (its texts unchanged): only such a NIT is sent
    Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());
    panel->fmNIT1->btnSend->click();
    panel->fmNIT1->btnSend->click();
    const auto sent = requestsStartingWith(PanelBytes({0x47, 0x80, 0x17}));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ((sent[0].size() - 3) % 188, 0);
    EXPECT_EQ(sent[0].at(3), 0x47); // a transport-stream packet
    // One build per click: the version moves on by one.
    const auto version = [](const QByteArray &d) { return (std::uint8_t(d.at(3 + 5 + 5)) >> 1) & 0x1F; };
    EXPECT_EQ(version(sent[1]), (version(sent[0]) + 1) % 32);
}

} // namespace
