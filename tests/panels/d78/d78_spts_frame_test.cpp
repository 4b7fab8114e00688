/*
 * Drives the panel's SPTS page against a scripted device and checks both the datagrams sent and
 * what the page then shows. The two builders make list replies whose fields follow from the row
 * index, so the tests can predict texts and bytes. The fixture scripts answers for commands 0x43
 * to 0x46 and clicks the refresh button. Replies must be scripted before the click that needs
 * them, and clearing the recorded requests separates one step's traffic from the next.
 */
#include "editors/programs/dlg_spts.h"
#include "editors/programs/modal_helper.h"
#include "panels/base/dev_mange.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_spts_frame.h"
#include "panels/d78/d78_test_device.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using orvik::test::D78Device;

namespace {

// A 70-byte list entry: output `index` on 239.1.1.<index + 1>:(5000 + index), program 100 + index.
QByteArray D78SptsEntry(int index, const QByteArray &name)
{
    QByteArray e(TfmSpts::kReplyEntrySize, '\0');
    // Even indexes are enabled: rows 0 and 2 show "yes" and row 1 "no", so the Modify test sees a
    // change when it ticks row 1.
    e[0] = char(index % 2 == 0 ? 1 : 0);
    e[1] = char(38);
    // Put stores the low byte first: for index 1 the port 5001 (0x1389) becomes 89 13.
    D78Device::Put(e, 2, 2, quint32(5000 + index));
    e.replace(4, 12, QByteArray::fromHex("0a000001ffffff000a0000fe"));
    e.replace(16, 4, QByteArray::fromHex("ef010100"));
    e[19] = char(index + 1);
    e.replace(20, 6, QByteArray::fromHex("001a2b3c4d5e"));
    D78Device::Put(e, 26, 2, quint32(100 + index));
    // Replaces as many bytes as the name has, so the entry keeps its size. A name may take 32
    // bytes at most, since the filler written next starts at offset 60.
    e.replace(28, name.size(), name);
    e.replace(60, 10, QByteArray(10, char(0xEE))); // bytes the frame neither shows nor sends
    return e;
}

// The count byte and the number of entries are separate arguments, so a reply can announce more
// than it carries.
QByteArray D78SptsList(int announced, int carried)
{
    QByteArray r = D78Device::Cmd(0x46) + char(announced);
    for (int i = 0; i < carried; ++i)
        r += D78SptsEntry(i, "Prg" + QByteArray::number(i + 1));
    return r;
}

class D78Spts : public orvik::test::D78PanelFixture
{
protected:
    TfmSpts &frame() const { return *panel.fmSpts1; }
    QTreeWidget *list() const { return frame().lv; }
    // Can be called again within a test to change the later answers. The replies to 0x44 and 0x45
    // are the bare command header, while the one to 0x43 adds the switch state.
    void scriptSpts(int announced, int carried, char enabled = 1)
    {
        device.reply(D78Device::Cmd(0x46), D78SptsList(announced, carried));
        device.reply(D78Device::Cmd(0x43), D78Device::Cmd(0x43) + enabled);
        device.reply(D78Device::Cmd(0x44), D78Device::Cmd(0x44));
        device.reply(D78Device::Cmd(0x45), D78Device::Cmd(0x45));
    }
    void refresh() { QTest::mouseClick(frame().btnRefreash, Qt::LeftButton); }
    // The row must exist, because topLevelItem gives null past the end; callers check the row
    // count first.
    QStringList rowTexts(int row) const
    {
        QStringList out;
        for (int c = 0; c < list()->columnCount(); ++c)
            out << list()->topLevelItem(row)->text(c);
        return out;
    }
};

TEST_F(D78Spts, RefreshFillsTheColumnsAndReadsTheSwitch)
{
    scriptSpts(3, 3);
    refresh();
    ASSERT_EQ(list()->topLevelItemCount(), 3);
    EXPECT_EQ(rowTexts(1), (QStringLiteral("2|101|Prg2|no|239.1.1.2|5001|38|10.0.0.1|255.255.255.0|10.0.0.254|00:1A:2B:3C:4D:5E").split(u'|')));
    EXPECT_EQ(list()->topLevelItem(0)->text(3), QStringLiteral("yes"));
    // RowEntry gives back the first 60 bytes of the 70 received, so the ten filler bytes are left
    // out of the comparison.
    EXPECT_EQ(TfmSpts::RowEntry(list()->topLevelItem(2)), D78SptsEntry(2, "Prg3").left(60));
    EXPECT_EQ(list()->currentItem(), list()->topLevelItem(0)); // nothing selected before: the first
    EXPECT_TRUE(frame().chkEnable->isChecked());
    EXPECT_EQ(commands(), QByteArray("\x46\x43"));
    // commands() keeps just the third byte of a request, so the whole datagram is compared once
    // here.
    EXPECT_EQ(device.requests().front(), D78Device::Cmd(0x46));
}

TEST_F(D78Spts, RefreshKeepsTheSelectedRowWhileItExists)
{
    scriptSpts(3, 3);
    refresh();
    list()->setCurrentItem(list()->topLevelItem(2));
    refresh();
    EXPECT_EQ(list()->currentItem(), list()->topLevelItem(2));
    // The list shrinks to two rows while row 2 is selected. That row is gone, so nothing is
    // selected, unlike a first refresh, which picks row 0.
    scriptSpts(2, 2, 0);
    refresh();
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->currentItem(), nullptr);
    EXPECT_FALSE(frame().chkEnable->isChecked());
}

TEST_F(D78Spts, ACountPastTheReplyListsWhatCameAndReportsTheCut)
{
    // The header and count take 4 bytes and 14 entries take 980, 984 in all; a fifteenth would
    // need 1054.
    scriptSpts(20, 14); // 14 entries fill the 1024-byte reply
    refresh();
    EXPECT_EQ(list()->topLevelItemCount(), 14);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("20")));
}

TEST_F(D78Spts, ASilentOrForeignReplyLeavesTheList)
{
    scriptSpts(2, 2);
    refresh();
    device.clearScript();
    device.silence(D78Device::Cmd(0x46));
    refresh();
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    // This answer from another address carries one entry, so accepting it would shrink the list
    // from two rows to one.
    device.replyFrom(D78Device::Cmd(0x46), D78SptsList(1, 1), QStringLiteral("127.0.0.2"));
    refresh();
    EXPECT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(reports.rows.size(), 2);
}

TEST_F(D78Spts, ModifyWithOkSendsTheRowAndRefreshes)
{
    scriptSpts(3, 3);
    refresh();
    list()->setCurrentItem(list()->topLevelItem(1));
    device.clearRequests();
    // Set up before the click, because the dialog opens while the click is being handled and has
    // to be filled in and closed from there.
    orvik::test::programs::WhenModal<TdlgSpts>([](TdlgSpts *d) {
        EXPECT_EQ(d->edtPortNum()->text(), QStringLiteral("5001"));
        d->edtPortNum()->setText(QStringLiteral("6000"));
        d->chkSPTSEable()->setChecked(true);
        d->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::mouseClick(frame().btnModify, Qt::LeftButton);
    // The write comes first, then the same two reads as a refresh: list, then switch.
    ASSERT_EQ(commands(), QByteArray("\x45\x46\x43"));
    // Starts from the row as read and changes just the two edited fields, so a disturbed byte
    // elsewhere fails the comparison. Port 6000 (0x1770) is stored as 70 17.
    QByteArray expected = D78SptsEntry(1, "Prg2").left(60);
    expected[0] = 1;
    D78Device::Put(expected, 2, 2, 6000);
    EXPECT_EQ(device.requests().front(), D78Device::Cmd(0x45) + char(1) + expected);
    EXPECT_TRUE(reports.rows.isEmpty());
}

TEST_F(D78Spts, ModifyCancelledOrWithoutRowSendsNothing)
{
    QTest::mouseClick(frame().btnModify, Qt::LeftButton); // no row: no dialog, nothing sent
    EXPECT_EQ(device.requestCount(), 0u);
    scriptSpts(1, 1);
    refresh();
    device.clearRequests();
    // Taken before the dialog opens, to show that a port typed and then cancelled does not reach
    // the row.
    const QByteArray before = TfmSpts::RowEntry(list()->topLevelItem(0));
    orvik::test::programs::WhenModal<TdlgSpts>([](TdlgSpts *d) {
        d->edtPortNum()->setText(QStringLiteral("6000"));
        d->reject();
    });
    QTest::mouseClick(frame().btnModify, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(TfmSpts::RowEntry(list()->topLevelItem(0)), before);
}

TEST_F(D78Spts, TheSwitchSendsItsStateAndReportsSilence)
{
    scriptSpts(0, 0, 0);
    refresh(); // the switch's state, read
    device.clearRequests();
    // The switch was read as off, so the first click sends 1 and the second 0.
    frame().chkEnable->click();
    frame().chkEnable->click();
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{D78Device::Cmd(0x44) + char(1), D78Device::Cmd(0x44) + char(0)}));
    EXPECT_TRUE(reports.rows.isEmpty());
    device.silence(D78Device::Cmd(0x44));
    frame().chkEnable->click();
    EXPECT_EQ(reports.rows.size(), 1);
}

// The switch's datagram carries the operator's click alone: on a unit never read, after a silent
// refresh, or rebound after a read of the unit before, a click goes at once to the bound unit as
// clicked, and nothing else.
TEST_F(D78Spts, TheSwitchGoesToTheBoundUnitReadOrNot)
{
    // Works out the expected byte from the box before the click: unticked sends 1, ticked sends 0.
    // The box stays as clicked, so each call starts from the state the one before left.
    const auto clickSent = [this](const char *when) {
        SCOPED_TRACE(when);
        boxes.clear();
        device.clearRequests();
        const bool before = frame().chkEnable->isChecked();
        frame().chkEnable->click();
        EXPECT_EQ(frame().chkEnable->isChecked(), !before);
        EXPECT_EQ(device.requests(), std::vector<QByteArray>{D78Device::Cmd(0x44) + char(before ? 0 : 1)});
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    };
    clickSent("never read");
    device.silence(D78Device::Cmd(0x46));
    device.silence(D78Device::Cmd(0x43));
    refresh();
    clickSent("silent refresh");

    // Drops the silences set above, so that the refresh is answered and ticks the box.
    device.clearScript();
    scriptSpts(1, 1, 1);
    refresh();
    ASSERT_TRUE(frame().chkEnable->isChecked());
    // Binding away and back discards the state read before: the box falls from ticked to unticked,
    // so the next click sends 1.
    panel.SetDevice(QStringLiteral("127.0.0.1"), 0);
    panel.SetDevice(device.ip(), device.port());
    EXPECT_FALSE(frame().chkEnable->isChecked());
    clickSent("read before rebinding");
}

TEST_F(D78Spts, ActivationAndThePageRefreshOnlyAnOnlineActivePanel)
{
    script();
    scriptSpts(1, 1);
    panel.PageControl1->setCurrentWidget(panel.tabSpts); // not active, not online
    EXPECT_EQ(device.requestCount(), 0u);
    // Leaves the page again, because a tab widget signals only a change of page; otherwise
    // selecting it below would trigger nothing.
    panel.PageControl1->setCurrentIndex(0);
    GetDevMange()->Add(device.ip(), 0x78);
    panel.SetActive(true);
    // Compares the last two commands only, as activation may send other requests ahead of the
    // page's.
    EXPECT_EQ(commands().right(2), QByteArray("\x46\x43"));
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    device.clearRequests();
    panel.PageControl1->setCurrentWidget(panel.tabSpts);
    EXPECT_EQ(commands(), QByteArray("\x46\x43"));
    // The device list is reached through a global function, so the entry is removed to keep it
    // from showing this unit as online in later tests.
    GetDevMange()->Clear();
    panel.SetActive(false);
}

} // namespace
