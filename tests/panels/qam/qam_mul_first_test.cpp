/*
 * Drives a multiplexer page against a scripted fake device and checks both what the widgets show
 * and the exact bytes sent. The fixture's make() builds a page for one type; a test then scripts
 * replies, acts on the widgets and compares the recorded requests with h(), which puts the common
 * header before command, card and output. A reply has to be scripted before the action that reads
 * it, and the request log is cleared before an action whose traffic is counted. The last test goes
 * through a whole card panel to check that an output tab change reaches the page.
 */
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/dev_mange.h"
#include "panels/d4c/d4c_edgeqam_panel.h"
#include "panels/qam/qam_card_page.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_test_support.h"
#include "panels/qam/tfm_qam_card_panel.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::QamWords;

namespace {

// Takes ints so that values above 0x7F and run-time values such as m_type can be listed without a
// cast; each keeps its low 8 bits, so 0x90 becomes the byte 0x90.
QByteArray firstBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

class QamMulFirst : public testing::Test
{
protected:
    // May be called again within a test: the new page replaces the old one, but the device and its
    // script stay. Card 1 and output 2 set here are the 1, 2 that follow the command byte in the
    // expected requests.
    void make(int type)
    {
        SetLanguage(kLanguageEnglish);
        // 0x47 is the letter G, so this rule covers requests that start as h() does: one without a
        // reply of its own gets itself back, with no data after the header.
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
        m_type = type;
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(type));
        page->InitUI(nullptr);
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(1);
        page->SetOutCh(2);
    }
    QByteArray h(std::initializer_list<int> tail) const { return firstBytes({0x47, m_type}) + firstBytes(tail); }
    // Command bytes in the order sent. Byte 2 follows 0x47 and the type, so each recorded request
    // must be at least three bytes long.
    std::vector<int> commands() const
    {
        std::vector<int> found;
        for (const QByteArray &r : device.requests())
            found.push_back(quint8(r[2]));
        return found;
    }

    // Declared before the page and so destroyed after it: the page's address callbacks call into
    // this device.
    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmQamMul> page;
    int m_type = 0;
};

// Bytes 8..11 are one 32-bit program number in the first layout, service type and number on 0x90.
TEST_F(QamMulFirst, EachTypeReadsTheRecordInItsLayout)
{
    struct Case {
        int type;
        QString caption;
        QString firstDetail;
    };
    const Case cases[] = {
        {0x86, QStringLiteral("Program 65578 News"), QStringLiteral("Prg Num: 0x1002A")},
        {0x4C, QStringLiteral("Program 65578 News <-1"), QStringLiteral("Prg Num: 0x1002A")},
        {0x90, QStringLiteral("Program 42 News <-1"), QStringLiteral("service type: 0x0001")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        // Drops the replies of the previous type; it has to come before make(), which adds the
        // general echo again.
        device.clearScript();
        make(c.type);
        // The third word fills bytes 8..11. Read whole, 0x0001002A is 65578; read as two halves it
        // is 0x0001, the service type, and 0x002A, program 42. The name starts at byte 20, after
        // five words, and zeros fill the rest of the record.
        const QByteArray record = (QamWords({0, 0, 0x0001002A, 0x100, 0x101}) + QByteArray("News"))
                                      .leftJustified(TMuxPrgRecord::kSize, '\0');
        // The count reply announces one program, so one record is read, and its index in the next
        // request is 1, not 0.
        device.echoWith(h({0x13, 1, 2}), firstBytes({1}));
        device.echoWith(h({0x14, 1, 2, 1}), record);
        page->btnRefreshOut->click();
        ASSERT_EQ(page->tvOut->topLevelItemCount(), 1);
        EXPECT_EQ(page->tvOut->topLevelItem(0)->text(0).trimmed(), c.caption);
        EXPECT_EQ(page->tvOut->topLevelItem(0)->child(0)->text(0), c.firstDetail);
    }
}

// The output mode shows what the device sent without writing it; only a choice sends it.
TEST_F(QamMulFirst, OutputModeShowsOnlyOneAsMultiplexing)
{
    make(0x90);
    EXPECT_EQ(page->gbChOut->title(), QStringLiteral("CH02"));
    page->SetOutCh(3);
    EXPECT_EQ(page->gbChOut->title(), QStringLiteral("CH03"));
    // Mode 2 is neither off nor multiplexing: the radio buttons show passthrough, while the hidden
    // box is still checked.
    device.echoWith(h({0x07, 1, 3}), firstBytes({2}));
    page->Refresh();
    EXPECT_TRUE(page->rbPassthrough->isChecked());
    EXPECT_TRUE(page->chkMul_->isChecked());
    std::vector<int> sent = commands();
    EXPECT_EQ(sent.front(), 0x07);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x16), 10); // IN1..IN10
    // Refresh moves the radio buttons itself, and that must not be taken for an operator's choice,
    // which would send 0x08.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 0x08), 0);
    device.clearRequests();
    page->rbMultiplexing->click();
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest(), h({0x08, 1, 3, 1}));
    // The hidden box only shows the mode: it sends nothing and is no writer.
    device.clearRequests();
    page->chkMul_->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_NE(DeclaredRoleOf(page->chkMul_), DeviceButtonRole::Writes);
}

// A mode not read from this unit and output channel says nothing of the device: a choice shows
// neither mode, nothing is sent and the operator is told why; rebinding forgets the mode shown.
TEST_F(QamMulFirst, TheOutputModeWaitsForAReadOfThisOutput)
{
    make(0x86);
    // Tries to change the mode and expects a refusal: both buttons off, no request and exactly one
    // message.
    const auto refused = [&](const char *when) {
        SCOPED_TRACE(when);
        boxes.clear();
        device.clearRequests();
        // Picks the button that is not checked, since clicking a checked radio button would change
        // nothing. With neither checked it picks multiplexing.
        const bool multiplexing = page->rbMultiplexing->isChecked();
        (multiplexing ? page->rbPassthrough : page->rbMultiplexing)->click();
        EXPECT_FALSE(page->rbMultiplexing->isChecked() || page->rbPassthrough->isChecked());
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    };
    refused("never read");
    device.echoWith(h({0x07, 1, 2}), firstBytes({1}));
    page->Refresh();
    ASSERT_TRUE(page->rbMultiplexing->isChecked());
    page->SetOutCh(3);
    refused("read for another output");
    // Back on output 2 the earlier read counts again, so the choice is sent without a new read,
    // even though output 3 was refused in between.
    page->SetOutCh(2);
    device.clearRequests();
    page->rbPassthrough->click();
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{h({0x08, 1, 2, 0})}));
    ForgetKeptState(page.get());
    EXPECT_FALSE(page->rbMultiplexing->isChecked() || page->rbPassthrough->isChecked());
    refused("read before rebinding");
}

TEST_F(QamMulFirst, Type90ParametersParseBeforeTheSwitchAndBlockGoOut)
{
    make(0x90);
    EXPECT_FALSE(page->gbPidMapping->isHidden());
    // The switch travels with the parameters once it was read with them.
    device.echoWith(h({0x23, 1, 2}), firstBytes({1}));
    page->btnGetParams->click();
    // The block Set starts from, as a read would have left it (the parse order is what is tried).
    for (TBlockBinding *block : page->findChildren<TBlockBinding *>())
        block->setKept(QByteArray(block->layout().size, '\0'), TBlockBinding::KeptFrom::File);
    device.clearRequests();
    // Not a hexadecimal number, so Set must stop before its first request; otherwise the switch
    // would already be changed on the device when the block fails.
    page->edtStreamId->setText(QStringLiteral("xyz"));
    page->btnSetParams->click();
    EXPECT_EQ(device.requestCount(), 0u);
    // Parsed as hexadecimal: it goes out as the word 0x1F at the start of the block.
    page->edtStreamId->setText(QStringLiteral("1F"));
    page->btnSetParams->click();
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], h({0x24, 1, 2, 1}));
    EXPECT_EQ(sent[1], h({0x0F, 1, 2}) + QamWords({0x1F, 0, 1, 0}));
}

// The PID mapping switch left as the read showed it travels with the parameters as read (5 shows
// "map" and stays 5); moved by the operator it sends 0.
TEST_F(QamMulFirst, Type90SwitchNotMovedGoesBackAsRead)
{
    make(0x90);
    device.echoWith(h({0x23, 1, 2}), firstBytes({5}));
    page->btnGetParams->click();
    ASSERT_TRUE(page->rbPidMap->isChecked());
    for (TBlockBinding *block : page->findChildren<TBlockBinding *>())
        block->setKept(QByteArray(block->layout().size, '\0'), TBlockBinding::KeptFrom::File);
    page->edtStreamId->setText(QStringLiteral("1F"));
    // The untouched pass has to run first, because the moved switch stays moved on this page.
    for (const auto &[moved, value] : {std::pair{false, 5}, std::pair{true, 0}}) {
        SCOPED_TRACE(value);
        if (moved)
            page->rbPidNotMap->setChecked(true);
        device.clearRequests();
        page->btnSetParams->click();
        const auto sent = device.requests();
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0], h({0x24, 1, 2, value}));
    }
}

// "Clear" deletes every row on the device on 0x90 and only empties the list on 0x86.
TEST_F(QamMulFirst, ClearDeletesOnTheDeviceWhereTheTypeSaysSo)
{
    for (int type : {0x86, 0x90}) {
        SCOPED_TRACE(type);
        device.clearScript();
        make(type);
        // Every input answers, the first with two entries.
        for (int input = 2; input <= page->inputCount(); ++input)
            device.reply(h({0x10, 1, 2, input}), h({0x10, 1, 2, input}) + firstBytes({0}));
        // A count of 2, then eight bytes, four for each entry. The other inputs answer with a
        // count of 0, so the list holds exactly these two rows.
        device.reply(h({0x10, 1, 2, 1}), h({0x10, 1, 2, 1}) + firstBytes({2, 0, 0x10, 0, 0x11, 0, 0x12, 0, 0x13}));
        page->GetPassThrough();
        ASSERT_EQ(page->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 2);
        device.clearRequests();
        page->fmTransparentTransmit1->btnClear->click();
        EXPECT_EQ(page->fmTransparentTransmit1->lvTransparentTransmit->topLevelItemCount(), 0);
        // On 0x90 each of the two rows costs one delete request.
        EXPECT_EQ(device.requestCount(), type == 0x90 ? 2u : 0u);
    }
}

TEST(QamMulFirstCard, ChangingTheOutputTabOfA4CCardSendsNothing)
{
    SetLanguage(kLanguageEnglish);
    FakeDevice device;
    // The device list is shared beyond this test, so it is emptied before use and again at the
    // end.
    GetDevMange()->Clear();
    std::unique_ptr<TfmQamCardPanel> panel(static_cast<TfmQamCardPanel *>(CreateTfmD4C(nullptr)));
    panel->InitUI();
    panel->SetDevice(device.ip(), device.port());
    GetDevMange()->Add(device.ip(), panel->GetDeviceType());
    TQamCardPage *card = panel->cardPage(1);
    // Proves the page's type, which the static_cast below relies on.
    ASSERT_NE(dynamic_cast<TfmQamMul *>(card->muxPage()), nullptr);
    device.clearRequests();
    // Tab indexes start at 0 and outputs at 1, so index 3 is CH04.
    card->TabSet1->setCurrentIndex(3);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(static_cast<TfmQamMul *>(card->muxPage())->gbChOut->title(), QStringLiteral("CH04"));
    GetDevMange()->Clear();
}

} // namespace
