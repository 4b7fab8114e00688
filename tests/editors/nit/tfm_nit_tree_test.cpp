/*
 * Runs the NIT tree frame against a fake device and checks the requests it sends, the tree it
 * builds and the cases where the tree must stay as it was. The fixture creates the tree view,
 * which the tests reach through the global g_NitTreeView, and gives the frame the device's
 * address. Get is served transport packets split into parts, while Parse is served one plain
 * section per request. Set turns the tree back into packets, so comparing its requests with the
 * packets served shows what the tree really holds.
 */
#include "nit_test_util.h"

#include "editors/core/nit_tree.h"
#include "editors/nit/tfm_nit_tree.h"
#include "editors/nit/tnit_tree_view.h"
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/ts_packetizer.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik {
namespace {

using test::Hex;

// A NIT section with `streams` cable transport streams.
QByteArray section(int networkId, int streams)
{
    // Each stream takes 19 bytes: six of header, whose F00D announces 13 descriptor bytes, and the
    // cable descriptor 44 with its 11 bytes of data. The index fills only the low byte of the
    // stream id.
    QByteArray loop;
    for (int i = 0; i < streams; ++i)
        loop += Hex("00") + char(i) + Hex("0022F00D440B04745000FFF20300687505");
    QByteArray s = Hex("40F000") + char(networkId >> 8) + char(networkId) + Hex("C10000F0054003445456");
    s += char(0xF0 | (loop.size() >> 8));
    s += char(loop.size() & 0xFF);
    s += loop;
    // The section length counts what follows its own three header bytes, including the 4-byte CRC
    // still to come: size - 3 + 4. One stream gives 36 bytes here, so the length is 37. It must be
    // patched in before the CRC is appended, because the CRC covers it.
    const int sl = static_cast<int>(s.size()) + 1;
    s[1] = static_cast<char>(0xF0 | (sl >> 8));
    s[2] = static_cast<char>(sl & 0xFF);
    AppendCrc32Mpeg2(s);
    return s;
}

class TfmNitTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.CreateTreeView();
        frame.setDeviceIp(device.ip());
    }

    // Answers the Get requests with the packets in parts of 1000 bytes behind a 6-byte header.
    void serveGet(const QByteArray &packets)
    {
        // The device keeps a copy of the handler, so the part counter is shared through a pointer
        // and can advance inside a const lambda. Parts go out in the order of the requests,
        // whatever index a request names, so each run needs a fresh serveGet.
        auto part = std::make_shared<int>(0);
        const int count = static_cast<int>((packets.size() + 999) / 1000);
        device.onPrefix(QByteArray("\x47\x44\x09", 3), [=](const QByteArray &) {
            const int i = (*part)++;
            QByteArray reply = Hex("474409000000");
            reply[5] = static_cast<char>(count);
            reply += packets.mid(i * 1000, 1000);
            return std::vector<test::FakeDatagram>{test::FakeDatagram(reply)};
        });
    }

    // A tree of one section read by Get; returns its packets.
    QByteArray getTree()
    {
        QByteArray packets;
        PacketizeSection(packets, section(0x101, 2), 0x10, 0);
        serveGet(packets);
        frame.btnGet->click();
        return packets;
    }

    // The order of members matters: selection reads the address and port of device, and frame,
    // declared last, is destroyed before the objects it works with.
    test::FakeDevice device;
    test::FakeSelection selection{device.ip(), device.port()};
    MessageBoxRecorder boxes;
    TfmNitTree frame;
};

TEST_F(TfmNitTreeTest, GetShowsTheDeviceNitAndSetWritesItBackByteForByte)
{
    // Two sections, the first long enough for several packets: 1128 bytes of packets in all.
    QByteArray packets;
    quint8 counter = 0;
    // The returned continuity counter goes into the next call, so the numbering runs on across
    // both sections.
    counter = PacketizeSection(packets, section(0x101, 40), 0x10, counter);
    PacketizeSection(packets, section(0x102, 1), 0x10, counter);
    // The first section is 781 bytes and needs five packets, the second is 40 bytes and fits in
    // one. The 1128 bytes make two parts, one of 1000 and one of 128.
    ASSERT_EQ(packets.size(), 6 * 188);
    serveGet(packets);
    frame.btnGet->click();
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();

    TNitTreeView *tree = g_NitTreeView;
    ASSERT_EQ(tree->root().children.size(), 2u);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->child(0)->text(0), QStringLiteral("network_id: 0x0102"));
    EXPECT_EQ(tree->root().children[0].children[2].children.size(), 40u);

    device.clearRequests();
    frame.btnSet->click();
    ASSERT_TRUE(device.waitForRequests(2));
    const auto requests = device.requests();
    // In a Set header the fifth byte is the part's index and the sixth the number of parts.
    EXPECT_EQ(requests[0].left(6), Hex("474408000002"));
    EXPECT_EQ(requests[1].left(6), Hex("474408000102"));
    EXPECT_EQ(requests[0].size(), 6 + 1000);
    EXPECT_EQ(requests[0].mid(6) + requests[1].mid(6), packets);
}

TEST_F(TfmNitTreeTest, AShortOrDamagedReplyIsAFailureAndKeepsTheTree)
{
    const NitTreeNode before = g_NitTreeView->root();
    // The header announces three parts but brings no data, so Get gives up after this one request.
    device.reply(QByteArray("\x47\x44\x09", 3), Hex("474409000003"));
    frame.btnGet->click();
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Get Nit Fail"));
    EXPECT_EQ(device.requestCount(), 1u);

    QByteArray damaged;
    QByteArray bad = section(0x101, 1);
    // Flipping bits in the last CRC byte leaves the section well formed but makes its checksum
    // wrong.
    bad[bad.size() - 1] = static_cast<char>(bad.at(bad.size() - 1) ^ 0x55);
    PacketizeSection(damaged, bad, 0x10, 0);
    // Removes the header-only reply, which is scripted for the same request prefix.
    device.clearScript();
    serveGet(damaged);
    frame.btnGet->click();
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Get Nit Fail")));
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("CRC")));
    EXPECT_EQ(g_NitTreeView->root(), before);
}

TEST_F(TfmNitTreeTest, ParseReadsSectionsUntilTheDeviceHasNoMore)
{
    device.reply(Hex("47440700"), section(1, 1));
    device.reply(Hex("47440701"), section(2, 0));
    // The fourth request byte is the section index. Two bytes are too short for a section, which
    // ends the reading normally and keeps the two sections already read.
    device.reply(Hex("47440702"), Hex("4744"));
    frame.btnParse->click();
    EXPECT_EQ(device.requestCount(), 3u);
    ASSERT_EQ(g_NitTreeView->root().children.size(), 2u);
    EXPECT_EQ(g_NitTreeView->root().children[1].children[0].intValue, 2);
}

// A Get or Parse that brings no whole NIT keeps the tree the operator had, says so, and the next
// Set writes back that tree and not an empty NIT.
TEST_F(TfmNitTreeTest, FailedOrShortReadsKeepTheTreeForTheNextSet)
{
    const QByteArray packets = getTree();
    ASSERT_EQ(g_NitTreeView->root().children.size(), 1u);
    const NitTreeNode loaded = g_NitTreeView->root();

    QByteArray damaged = section(0x102, 1);
    damaged[damaged.size() - 1] = static_cast<char>(damaged.at(damaged.size() - 1) ^ 0x55);
    struct Case {
        const char *what;
        QPushButton *button;
        std::function<void(test::FakeDevice &)> script;
    };
    // The last case serves a good first section before the damaged one: a read counts as a whole,
    // so that good section must not replace the tree either.
    const Case cases[] = {
        {"Get of less than one packet", frame.btnGet,
         [](test::FakeDevice &d) { d.reply(QByteArray("\x47\x44\x09", 3), Hex("474409000001") + Hex("47401000")); }},
        {"Parse without a reply", frame.btnParse, [](test::FakeDevice &) {}},
        {"Parse of a damaged second section", frame.btnParse,
         [&](test::FakeDevice &d) {
             d.reply(Hex("47440700"), section(1, 1));
             d.reply(Hex("47440701"), damaged);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.clearScript();
        const qsizetype shown = boxes.count();
        c.script(device);
        c.button->click();
        EXPECT_EQ(g_NitTreeView->root(), loaded);
        EXPECT_EQ(boxes.count(), shown + 1);
        device.clearRequests();
        frame.btnSet->click();
        ASSERT_TRUE(device.waitForRequests(1));
        // The loaded section fits in one packet, so a single request carries the whole tree behind
        // its 6-byte header.
        EXPECT_EQ(device.lastRequest().mid(6), packets);
    }
}

// Get and Parse wait on the unit datagram by datagram: each runs as a job with the progress form,
// and a Cancel while a part is still missing leaves the tree as it was.
TEST_F(TfmNitTreeTest, GetAndParseShowProgressAndACancelKeepsTheTree)
{
    const QByteArray packets = getTree();
    ASSERT_EQ(g_NitTreeView->root().children.size(), 1u);
    const NitTreeNode loaded = g_NitTreeView->root();

    QStringList seen;
    // The previous watcher is put back further down, because this one refers to local variables of
    // the test.
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        // Cancelled once the first part came and the job waits for the second.
        if (view.done >= 1) {
            seen << QStringLiteral("%1 %2/%3").arg(view.caption).arg(view.done).arg(view.total);
            view.cancel();
        }
    });
    device.clearScript();
    device.silence(QByteArray("\x47\x44\x09", 3));
    // The one-time reply answers the first request with part 1 of 2. The second request then meets
    // the silence, which keeps the job waiting until the watcher cancels it.
    device.replyOnce(QByteArray("\x47\x44\x09", 3), Hex("474409000002") + packets.left(188));
    device.reply(Hex("47440700"), section(1, 1));
    device.silence(Hex("47440701"));
    const qsizetype shown = boxes.count();
    frame.btnGet->click();
    frame.btnParse->click();
    InstallDeviceJobWatcher(previous);
    // The watcher may see the same state several times before a cancel takes effect, so repeats
    // are dropped.
    seen.removeDuplicates();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Reading the NIT 1/2"), QStringLiteral("Parsing the NIT 1/10")}));
    EXPECT_EQ(g_NitTreeView->root(), loaded);
    EXPECT_EQ(boxes.count(), shown);
}

TEST_F(TfmNitTreeTest, EditingFollowsTheSelection)
{
    TNitTreeView *tree = g_NitTreeView;
    // The network id of the skeleton: an integer field, edited in hexadecimal.
    tree->setCurrentItem(tree->itemAt({0, 0}));
    EXPECT_TRUE(frame.btnPost->isEnabled());
    EXPECT_FALSE(frame.edtDescriptor_tag->isEnabled());
    frame.edtValue->setText(QStringLiteral("3F"));
    frame.btnPost->click();
    EXPECT_EQ(tree->itemAt({0, 0})->text(0), QStringLiteral("network_id: 0x003F"));

    // Add an other descriptor to the network loop and give it a tag and data.
    tree->setCurrentItem(tree->itemAt({0, 1}));
    EXPECT_FALSE(frame.btnPost->isEnabled());
    // No menu is opened here, so the update that enables and disables its actions is called
    // directly.
    frame.updateMenu();
    EXPECT_TRUE(frame.pmiOtherDescriptor->isEnabled());
    EXPECT_FALSE(frame.pmiAddTransport_stream->isEnabled());
    EXPECT_FALSE(frame.pmiDel->isEnabled());
    frame.pmiOtherDescriptor->trigger();
    frame.pmiCable_delivery_system_descriptor->trigger();
    tree->setCurrentItem(tree->itemAt({0, 1, 0}));
    EXPECT_TRUE(frame.edtDescriptor_tag->isEnabled());
    frame.edtDescriptor_tag->setText(QStringLiteral("5F"));
    // The last byte is typed with a single digit, which counts as its high half: "5" becomes 50.
    frame.edtValue->setText(QStringLiteral("12 34 5"));
    frame.btnPost->click();
    EXPECT_EQ(tree->itemAt({0, 1, 0})->text(0), QStringLiteral("other descriptor(descriptor_tag:0x5F)"));
    EXPECT_EQ(tree->itemAt({0, 1, 0, 0})->text(0), QStringLiteral("descriptor_data(hex): 12 34 50"));

    tree->setCurrentItem(tree->itemAt({0, 1, 1, 0}));
    frame.edtValue->setText(QStringLiteral("474.5"));
    frame.btnPost->click();
    frame.edtValue->setText(QStringLiteral("fast"));
    frame.btnPost->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(tree->itemAt({0, 1, 1, 0})->text(0), QStringLiteral("frequency: 474.5000 mhz"));

    const NitTreeBuild built = tree->BuildSection(tree->root().children[0]);
    ASSERT_TRUE(built.ok());
    // Offset 8 is the network descriptor length. F012 announces 18 bytes: five for the 5F
    // descriptor and 13 for the cable one, whose 04745000 is 474.5 MHz in decimal digits. The
    // refused "fast" has left no trace.
    EXPECT_EQ(built.bytes.mid(8, 20), Hex("F012 5F03123450 440B04745000FFF0000000000000 F000").left(20));

    // Del removes the selected descriptor with everything below it.
    tree->setCurrentItem(tree->itemAt({0, 1, 0}));
    frame.updateMenu();
    EXPECT_TRUE(frame.pmiDel->isEnabled());
    frame.pmiDel->trigger();
    EXPECT_EQ(tree->root().children[0].children[1].children.size(), 1u);
}

} // namespace
} // namespace orvik
