#include "panels/base/dev_mange.h"
#include "panels/d90/d90_card_page.h"
#include "panels/d90/d90_ipqam_panel.h"
#include "panels/qam/qam_test_support.h"
#include "panels/qam/tfm_qam_card_panel.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/dlg_modif_ca_pid.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamWords;
using orvik::test::RecordingMuxPage;

namespace {

QByteArray d90Test(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

class D90CardPage : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        panel.reset(static_cast<TfmQamCardPanel *>(CreateTfmD90(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        for (int k = 1; k <= 3; ++k) {
            auto *mux = new RecordingMuxPage;
            muxes[k - 1] = mux;
            panel->cardPage(k)->SetMuxPage(mux);
        }
        card = static_cast<TfmD90CardPage *>(panel->cardPage(1));
    }
    void TearDown() override { GetDevMange()->Clear(); }
    void online() { GetDevMange()->Add(device.ip(), 0x90); }
    QStringList passRows() const
    {
        QStringList rows;
        for (int i = 0; i < card->lbPassTable->count(); ++i)
            rows << card->lbPassTable->item(i)->text();
        return rows;
    }
    // A reply to 'G' 90 54: the 24 slots.
    void passTable(std::initializer_list<quint32> addresses)
    {
        QByteArray words = QamWords(addresses);
        words.resize(4 * 24, '\0');
        device.reply(d90Test({0x47, 0x90, 0x54}), d90Test({0x47, 0x90, 0x54}) + words);
    }

    // The operator types an address into the edit (the edit tells when a field was left changed).
    void typeAddress(quint32 address)
    {
        card->passTableIp->SetIP(address);
        emit card->passTableIp->fieldChanged(3, std::uint8_t(address & 0xFF));
    }

    FakeDevice device;
    std::unique_ptr<TfmQamCardPanel> panel;
    std::array<RecordingMuxPage *, 3> muxes{};
    TfmD90CardPage *card = nullptr;
};

// Rows follow the slot order and zero slots leave none; a reply without all 24 slots keeps the list.
TEST_F(D90CardPage, PassThroughListFollowsTheSlots)
{
    passTable({0, 0, 0});
    card->btnPassTableGet->click();
    EXPECT_TRUE(passRows().isEmpty());

    passTable({0, 0xC0A80102, 0, 0x0A000001});
    card->btnPassTableGet->click();
    EXPECT_EQ(passRows(), (QStringList{QStringLiteral("192.168.1.2"), QStringLiteral("10.0.0.1")}));

    device.clearScript();
    device.reply(d90Test({0x47, 0x90, 0x54}), d90Test({0x47, 0x90, 0x54}) + QamWords({0x01020304}));
    card->btnPassTableGet->click();
    EXPECT_EQ(passRows().size(), 2);

    // A row clicked shows its address in the edit.
    card->lbPassTable->setCurrentRow(1);
    emit card->lbPassTable->itemClicked(card->lbPassTable->item(1));
    EXPECT_EQ(card->passTableIp->GetIP(), 0x0A000001u);
}

// Modify deletes the selected address, then adds the edit's; with no row selected it only adds.
TEST_F(D90CardPage, ModifyReplacesTheSelectedAddressOrOnlyAdds)
{
    passTable({0x0A000001});
    card->btnPassTableGet->click();
    typeAddress(0x0A000002);
    device.clearRequests();
    card->btnPassTableModify->click();
    const std::vector<QByteArray> only = device.requests();
    ASSERT_EQ(only.size(), 2u);
    EXPECT_EQ(only[0], d90Test({0x47, 0x90, 0x55, 10, 0, 0, 2}));
    EXPECT_EQ(only[1], d90Test({0x47, 0x90, 0x54}));

    card->lbPassTable->setCurrentRow(0);
    device.clearRequests();
    card->btnPassTableModify->click();
    const std::vector<QByteArray> both = device.requests();
    ASSERT_EQ(both.size(), 4u);
    EXPECT_EQ(both[0], d90Test({0x47, 0x90, 0x56, 10, 0, 0, 1}));
    EXPECT_EQ(both[2], d90Test({0x47, 0x90, 0x55, 10, 0, 0, 2}));
}

// Del and Modify send an entry of the table only to the unit that gave it, Add only an address the
// operator typed or picked from that table: bound to another unit, or before typing, nothing goes
// and the operator is told why.
TEST_F(D90CardPage, PassTableEntriesGoOnlyToTheUnitTheyCameFrom)
{
    MessageBoxRecorder boxes;
    card->btnPassTableAdd->click();
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    passTable({0x0A000001});
    card->btnPassTableGet->click();
    card->lbPassTable->setCurrentRow(0);
    emit card->lbPassTable->itemClicked(card->lbPassTable->item(0));
    device.clearRequests();
    card->btnPassTableAdd->click(); // the address picked from the unit's own table
    EXPECT_EQ(device.requests().front(), d90Test({0x47, 0x90, 0x55, 10, 0, 0, 1}));

    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(card->lbPassTable->count(), 0);
    EXPECT_EQ(card->passTableIp->GetIP(), 0u);
    for (QPushButton *button : {card->btnPassTableDel, card->btnPassTableModify, card->btnPassTableAdd})
        button->click();
    EXPECT_EQ(other.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 3); // Del has no row left; Modify and Add no address for this unit
}

// Add and Modify, each on its own: with an address picked from A's table they write to A; bound to B,
// whose table read ends short (a failed read), the same row and press send B nothing.
TEST_F(D90CardPage, PassWritersSendNothingOfAnAddressPickedFromAnotherUnit)
{
    MessageBoxRecorder boxes;
    const QByteArray header = d90Test({0x47, 0x90});
    for (QPushButton *writer : {card->btnPassTableAdd, card->btnPassTableModify}) {
        SCOPED_TRACE(writer->objectName().toStdString());
        const auto readPickAndPress = [&](FakeDevice &unit) {
            card->btnPassTableGet->click();
            if (card->lbPassTable->count() > 0) {
                card->lbPassTable->setCurrentRow(0);
                emit card->lbPassTable->itemClicked(card->lbPassTable->item(0));
            }
            unit.clearRequests();
            writer->click();
            std::vector<QByteArray> writes;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(header + char(0x55)) || r.startsWith(header + char(0x56)))
                    writes.push_back(r);
            return writes;
        };
        panel->SetDevice(device.ip(), device.port());
        passTable({0x0A000001, 0x0A000002});
        EXPECT_FALSE(readPickAndPress(device).empty()) << "no positive control on A";

        FakeDevice b(QStringLiteral("127.0.0.3"));
        b.reply(header + char(0x54), header + char(0x54) + QamWords({0x0A000001}));
        panel->SetDevice(b.ip(), b.port());
        EXPECT_TRUE(readPickAndPress(b).empty());
    }
}

// The data share reads the three boxes; a silent device keeps them; a Set sends the boxes and zeros.
TEST_F(D90CardPage, DataShareGetAndSet)
{
    device.reply(d90Test({0x47, 0x90, 0x80}), d90Test({0x47, 0x90, 0x80, 1, 0, 1, 9, 9, 9, 9, 9}));
    card->btnGetData_share->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return card->chkFilterInputCaInfo->isChecked(); }, 10000));
    EXPECT_TRUE(card->chkShareEMM->isChecked());
    EXPECT_FALSE(card->chkShareNIT->isChecked());

    device.clearScript();
    device.silence(d90Test({0x47, 0x90, 0x80}));
    card->btnGetData_share->click();
    QTest::qWait(800);
    EXPECT_TRUE(card->chkShareEMM->isChecked());

    card->chkShareNIT->setChecked(true);
    card->chkShareEMM->setChecked(false);
    device.clearRequests();
    card->btnSetData_share->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return device.requestCount() >= 1; }, 10000));
    EXPECT_EQ(device.requests().back(), d90Test({0x47, 0x90, 0x81, 0, 1, 1, 0, 0, 0, 0, 0}));
}

// An output channel chosen online reads the multiplex page, its parameters and its pass-through list.
TEST_F(D90CardPage, OutputChannelReadsWithoutScrambler)
{
    online();
    muxes[0]->calls.clear();
    card->TabSet1->setCurrentIndex(2);
    EXPECT_EQ(muxes[0]->calls, (QStringList{QStringLiteral("SetOutCh 3"), QStringLiteral("SetCard 1"),
                                             QStringLiteral("Refresh"), QStringLiteral("GetParams"),
                                             QStringLiteral("GetPassThrough")}));
    EXPECT_EQ(card->TabSet1->tabText(7), QStringLiteral("CH08"));
    EXPECT_TRUE(card->Panel1->isHidden());
    EXPECT_EQ(card->rgOutButtons->buttons().size(), 8);
    EXPECT_EQ(static_cast<TfmD90CardPage *>(panel->cardPage(2))->rgOutButtons->buttons().size(), 2);
}

// Offline activation sends nothing; the output variants are only forgotten.
TEST_F(D90CardPage, OfflineActivationSendsNothing)
{
    panel->SetActive(true);
    QTest::qWait(200);
    EXPECT_EQ(device.requestCount(), 0u);
}

class D90CaTree : public D90CardPage
{
protected:
    // Output 2: two output entries (the count says 9, the reply carries two), one program (number
    // 0x0101, "News", one stream of type 2 on PID 0x100), one program entry, one stream entry.
    void script()
    {
        QByteArray out = QamWords({9, 0x12345, 0x0ABC0000, 0, 0, 0x0B00, 0x00220000, 0, 0});
        device.reply(d90Test({0x47, 0x90, 0x57, 1, 2}), d90Test({0x47, 0x90, 0x57, 1, 2}) + out);
        device.reply(d90Test({0x47, 0x90, 0x13, 1, 2}), d90Test({0x47, 0x90, 0x13, 1, 2, 1}));
        QByteArray record(328, '\0');
        record[10] = 0x01;
        record[11] = 0x01;
        record.replace(20, 4, "News");
        record[87] = 1;
        record[88 + 2] = 0x01; // PID 0x100
        record[88 + 7] = 2;    // stream type 2
        device.reply(d90Test({0x47, 0x90, 0x14, 1, 2, 1}), d90Test({0x47, 0x90, 0x14, 1, 2, 1}) + record);
        const QByteArray prg = d90Test({0x47, 0x90, 0x59, 1, 2, 0, 0, 1, 1});
        device.reply(prg, prg + QamWords({1, 0x0B01, 0x01230000, 0, 0}));
        const QByteArray stream = d90Test({0x47, 0x90, 0x5B, 1, 2, 0, 0, 1, 1, 0, 0, 1, 0});
        device.reply(stream, stream + QamWords({7, 0x0B02, 0x04560000, 0, 0}));
    }
    QStringList texts() const
    {
        QStringList shown;
        for (QTreeWidgetItemIterator it(card->tvCa); *it; ++it)
            shown << (*it)->text(0);
        return shown;
    }
    QTreeWidgetItem *at(int index)
    {
        QTreeWidgetItemIterator it(card->tvCa);
        for (int k = 0; k < index && *it; ++k)
            ++it;
        return *it;
    }
};

TEST_F(D90CaTree, BuildsTheTreeOfTheChosenOutput)
{
    script();
    card->rgOutButtons->button(1)->click();
    QTreeWidgetItem *root = card->tvCa->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->childCount(), 3);
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("CA ID:12345 , CA PID:0ABC"));
    EXPECT_EQ(root->child(1)->text(0), QStringLiteral("CA ID:0B00 , CA PID:0022"));
    QTreeWidgetItem *program = root->child(2);
    EXPECT_EQ(program->text(0), QStringLiteral("News"));
    ASSERT_EQ(program->childCount(), 2);
    EXPECT_EQ(program->child(0)->text(0), QStringLiteral("CA ID:0B01 , CA PID:0123"));
    QTreeWidgetItem *stream = program->child(1);
    EXPECT_TRUE(stream->text(0).endsWith(QStringLiteral(",Stream PID:0100"))) << stream->text(0).toStdString();
    ASSERT_EQ(stream->childCount(), 1); // count 7 bounded by the one entry carried
    EXPECT_EQ(stream->child(0)->text(0), QStringLiteral("CA ID:0B02 , CA PID:0456"));

    // Modify only on entry nodes.
    struct Case {
        QTreeWidgetItem *node;
        bool enabled;
    };
    for (const Case &c : {Case{root, false}, Case{program, false}, Case{stream, false}, Case{root->child(1), true},
                          Case{stream->child(0), true}}) {
        card->tvCa->setCurrentItem(c.node);
        card->PrepareCaMenu();
        EXPECT_EQ(card->muiModify->isEnabled(), c.enabled) << c.node->text(0).toStdString();
    }

    // A rebuild selects the node at the same position, even when the tree's shape changed.
    card->tvCa->setCurrentItem(program->child(0)); // position 4
    device.clearScript();
    script();
    device.reply(d90Test({0x47, 0x90, 0x57, 1, 2}), d90Test({0x47, 0x90, 0x57, 1, 2}) + QamWords({0}));
    card->btnRefreash->click();
    EXPECT_EQ(card->tvCa->currentItem(), at(4));
    EXPECT_EQ(card->tvCa->currentItem()->text(0), QStringLiteral("CA ID:0B02 , CA PID:0456"));
}

// The output chosen on unit A is forgotten when the panel is bound to unit B: B's CA tree is read for
// the first output, never for A's choice.
TEST_F(D90CaTree, RebindingForgetsTheChosenOutput)
{
    script();
    card->rgOutButtons->button(1)->click();
    ASSERT_NE(card->tvCa->topLevelItem(0), nullptr);
    test::FakeDevice b;
    panel->SetDevice(b.ip(), b.port());
    EXPECT_TRUE(card->rgOutButtons->button(0)->isChecked());
    EXPECT_EQ(card->tvCa->topLevelItemCount(), 0);
    card->btnRefreash->click();
    ASSERT_FALSE(b.requests().empty());
    EXPECT_EQ(b.requests().front(), d90Test({0x47, 0x90, 0x57, 1, 1}));
}

// A program record shorter than its layout lists no program: no node and no entry read carries a
// program number the device did not give whole.
TEST_F(D90CaTree, AShortProgramRecordListsNoProgram)
{
    script();
    QByteArray record(100, '\0');
    record[10] = 0x01;
    record[11] = 0x01;
    device.reply(d90Test({0x47, 0x90, 0x14, 1, 2, 1}), d90Test({0x47, 0x90, 0x14, 1, 2, 1}) + record);
    device.clearRequests();
    card->rgOutButtons->button(1)->click();
    QTreeWidgetItem *root = card->tvCa->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->childCount(), 2); // the output entries only
    for (const QByteArray &request : device.requests())
        EXPECT_NE(quint8(request[2]), 0x59) << request.toHex().toStdString();
}

// The tree is read as one job: the unit holds its answer to the program record until Cancel is
// pressed; then nothing more goes, the Cancel is told once, and the tree shows what it showed.
TEST_F(D90CaTree, RefreshIsAJobThatCancelEnds)
{
    script();
    card->rgOutButtons->button(1)->click();
    const QStringList before = texts();
    ASSERT_EQ(before.size(), 7);
    device.clearRequests();
    {
        test::HeldSilence held(device, d90Test({0x47, 0x90, 0x14}));
        test::ExpectReadJobCancelled(device, [&] { card->btnRefreash->click(); }, {}, [&held] { return held.holding(); });
    }
    EXPECT_EQ(device.requestCount(), 3u) << "output entries, program count, the record held";
    EXPECT_EQ(texts(), before);
}

// A new PID typed in the dialog goes to the device with the entry's program and stream, then the
// tree is read again.
TEST_F(D90CaTree, ModifySendsTheNewPidOfTheEntry)
{
    script();
    card->rgOutButtons->button(1)->click();
    QTreeWidgetItem *entry = card->tvCa->topLevelItem(0)->child(2)->child(1)->child(0);
    card->tvCa->setCurrentItem(entry);
    QTimer::singleShot(50, [] {
        auto *dialog = qobject_cast<TdlgModifCa_PID *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        dialog->edtNewPid->setText(QStringLiteral("1ff"));
        dialog->btnOk->click();
    });
    device.clearRequests();
    card->muiModifyClick();
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), d90Test({0x47, 0x90, 0x5C, 1, 2, 0, 0, 1, 1, 0, 0, 1, 0, 0x04, 0x56, 0x01, 0xFF}));
    EXPECT_EQ(sent[1], d90Test({0x47, 0x90, 0x57, 1, 2}));
}

} // namespace

namespace {

// With "Out" shown a tick reads the output status twice; on another tab once.
TEST_F(D90CardPage, OutTabReadsOutputStatusTwicePerTick)
{
    online();
    card->PageControl1->setCurrentWidget(card->tabCh);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !card->outputPage()->statusBusy(); }, 5000));
    const QByteArray status = d90Test({0x47, 0x90, 0x06, 1});
    device.reply(status, status + QByteArray(12 * 16, '\0'));
    auto statusReads = [&] {
        int n = 0;
        for (const QByteArray &r : device.requests())
            n += r.startsWith(status);
        return n;
    };
    device.clearRequests();
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusReads() >= 2 && !card->outputPage()->statusBusy(); }, 10000));
    EXPECT_EQ(statusReads(), 2);

    card->PageControl1->setCurrentWidget(card->tabMonitor);
    device.clearRequests();
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return statusReads() >= 1 && !card->outputPage()->statusBusy(); }, 5000));
    EXPECT_EQ(statusReads(), 1);
}

} // namespace
