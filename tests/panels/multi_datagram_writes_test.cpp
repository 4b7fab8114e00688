// The writes of several datagrams, one table over the panels: with every datagram echoed the whole
// write goes; when the unit answers one of them with another command, nothing after it is sent, what
// the panel keeps as the unit's holds only what went, and one report row says what went and what did
// not.

#include "editors/frames/four_output_qam_frame.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/d0e/d0e_ts_over_ip_panel.h"
#include "panels/d11/d11_e1_adapter_panel.h"
#include "panels/d15/d15_ip_encoder_panel.h"
#include "panels/d4a/d4a_card_page.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/d4e/d4e_transmux_panel.h"
#include "panels/d57/new4in1_encoder_panel.h"
#include "panels/d59/d59_ip_decoder_panel.h"
#include "panels/d5b/d5b_qam_modulator_panel.h"
#include "panels/d61/d61_hd_encoder_panel.h"
#include "panels/d65/d65_asi_distributor_panel.h"
#include "panels/d66/d66_encoder_panel.h"
#include "panels/d68/d68_dtmb_modulator_panel.h"
#include "panels/d69/d69_ip_gateway_mux_panel.h"
#include "panels/d71/d71_spts_h264_encoder_panel.h"
#include "panels/d72/d72_ip_gateway_tx_panel.h"
#include "panels/d73/d73_spts_encoder_panel.h"
#include "panels/d76/d76_dvb_s2_modulator_panel.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_pass_pages.h"
#include "panels/d78/d78_test_device.h"
#include "panels/d87/d87_encoder_panel.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "panels/d92/d92_transcoder_panel.h"
#include "panels/d93/d93_tuner_mux_panel.h"
#include "panels/da2/da2_tuner_gateway_panel.h"
#include "panels/ipgw/ip_gateway_pages.h"
#include "panels/ipgw/ip_gateway_test_util.h"
#include "panels/panel_fixture.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <functional>
#include <string>
#include <vector>

namespace orvik::test {

// The units as their panels' suites script them.
void ScriptD61Unit(FakeDevice &unit);
// These must be declared here, in orvik::test and ahead of the unnamed namespace. Declared inside
// it they would be new functions with internal linkage, and the calls in the tables would no
// longer reach the definitions of the panels' suites.
void ScriptD71Unit(FakeDevice &unit);
void ScriptD77Unit(FakeDevice &unit);

namespace {

// One row of the tables below, filled by position: a new field goes at the end with a default, or
// the existing rows shift. A row that needs a late field passes {} for the hooks it skips, and the
// test body checks for an empty hook before it calls one.
struct MultiWriteCase
{
    // Also becomes the last part of the gtest name, so it may hold letters, digits and underscores
    // only and must be unique within its table.
    const char *name;
    TfmDev *(*make)(QWidget *);
    // Requests that start with one of the write heads are echoed without this padding. With 0 a
    // read gets a bare echo unless the case's script answers it.
    int readPayload;        // zero bytes after the echo of every request the unit answers
    const char *getButton;  // what reads the unit (null: the write carries only what the operator typed)
    const char *setButton;  // the write of several datagrams
    // Each head must be long enough to tell its datagram from the others of the case. Sent
    // datagrams are reported as indexes into this list, so a head listed twice would be reported
    // under its later index both times and the comparison would fail.
    std::vector<QByteArray> writes; // the heads of its datagrams, in order
    // Zero-based, and less than the number of writes. With 3, the datagrams 0, 1 and 2 are taken,
    // datagram 3 leaves but is refused, and the rest must stay unsent.
    int failAt;             // the datagram the unit answers with another command
    // What the operator types after the read, and what the panel keeps of it afterwards: `went`
    // tells whether the datagram carrying it went.
    std::function<void(TfmDev *panel)> type = {};
    // Called twice by the test: with failAt after the stopped write and with the full count after
    // the whole one. The datagram at index i was taken when wentCount > i, which is why the checks
    // compare with the index of the datagram that carries the value.
    std::function<void(TfmDev *panel, int wentCount)> checkKept = {};
    std::function<void(FakeDevice &unit)> script = {}; // answers of the unit's own, over the echoes
    // The unit's replies to this write are not compared with the request: it fails the datagram by
    // staying silent rather than by answering another command.
    bool silentFail = false;
    // The message boxes a Set shows before its first datagram (a confirmation, answered Yes).
    int confirmations = 0;
    // The write's button where it has no name of its own (then `setButton` only names the case's
    // button in messages).
    QAbstractButton *(*setControl)(TfmDev *panel) = nullptr;
};



// Returns what the binding with this layout name holds as the unit's, not what the controls show.
// The search covers nested pages too and stops at the first match. An unknown name is recorded as
// a failure and yields an empty array.
QByteArray Kept(const TfmDev *panel, const char *layout)
{
    // Both names are wrapped in QByteArrayView so that their text is compared; comparing the bare
    // char pointers would compare addresses.
    for (const TBlockBinding *binding : panel->findChildren<TBlockBinding *>())
        if (QByteArrayView(binding->layout().name) == QByteArrayView(layout))
            return binding->kept();
    ADD_FAILURE() << "no block " << layout;
    return {};
}

// The name must be the object name of a child of type Control. The check is an EXPECT because
// ASSERT cannot be used in a function that returns a value; the callers use the result without
// testing it.
template <class Control>
Control *Find(const TfmDev *panel, const char *name)
{
    auto *control = panel->findChild<Control *>(QLatin1String(name));
    EXPECT_TRUE(control) << name;
    return control;
}

// Heads for the twelve rows of an IP gateway table. The row number in the datagram starts at 1
// while the list index starts at 0, so failAt 3 in a list of these alone means row 4.
std::vector<QByteArray> IpgwRows(char type, int command)
{
    std::vector<QByteArray> rows;
    for (int n = 1; n <= 12; ++n)
        rows.push_back(PanelBytes({'G', type, command, n}));
    return rows;
}

// The typed values differ from what the read delivers, mostly zeros. Otherwise a kept value could
// not show whether it came from the read or from the write. Where a case checks several values,
// they usually sit on both sides of the failing datagram.
const MultiWriteCase kMultiWriteCases[] = {
    {"ip_gateway_rows", &CreateTfmD69, 104, "btnGetIps", "btnSetIps", IpgwRows(0x69, 0x02), 3,
     [](TfmDev *panel) {
         // The first and the last row are typed because they lie on either side of the failure at
         // index 3: row 1 is taken in the stopped write, row 12 is not even sent.
         auto *page = static_cast<TfmD69 *>(panel)->ipSettings;
         page->rows[0].edtPort->setText(QStringLiteral("5001"));
         page->rows[11].edtPort->setText(QStringLiteral("5012"));
     },
     [](TfmDev *panel, int went) {
         const auto entries = static_cast<TfmD69 *>(panel)->ipSettings->entries();
         // The ASSERT keeps the indexing below in range. It leaves only this lambda, so the test
         // body goes on afterwards.
         ASSERT_EQ(entries.size(), 13u);
         EXPECT_EQ(entries[0].port, 5001);
         // Went is 3 and then 12 here. After the stopped write row 12 must still hold the 0 of the
         // read although 5012 stands in its edit.
         EXPECT_EQ(entries[11].port, went == 12 ? 5012 : 0);
     }},
    {"d65_service_ip_then_outputs", &CreateTfmD64Allocator, 20, "btnGet", "btnSet",
     {PanelBytes({'G', 0x65, 0x63}), PanelBytes({'G', 0x65, 0x04})}, 0,
     [](TfmDev *panel) { Find<TIPEdit>(panel, "ipService")->SetIP(0x0A090909); },
     [](TfmDev *panel, int went) {
         // The address is the first datagram and also the one that fails, so after the stopped
         // write the block still holds the zeros of the read. Once it went, 0x0A090909 is kept
         // with its high byte first.
         EXPECT_EQ(Hex(Kept(panel, "D65 service IP").left(4)),
                   Hex(went > 0 ? QByteArray::fromHex("0a090909") : QByteArray(4, '\0')));
     }},
    {"d0e_four_blocks", &CreateTfmTsOverIp, 255, "btnGet", "btnSet",
     {QByteArray("GI\x04", 3), QByteArray("GI\x14", 3), QByteArray("GI\x16", 3), QByteArray("GI\x1A", 3)}, 2,
     [](TfmDev *panel) {
         // The two ports have different high and low bytes, which makes the byte order visible:
         // 258 is 0x0102 and 772 is 0x0304.
         Find<QLineEdit>(panel, "edtPort")->setText(QStringLiteral("258"));
         Find<QLineEdit>(panel, "edtInpu_port")->setText(QStringLiteral("772"));
     },
     [](TfmDev *panel, int went) {
         // The stream port is kept low byte first (0x0102 as 02 01), the input port below high
         // byte first (0x0304 as 03 04). The first check has no condition because its block is
         // among the two datagrams taken even in the stopped write.
         EXPECT_EQ(Hex(Kept(panel, "TS-over-IP stream settings").mid(4, 2)), Hex(QByteArray::fromHex("0201")));
         EXPECT_EQ(Hex(Kept(panel, "TS-over-IP input address").mid(4, 2)),
                   Hex(went == 4 ? QByteArray::fromHex("0304") : QByteArray(2, '\0')));
     }},
    {"d93_tuner_records_service_ip", &CreateTfmD93, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x93, 0x02}), PanelBytes({'G', 0x93, 0x0B, 1}), PanelBytes({'G', 0x93, 0x0B, 2}),
      PanelBytes({'G', 0x93, 0x63})},
     2,
     [](TfmDev *panel) {
         // The two records travel in separate datagrams, index 1 and index 2, and the failure is
         // at index 2. Record A is therefore taken in both runs and record B only in the second.
         Find<QLineEdit>(panel, "edtStreamId_A")->setText(QStringLiteral("1A"));
         Find<QLineEdit>(panel, "edtStreamId_B")->setText(QStringLiteral("2B"));
     },
     [](TfmDev *panel, int went) {
         EXPECT_NE(Hex(Kept(panel, "D93 remote parameters A").mid(8, 2)), Hex(QByteArray(2, '\0')));
         // Comparing two truth values lets one line serve both runs: with went 2 the bytes must
         // still be zero, with went 4 they must not be.
         EXPECT_EQ(Kept(panel, "D93 remote parameters B").mid(8, 2) == QByteArray(2, '\0'), went < 3);
     },
     [](FakeDevice &unit) {
         // Each read answered with its own length: the tuner block, the two output records, the
         // service-IP record.
         unit.echoWith(PanelBytes({'G', 0x93, 0x01}), QByteArray(142, '\0'));
         unit.echoWith(PanelBytes({'G', 0x93, 0x0A}), QByteArray(20, '\0'));
         unit.echoWith(PanelBytes({'G', 0x93, 0x62}), QByteArray(20, '\0'));
     },
     true},
    {"da2_blocks_and_packet_modes", &CreateTfmDA2, 676, "btnGet", "btnSet",
     {PanelBytes({'G', 0xA2, 0x04}), PanelBytes({'G', 0xA2, 0x07}), PanelBytes({'G', 0xA2, 0x06}),
      PanelBytes({'G', 0xA2, 0x0A})},
     2, {}, {}, {}, true},
    {"d72_service_outputs_flags", &CreateTfmD72, 0, "btnGet", "btnSet",
     [] {
         // The list has 1 + 12 + 1 = 14 heads. The service address takes index 0, so index n is
         // row n here, and failAt 5 refuses row 5 after the address and rows 1 to 4 were taken.
         std::vector<QByteArray> writes{PanelBytes({'G', 0x72, 0x0B})};
         for (const QByteArray &row : IpgwRows(0x72, 0x02))
             writes.push_back(row);
         writes.push_back(PanelBytes({'G', 0x72, 0x0D}));
         return writes;
     }(),
     5, {}, {},
     [](FakeDevice &unit) {
         unit.reply(PanelBytes({'G', 0x72, 0x0A}), PanelBytes({'G', 0x72, 0x0A, 5, 0, 168, 192, 0, 255, 255, 255}));
         // The first n after the command is the echoed row number, the second belongs to the
         // record, so the twelve rows are read with different contents.
         for (int n = 1; n <= 12; ++n)
             unit.reply(PanelBytes({'G', 0x72, 0x01, n}), PanelBytes({'G', 0x72, 0x01, n, n, 1, 1, 239, 0x88, 0x13}));
         unit.reply(PanelBytes({'G', 0x72, 0x0C}), PanelBytes({'G', 0x72, 0x0C, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0}));
     }},
    {"d11_both_directions", &CreateTfmE1Adapter, 4, "btnGet", "btnSet",
     {PanelBytes({'G', 0x50, 0x00}), PanelBytes({'G', 0x50, 0x01})}, 0,
     [](TfmDev *panel) {
         Find<QCheckBox>(panel, "cbAsiToE1Ch1")->setChecked(true);
         Find<QCheckBox>(panel, "cbE1ToAsiCh1")->setChecked(true);
     },
     [](TfmDev *panel, int went) {
         // The failure is at index 0, so went is 0 and then 2: after the stopped write neither
         // direction may be kept, although both boxes were ticked.
         EXPECT_EQ(Kept(panel, "E1 adapter ASI to E1 channels").at(0), went > 0 ? 1 : 0);
         EXPECT_EQ(Kept(panel, "E1 adapter E1 to ASI channels").at(0), went > 1 ? 1 : 0);
     }},
    {"d73_side_values_then_block", &CreateTfmD73, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x73, 0x0B}), PanelBytes({'G', 0x73, 0x05}), PanelBytes({'G', 0x73, 0x07}),
      PanelBytes({'G', 0x73, 0x09}), PanelBytes({'G', 0x73, 0x02})},
     2,
     [](TfmDev *panel) {
         // The script answers these two reads with 2 and 1, so choosing 4 and clearing the box
         // changes both values.
         SelectByObject(Find<QComboBox>(panel, "cbAsiNumber"), 4);
         Find<QCheckBox>(panel, "chkFilterNullPkt")->setChecked(false);
     },
     [](TfmDev *panel, int went) {
         const auto *d73 = static_cast<TfmD73 *>(panel);
         // The ASI number goes with index 1 and the filter with index 2, the datagram that fails.
         // The stopped write has to leave 4 and 1: the first value new, the second still as read.
         // The whole write leaves 4 and 0.
         EXPECT_EQ(d73->keptAsi(), went > 1 ? 4 : 2);
         EXPECT_EQ(d73->keptFilter(), went > 2 ? 0 : 1);
     },
     [](FakeDevice &unit) {
         unit.echoWith(PanelBytes({'G', 0x73, 0x01}), QByteArray(448, '\0'));
         unit.echoWith(PanelBytes({'G', 0x73, 0x0A}), QByteArray(72, '\0'));
         unit.echoWith(PanelBytes({'G', 0x73, 0x04}), QByteArray(1, char(2)));
         unit.echoWith(PanelBytes({'G', 0x73, 0x06}), QByteArray(1, char(1)));
         unit.echoWith(PanelBytes({'G', 0x73, 0x08}), QByteArray(4, '\0'));
     }},
    {"d66_profiles_service_ip_ttl_block", &CreateTfmD66Encoder, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x66, 0x61}), PanelBytes({'G', 0x66, 0x63}), PanelBytes({'G', 0x66, 0x09}),
      PanelBytes({'G', 0x66, 0x02})},
     2,
     [](TfmDev *panel) {
         Find<TIPEdit>(panel, "ipService")->SetIP(0x0A090909);
         static_cast<TfmD66Encoder *>(panel)->CsedtTTL->setValue(77);
     },
     [](TfmDev *panel, int went) {
         const auto *d66 = static_cast<TfmD66Encoder *>(panel);
         // Index 1 carries the service address and index 2 the TTL, which is refused. With went 2
         // the address is already the typed one while the TTL is still the 5 that was read; with
         // went 4 the TTL is 77.
         EXPECT_EQ(Hex(d66->serviceIpBlock().left(4)), Hex(went > 1 ? QByteArray::fromHex("0a090909") : QByteArray(4, '\0')));
         EXPECT_EQ(d66->ttl(), went > 2 ? 77 : 5);
     },
     [](FakeDevice &unit) {
         unit.echoWith(PanelBytes({'G', 0x66, 0x08}), QByteArray(1, char(5)));
         unit.echoWith(PanelBytes({'G', 0x66, 0x01}), QByteArray(452, '\0'));
         unit.echoWith(PanelBytes({'G', 0x66, 0x60}), QByteArray(32, '\0'));
         unit.echoWith(PanelBytes({'G', 0x66, 0x62}), QByteArray(20, '\0'));
     }},
    {"d15_block_gain_delay_service", &CreateTfmIp_Encoder, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x56, 0x04}), PanelBytes({'G', 0x56, 0x06}), PanelBytes({'G', 0x56, 0xA6}),
      PanelBytes({'G', 0x56, 0x76})},
     1, [](TfmDev *panel) { static_cast<TfmIp_Encoder *>(panel)->scbAudio_gain->SetPosition(5); },
     [](TfmDev *panel, int went) { EXPECT_EQ(static_cast<TfmIp_Encoder *>(panel)->keptGain(), went > 1 ? 5 : -7); },
     [](FakeDevice &unit) {
         // The last four bytes are the gain as a signed number, low byte first: 0xFFFFFFF9 is -7,
         // the value the check expects as long as the gain datagram at index 1 was not taken.
         // QByteArray::fromHex skips the spaces, which only group the digits.
         unit.reply(PanelBytes({'G', 0x56, 0x05, 0x01, 0x00}), QByteArray::fromHex("4756050100 01000400 f9ffffff"));
         unit.echoWith(PanelBytes({'G', 0x56, 0x03}), QByteArray(210, '\0'));
         unit.echoWith(PanelBytes({'G', 0x56, 0xA5}), QByteArray(16, '\0'));
         unit.echoWith(PanelBytes({'G', 0x56, 0x75}), QByteArray(18, '\0'));
     }},
    {"d88_programs_mode_block", &CreateTfmD88, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x88, 0x17}), PanelBytes({'G', 0x88, 0x31}), PanelBytes({'G', 0x88, 0x04})}, 1,
     [](TfmDev *panel) {
         SelectByObject(Find<QComboBox>(panel, "cbsrrc"), 2);
         Find<QLineEdit>(panel, "edtfrequency")->setText(QStringLiteral("123"));
     },
     [](TfmDev *panel, int went) {
         // A write that went whole is read back (the unit's zeros); a stopped one keeps what went.
         if (went == 3)
             return;
         // Only the stopped write gets here, with went 1. The mode (index 1) was refused and the
         // parameter block (index 2) never left, so both still hold the zeros of the read although
         // 2 and 123 were typed.
         const auto *d88 = static_cast<TfmD88 *>(panel);
         EXPECT_EQ(d88->modeByte(), went > 1 ? 2 : 0);
         EXPECT_EQ(Hex(Kept(panel, "D88 four-input QAM parameters").left(4)), Hex(QByteArray(4, '\0')));
     },
     [](FakeDevice &unit) {
         unit.echoWith(PanelBytes({'G', 0x88, 0x03}), QByteArray(224, '\0'));
         unit.reply(PanelBytes({'G', 0x88, 0x30}), PanelBytes({'G', 0x88, 0x30, 0}));
         unit.echoWith(PanelBytes({'G', 0x88, 0x16}), QByteArray(8, '\0'));
         unit.echoWith(PanelBytes({'G', 0x88, 0x18}), QByteArray(1, '\0'));
         unit.reply(PanelBytes({'G', 0x0F}), PanelBytes({'G', 0x0F}) + QByteArray(36, '\0'));
         unit.reply(PanelBytes({'G', 0xB3}), PanelBytes({'G', 0xB3}) + QByteArray::fromHex("0000 00000400 01 00 04")
                                                 + QByteArray(16, '\0'));
     }},
};

// Plays one table row against a scripted unit. Each test gets its own device, recorders and panel,
// so kept values and scripted answers do not carry over from one case to the next.
class MultiDatagramWrite : public ::testing::TestWithParam<MultiWriteCase>
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        IpgwQuickTables();
        const MultiWriteCase &c = GetParam();
        panel.reset(MakePanelOnSheet(c.make, &sheet));
        // The panel is given a pointer to the recorder, which therefore has to outlive it. This
        // and the address are set before the first button is pressed.
        panel->SetMainInterface(&reports);
        panel->SetDevice(device.ip(), device.port());
        sheet.show();
        // Every request is echoed: a read with zeros after it for its block, a write as it came.
        const int payload = c.readPayload;
        const std::vector<QByteArray> writes = c.writes;
        // The empty prefix matches every request. The payload and the heads are captured by value
        // because the device calls this function long after SetUp has returned and its locals are
        // gone.
        device.onPrefix(QByteArray(), [payload, writes](const QByteArray &request) {
            // Writes are looked for first and returned unchanged. With the read's padding behind
            // it, the answer would no longer equal the datagram sent.
            for (const QByteArray &head : writes)
                if (request.startsWith(head))
                    return std::vector<FakeDatagram>{{request}};
            return std::vector<FakeDatagram>{{request + QByteArray(payload, '\0')}};
        });
        // The script comes after the general echo and replaces it for the requests it names; the
        // others keep the echo.
        if (c.script)
            c.script(device);
        // A Set that asks for confirmation goes on without an operator. The test still compares
        // the number of boxes, so an unexpected one does not pass unnoticed.
        boxes.setAnswer(QMessageBox::Yes);
    }

    // A button by its name, or by "page/button" where several pages hold buttons of one name.
    void pressSet()
    {
        // A case with setControl must not reach press(): its setButton is only a label, such as
        // "NIT Set", and no object name to search for.
        const MultiWriteCase &c = GetParam();
        if (c.setControl)
            QTest::mouseClick(c.setControl(panel.get()), Qt::LeftButton);
        else
            press(c.setButton);
    }

    // "fmD78IsdbPass/btnSetTransparentTransmitTable" is looked up as the page first and then as
    // the button below it; a plain name is searched in the whole panel. findChild returns one
    // match, so a button name shared by several pages needs the page part. The ASSERTs end only
    // this function, not the test that called it.
    void press(const char *name)
    {
        const QStringList path = QString::fromLatin1(name).split(QLatin1Char('/'));
        const QObject *under = panel.get();
        if (path.size() > 1)
            under = panel->findChild<QWidget *>(path.front());
        ASSERT_TRUE(under) << name;
        auto *button = under->findChild<QAbstractButton *>(path.back());
        ASSERT_TRUE(button) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // The write datagrams sent, by the index of their head in the case.
    std::vector<int> writesSent() const
    {
        std::vector<int> sent;
        // Covers what the unit received since the last clearRequests. Requests that match no head,
        // such as the reads after a whole write, are left out and cannot disturb the comparison.
        for (const QByteArray &request : device.requests()) {
            const auto &heads = GetParam().writes;
            // Runs from the last head to the first, so where two heads fit the later one counts.
            // The index is unsigned: testing it before the decrement visits size - 1 down to 0 and
            // ends without wrapping, also for an empty list.
            for (std::size_t i = heads.size(); i-- > 0;)
                if (request.startsWith(heads[i])) {
                    sent.push_back(int(i));
                    // One request counts as one datagram, even if an earlier head fits as well.
                    break;
                }
        }
        return sent;
    }

    FakeDevice device;
    ReportRecorder reports;
    MessageBoxRecorder boxes;
    QWidget sheet;
    // Declared last so that it is destroyed first. A Qt parent deletes its children, so a sheet
    // destroyed before the panel standing on it would delete the panel, and this pointer would
    // delete it again. The recorder and the device the panel works with also outlive it this way.
    std::unique_ptr<TfmDev> panel;
};

// The indexes 0 to count - 1, as writesSent() must return them: Upto(3) is {0, 1, 2}. Equality
// with it proves the order as well as the number, with nothing skipped or repeated.
std::vector<int> Upto(int count)
{
    std::vector<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes.push_back(i);
    return indexes;
}

// Presses Set twice on the same panel, first with one datagram failing and then with every one
// taken. Nothing is typed again in between, so the second run also shows that the stopped write
// left the operator's values in the controls.
TEST_P(MultiDatagramWrite, StopsAtTheFirstDatagramNotEchoedAndKeepsOnlyWhatWent)
{
    const MultiWriteCase &c = GetParam();
    const int count = int(c.writes.size());
    if (c.getButton)
        press(c.getButton);
    // Typing has to follow the read, which fills the controls with the unit's values and would
    // overwrite what was typed before.
    if (c.type)
        c.type(panel.get());

    // The unit answers one datagram with another command (or, where replies are not compared, stays
    // silent): nothing after it goes.
    if (c.silentFail)
        device.onPrefix(c.writes[std::size_t(c.failAt)], [](const QByteArray &) { return std::vector<FakeDatagram>{}; },
                        true);
    else
        device.replyOnce(c.writes[std::size_t(c.failAt)], QByteArray("G\x00\x00\x00", 4));
    // The requests and report rows of the read are dropped here, so that what is checked below
    // belongs to the Set alone.
    device.clearRequests();
    reports.rows.clear();
    pressSet();
    // The recorder has counted since the fixture was built, so this also requires that the read
    // showed no box.
    EXPECT_EQ(boxes.count(), c.confirmations) << boxes.lastText().toStdString();
    // The refused datagram left as well, hence the + 1. The check of the kept values gets failAt
    // without it, because that datagram was not taken: with failAt 2, three were sent and two
    // count.
    EXPECT_EQ(writesSent(), Upto(c.failAt + 1));
    if (c.checkKept)
        c.checkKept(panel.get(), c.failAt);
    // An ASSERT, because front() below needs a row to exist.
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    const QString row = reports.rows.front();
    EXPECT_TRUE(row.contains(c.silentFail ? QStringLiteral("no reply") : QStringLiteral("not echoed"))) << row.toStdString();
    // Each of these two lines checks both ways: the phrase must be there when the condition holds
    // and must be missing otherwise. "nothing written" fits only a failure at the first datagram,
    // and "not sent: " would be wrong for a failure at the last one, which leaves nothing over.
    EXPECT_EQ(row.contains(QStringLiteral("nothing written")), c.failAt == 0) << row.toStdString();
    EXPECT_EQ(row.contains(QStringLiteral("not sent: ")), c.failAt + 1 < count) << row.toStdString();

    // Every datagram echoed: the whole write goes, nothing is told.
    device.clearRequests();
    // The row of the stopped write must go, or the final check for silence would find it.
    reports.rows.clear();
    pressSet();
    // The last datagrams of some writes are not answered and count once they left: wait until they
    // reached the unit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return int(writesSent().size()) >= count; }, kConditionWaitMs));
    // The wait ends as soon as enough datagrams arrived, also when there are too many. This
    // comparison then checks their order and that there is none in excess.
    EXPECT_EQ(writesSent(), Upto(count));
    if (c.checkKept)
        c.checkKept(panel.get(), count);
    EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QLatin1Char('\n')).toStdString();
}

// The three tables run the same test body under different prefixes, which must stay unique within
// the suite. The name function puts the case name into the test name; without it gtest would
// number the cases, and the numbers would shift with each row inserted.
INSTANTIATE_TEST_SUITE_P(Panels, MultiDatagramWrite, ::testing::ValuesIn(kMultiWriteCases),
                         [](const ::testing::TestParamInfo<MultiWriteCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- The IP decoder, the 4-in-1 encoder and the tuner gateway's packet modes --------------------

// A channel record of the 4-in-1 encoder whose every list holds its value (zeros would leave the
// lists without a choice, and the Set would refuse).
QByteArray D57Record()
{
    QByteArray record(100, '\0');
    // Writes a 32-bit value low byte first: 44100 is 0xAC44 and becomes 44 AC 00 00 at offsets 24
    // to 27.
    const auto put = [&record](int at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            record[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    put(0, 4000);  // bit rate
    put(20, 192);  // audio bit rate
    put(24, 44100); // sampling
    put(40, 3);    // Layer1
    return record;
}

// The commands form the inner loop, so both tables of a channel go before the next channel starts.
// That gives ten heads, and failAt 3 is command 0x65 of channel 2: channel 1 went whole, channel 2
// only with its 0x12.
std::vector<QByteArray> D57PassWrites()
{
    std::vector<QByteArray> writes;
    for (int ch = 1; ch <= 5; ++ch)
        for (int command : {0x12, 0x65})
            writes.push_back(PanelBytes({'G', 0x57, command, ch}));
    return writes;
}

const MultiWriteCase kMoreMultiWriteCases[] = {
    {"d59_ip_rows_then_service_address", &CreateTfmIpDecoder, 104, "btnGet", "btnSet",
     [] {
         // Twelve rows and then the service address, thirteen in all; failAt 4 refuses row 5.
         std::vector<QByteArray> writes = IpgwRows(0x59, 0x02);
         writes.push_back(PanelBytes({'G', 0x59, 0x0B}));
         return writes;
     }(),
     4,
     [](TfmDev *panel) {
         // The service address has a read button of its own, which getButton cannot name as well.
         // It is pressed here because this hook runs before the failing answer is set up and the
         // requests are cleared.
         auto *service = panel->findChild<QAbstractButton *>(QStringLiteral("btnUnicastSettingGet"));
         ASSERT_TRUE(service);
         QTest::mouseClick(service, Qt::LeftButton);
         auto *page = static_cast<TfmIpDecoder *>(panel)->ipSettings;
         page->rows[0].edtPort->setText(QStringLiteral("5001"));
         page->rows[11].edtPort->setText(QStringLiteral("5012"));
     },
     [](TfmDev *panel, int went) {
         const auto entries = static_cast<TfmIpDecoder *>(panel)->ipSettings->entries();
         ASSERT_EQ(entries.size(), 12u);
         EXPECT_EQ(entries[0].port, 5001);
         // A whole write has went 13 here, one more than the rows, so the comparison is >= 12; in
         // the stopped one it is 4.
         EXPECT_EQ(entries[11].port, went >= 12 ? 5012 : 0);
     }},
    // The aspects and the service IP, which the unit does not answer, go on once they left; the block
    // must be echoed, and the remapping flag does not follow a block the unit did not take.
    {"d57_aspects_service_block_remapping", &CreateTfmNew4In1Encoder, 20, "btnGet", "btnSet",
     {PanelBytes({'G', 0x57, 0x72}), PanelBytes({'G', 0x57, 0x63}), PanelBytes({'G', 0x57, 0x04}),
      PanelBytes({'G', 0x57, 0x74})},
     2, [](TfmDev *panel) { Find<QLineEdit>(panel, "edtPort")->setText(QStringLiteral("4660")); },
     [](TfmDev *panel, int went) {
         // 4660 is 0x1234, kept low byte first as 34 12. The block is the datagram at index 2 and
         // the one refused, so the port must still be zero after the stopped write.
         EXPECT_EQ(Hex(Kept(panel, "D57 parameter block").mid(404, 2)),
                   Hex(went > 2 ? QByteArray::fromHex("3412") : QByteArray(2, '\0')));
     },
     [](FakeDevice &unit) {
         // Four channel records of 100 bytes and a tail of 20 give 420 bytes. The port checked at
         // offset 404 therefore lies in the tail, behind the records, where the read delivers
         // zeros.
         QByteArray block;
         for (int k = 0; k < 4; ++k)
             block += D57Record();
         unit.echoWith(PanelBytes({'G', 0x57, 0x03}), block + QByteArray(20, '\0'));
     }},
    {"d57_pass_tables_twice_each", &CreateTfmNew4In1Encoder, 1, "btnGetTransparentTransmitTable",
     "btnSetTransparentTransmitTable", D57PassWrites(), 3},
    {"da2_packet_modes_answered", &CreateTfmDA2, 676, "btnGet", "btnSet",
     {PanelBytes({'G', 0xA2, 0x04}), PanelBytes({'G', 0xA2, 0x07}), PanelBytes({'G', 0xA2, 0x06}),
      PanelBytes({'G', 0xA2, 0x0A})},
     1, {}, {}, {}, true},
    {"d92_parameters_then_transcoder", &CreateTfmD92, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x92, 0x12}), PanelBytes({'G', 0x92, 0x19})}, 0, {}, {},
     [](FakeDevice &unit) {
         // With neither a typing hook nor a check of the kept values, this case tests only which
         // datagrams leave and what the report says.
         unit.echoWith(PanelBytes({'G', 0x92, 0x11}), QByteArray(96, '\0'));
         unit.echoWith(PanelBytes({'G', 0x92, 0x18}), QByteArray(63, '\0'));
         unit.replyMany(PanelBytes({'G', 0x92, 0x13}), {PanelBytes({'G', 0x92, 0x13, 1, 1, 1}) + QByteArray(38, '\0')});
     }},
    // The network settings, which the unit does not answer, count once they left.
    {"d68_parameters_then_network", &CreateTfmD68, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x68, 0x04}), PanelBytes({'G', 0x68, 0x21})}, 0, {}, {},
     [](FakeDevice &unit) {
         // The failure is put on the parameters, index 0, because their answer is compared. The
         // network datagram counts once it left, so another answer to it could not stop the write.
         unit.echoWith(PanelBytes({'G', 0x68, 0x03}), QByteArray(48, '\0'));
         unit.echoWith(PanelBytes({'G', 0x68, 0x20}), QByteArray(20, '\0'));
         unit.reply(PanelBytes({'G', 0x0F}), PanelBytes({'G', 0x0F}) + QByteArray(36, '\0'));
         unit.reply(PanelBytes({'G', 0xB3}), PanelBytes({'G', 0xB3}) + QByteArray(16, '\0'));
     }},
    // The side blocks around the parameters; those the unit does not answer count once they left.
    {"d78_side_blocks_parameters", &CreateTfmD78, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x78, 0x54}), PanelBytes({'G', 0x78, 0x91}), PanelBytes({'G', 0x78, 0x56}),
      PanelBytes({'G', 0x78, 0x5D}), PanelBytes({'G', 0x78, 0x4D}), PanelBytes({'G', 0x78, 0x12}),
      PanelBytes({'G', 0x78, 0xA1}), PanelBytes({'G', 0x78, 0xA3})},
     5, {}, {}, [](FakeDevice &unit) { D78PanelFixture::scriptUnit(unit); }},
};

INSTANTIATE_TEST_SUITE_P(PanelsMore, MultiDatagramWrite, ::testing::ValuesIn(kMoreMultiWriteCases),
                         [](const ::testing::TestParamInfo<MultiWriteCase> &info) {
                             return std::string(info.param.name);
                         });

// ---- Writers their own suites covered alone --------------------------------------------------------

QByteArray D4AOutBlock()
{
    QByteArray block(224, '\0');
    // High byte first: 0x0190 is 400, the frequency in hundredths of a MHz.
    block[2] = 0x01;
    block[3] = char(0x90); // 4.00 MHz
    return block;
}

// The table is the outer loop although the output comes first in the datagram, so a head's index
// is 2 * table + out. The failAt 4 of its case is output 0 of table 2, which needs at least three
// tables.
std::vector<QByteArray> D89SpeedWrites()
{
    std::vector<QByteArray> writes;
    for (int table = 0; table < TfmD89::kTables; ++table)
        for (int out = 0; out < 2; ++out)
            writes.push_back(PanelBytes({'G', 0x89, 0x23, out, table}));
    return writes;
}

const MultiWriteCase kLeftMultiWriteCases[] = {
    // The roll-off, then the output block; the block is kept (and shown) as read until it went.
    {"d4a_out_roll_off_then_block", &CreateTfmD4A, 0, "btnOut4QamGet", "btnOut4QamSet",
     {PanelBytes({'G', 0x4A, 0x81}), PanelBytes({'G', 0x4A, 0x54})}, 0,
     [](TfmDev *panel) {
         // 5.00 typed against the 4.00 read. The check expects 01 90 after both runs: the stopped
         // write ends at the roll-off before the block is sent, and the whole one is followed by a
         // read that brings the unit's block back.
         static_cast<TfmD4A *>(panel)->fmD4AParam1->fmOut4Qam1->edtfrequency->setText(QStringLiteral("5.00"));
     },
     [](TfmDev *panel, int) {
         // A write that went whole is read back: the unit's block again.
         EXPECT_EQ(Hex(static_cast<TfmD4A *>(panel)->fmD4AParam1->out4QamKept().mid(2, 2)), Hex(QByteArray::fromHex("0190")));
     },
     [](FakeDevice &unit) {
         unit.reply(PanelBytes({'G', 0x4A, 0x53}), PanelBytes({'G', 0x4A, 0x53}) + D4AOutBlock());
         unit.reply(PanelBytes({'G', 0x4A, 0x80}), PanelBytes({'G', 0x4A, 0x80, 1}));
     }},
    {"d71_sides_parameters_gains", &CreateTfmD71, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x71, 0x61}), PanelBytes({'G', 0x71, 0x63}), PanelBytes({'G', 0x71, 0x71}),
      PanelBytes({'G', 0x71, 0x73}), PanelBytes({'G', 0x71, 0x75}), PanelBytes({'G', 0x71, 0x02}),
      PanelBytes({'G', 0x71, 0x09, 1}), PanelBytes({'G', 0x71, 0x09, 2}), PanelBytes({'G', 0x71, 0x09, 3}),
      PanelBytes({'G', 0x71, 0x09, 4})},
     5, [](TfmDev *panel) { Find<QLineEdit>(panel, "edtprogram_name")->setText(QStringLiteral("Typed")); },
     [](TfmDev *panel, int went) {
         // Five side blocks come first, so the parameters are index 5, the datagram refused. With
         // went 5 the typed name must not be in the kept block; with went 10 it must be, and the
         // four gains have followed.
         EXPECT_EQ(Kept(panel, "SPTS encoder parameters").contains("Typed"), went > 5);
     },
     ScriptD71Unit},
    {"d61_parameters_ttl_filter_gain", &CreateTfmHigh_definition_encoder, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x61, 0x02}), PanelBytes({'G', 0x61, 0x09}), PanelBytes({'G', 0x61, 0x06}),
      PanelBytes({'G', 0x61, 0x04})},
     2,
     [](TfmDev *panel) { static_cast<TfmHigh_definition_encoder *>(panel)->scbAudio_gain->SetPosition(3); },
     [](TfmDev *panel, int went) {
         // The gain is the last datagram, index 3, and the failure is one before it. The stopped
         // write never sends the 3 that was set, so the kept gain stays at -5.
         EXPECT_EQ(static_cast<TfmHigh_definition_encoder *>(panel)->keptGain(), went > 3 ? 3 : -5);
     },
     ScriptD61Unit, false, 1},
    {"d77_parameters_ttl_gain_filter_outputs", &CreateTfmD77, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x77, 0x02}), PanelBytes({'G', 0x77, 0x09}), PanelBytes({'G', 0x77, 0x04}),
      PanelBytes({'G', 0x77, 0x06}), PanelBytes({'G', 0x77, 0x0B, 1}), PanelBytes({'G', 0x77, 0x0B, 2})},
     1,
     [](TfmDev *panel) { static_cast<TfmHigh_definition_encoder *>(panel)->scbAudio_gain->SetPosition(3); },
     [](TfmDev *panel, int went) {
         // Here the gain is index 2, right behind the refused TTL. The panel is reached through
         // TfmHigh_definition_encoder, so it must be of that class or derived from it: static_cast
         // does not check this.
         EXPECT_EQ(static_cast<TfmHigh_definition_encoder *>(panel)->keptGain(), went > 2 ? 3 : -3);
     },
     ScriptD77Unit},
    {"d87_profiles_ttl_block", &CreateTfmD87, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x87, 0x61}), PanelBytes({'G', 0x87, 0x09}), PanelBytes({'G', 0x87, 0x02})}, 1,
     [](TfmDev *panel) { static_cast<TfmD87 *>(panel)->CsedtTTL->setValue(77); },
     [](TfmDev *panel, int went) { EXPECT_EQ(static_cast<TfmD87 *>(panel)->ttl(), went > 1 ? 77 : 9); },
     [](FakeDevice &unit) {
         // This 9 is what ttl() must still return after the stopped write, where the TTL datagram
         // at index 1 is refused; 77 counts only after the whole write.
         unit.reply(PanelBytes({'G', 0x87, 0x08}), PanelBytes({'G', 0x87, 0x08, 9}));
         unit.echoWith(PanelBytes({'G', 0x87, 0x01}), QByteArray(435, '\0'));
         unit.echoWith(PanelBytes({'G', 0x87, 0x60}),
                       QByteArray::fromHex("0100000002000000 0000000000000000 0200000008000000 0100000001000000"));
     }},
    // The satellite modulator's parameters, then its input address.
    {"d76_parameters_then_input_address", &CreateTfmD76, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x76, 0x04}), PanelBytes({'G', 0x76, 0x37})}, 0, {}, {},
     [](FakeDevice &unit) {
         QByteArray status(36, '\0');
         status[6] = 3;
         unit.reply(PanelBytes({'G', 0x0F}), PanelBytes({'G', 0x0F}) + status);
         unit.echoWith(PanelBytes({'G', 0x76, 0x03}),
                       QByteArray::fromHex("02 01 03 01 02 01 0c ab 6c6b0000 008c8647 64000000"
                                           "2c010000 07000000 09 14 01 00 e8030000 05000000"
                                           "01 01 01 00 01 02 cd ef"
                                           "1122334455667788 a1a2a3a4a5a6a7a8 b1b2b3b4b5b6b7b8"));
         // leftJustified fills the nine characters with zero bytes up to 20, so the four bytes
         // after the text start at offset 20 whatever the length of the address.
         unit.echoWith(PanelBytes({'G', 0x76, 0x36}),
                       QByteArray("239.1.2.3").leftJustified(20, '\0') + QByteArray::fromHex("d204 5a5b"));
     }},
    {"d5b_table_insert_then_parameters", &CreateTfmD5B, 0, "btnGet", "btnSet",
     {PanelBytes({'G', 0x5B, 0x0E}), PanelBytes({'G', 0x5B, 0x04})}, 0, {}, {},
     [](FakeDevice &unit) {
         unit.echoWith(PanelBytes({'G', 0x5B, 0x03}),
                       QByteArray::fromHex("a1a2a3 01 01 00 01 00 01 01 b1b2 01 01 02 01 03 c1 83ff f1140000 903b0700"
                                           "00093d00 00000000 00000000 28b90000 db1a0000 02 32 3c d1d2d3d4d5"));
         unit.echoWith(PanelBytes({'G', 0x5B, 0x0D}), QByteArray(1, '\0'));
     }},
    // The speeds read, output by output for each table.
    {"d89_table_speeds", &CreateTfmD89, 4, "btnSpeedGet", "btnSpeedSet", D89SpeedWrites(), 4},
    // The clock, then the local time offsets (an empty list is one empty record).
    {"d5b_date_then_offsets", &CreateTfmD5B, 0, "btnTotGet", "btnTotSet",
     {PanelBytes({'G', 0x5B, 0x27}), PanelBytes({'G', 0x5B, 0x2D})}, 0, {}, {},
     [](FakeDevice &unit) {
         unit.echoWith(PanelBytes({'G', 0x5B, 0x26}), QByteArray::fromHex("1e2d0c0f 03 06 18 00"));
         unit.reply(PanelBytes({'G', 0x5B, 0x2C, 0, 0}), PanelBytes({'G', 0x5B, 0x2C, 0, 0xFF}));
     }},
    // The thirteen pass-through tables, each kept as the unit's once it went.
    {"d69_pass_tables", &CreateTfmD69, 1, "fmTransparentTransmit1/btnGetTransparentTransmitTable",
     "fmTransparentTransmit1/btnSetTransparentTransmitTable",
     [] {
         std::vector<QByteArray> writes;
         for (int n = 1; n <= 13; ++n)
             writes.push_back(PanelBytes({'G', 0x69, 0x09, n}));
         return writes;
     }(),
     2,
     [](TfmDev *panel) {
         auto *d69 = static_cast<TfmD69 *>(panel);
         // The first number is the table the item goes to. Tables 2 and 3 are chosen because the
         // failure at index 2 falls between them: datagram 2 is taken, datagram 3 is refused.
         d69->fmTransparentTransmit1->AddItem({2, 0, 1, 0x100, 0x200});
         d69->fmTransparentTransmit1->AddItem({3, 0, 1, 0x101, 0x201});
     },
     [](TfmDev *panel, int went) {
         const auto &tables = static_cast<TfmD69 *>(panel)->passTables();
         // passTables() counts from 0, so tables[1] is table 2 and tables[2] is table 3. One item
         // was added to each.
         EXPECT_EQ(tables[1].count, 1u);
         EXPECT_EQ(tables[2].count, went > 2 ? 1u : 0u);
     }},
    // The transmultiplexer's four pass-through tables, each kept as the unit's once it went.
    {"d4e_pass_tables", &CreateTfmD4E, 1, "btnGetTransparentTransmitTable", "btnSetTransparentTransmitTable",
     {PanelBytes({'G', 0x4E, 0x12, 1}), PanelBytes({'G', 0x4E, 0x12, 2}), PanelBytes({'G', 0x4E, 0x12, 3}),
      PanelBytes({'G', 0x4E, 0x12, 4})},
     1,
     [](TfmDev *panel) {
         auto *d4e = static_cast<TfmD4E *>(panel);
         // One item each for table 1, which is taken, and table 2, which is refused at index 1.
         // Unlike the array of the D69 panel, passTable() below takes the table number itself,
         // counted from 1.
         d4e->fmTransparentTransmit1->AddItem({1, 0, 0, 0x30, 0x40});
         d4e->fmTransparentTransmit1->AddItem({2, 0, 0, 0x50, 0x60});
     },
     [](TfmDev *panel, int went) {
         const auto *d4e = static_cast<TfmD4E *>(panel);
         EXPECT_EQ(d4e->passTable(1).count, 1u);
         EXPECT_EQ(d4e->passTable(2).count, went > 1 ? 1u : 0u);
     }},
    // The NIT as typed, to output 1, then to output 2.
    {"d93_nit_to_each_output", &CreateTfmD93, 0, nullptr, "NIT Set",
     {PanelBytes({'G', 0x93, 0x04, 1}), PanelBytes({'G', 0x93, 0x04, 2})}, 0,
     [](TfmDev *panel) {
         auto *nit = static_cast<TfmD93 *>(panel)->fmNIT1;
         nit->cbReplaceNitTable->click();
         // QLineEdit does not emit textEdited for setText, only for editing by the user, so the
         // signal is sent by hand to make the frame treat the name as typed. For the same reason
         // the box above is clicked: setChecked would not emit clicked.
         Q_EMIT nit->edtNetworkName->textEdited(nit->edtNetworkName->text());
         nit->edtNetworkId->setText(QStringLiteral("12"));
         nit->edtNetworkName->setText(QStringLiteral("Net"));
         // With both outputs chosen, one press has to send two datagrams, output 1 first. The
         // failure at the first must keep the second from leaving.
         nit->rbToCh1->setChecked(true);
         nit->rbToCh2->setChecked(true);
     },
     {}, {}, false, 0,
     [](TfmDev *panel) -> QAbstractButton * { return static_cast<TfmD93 *>(panel)->fmNIT1->btnSend; }},
    // The ISDB pass-through list: the clear, then entry by entry.
    {"d78_isdb_pass_clear_then_entries", &CreateTfmD78, 0, "fmD78IsdbPass/btnGetTransparentTransmitTable",
     "fmD78IsdbPass/btnSetTransparentTransmitTable",
     {PanelBytes({'G', 0x78, 0x58, 1, 0xFF, 0xFF, 0xFF, 0xFF}), PanelBytes({'G', 0x78, 0x58, 1, 0, 0, 0, 0}),
      PanelBytes({'G', 0x78, 0x58, 1, 1, 0, 0, 0})},
     1,
     [](TfmDev *panel) {
         // Two items give three datagrams. The four bytes after the 1 in the heads are all 0xFF
         // for the clear and otherwise the item's position from 0, low byte first. With failAt 1
         // the clear is taken, the first item is refused and the second stays unsent.
         auto *frame = static_cast<TfmD78 *>(panel)->isdbPass->fmIsdbTransparentTransmit1;
         frame->AddItem({3, 2, 5, 0x100, 0x200});
         frame->AddItem({12, 1, 0, 0x1FFF, 0x1234});
     },
     {},
     [](FakeDevice &unit) {
         // The common script comes first, then the list's own answer. Its prefix ends in 0 where
         // the write heads have 1, so it catches the reads of the list and leaves the clear and
         // the entries alone.
         D78PanelFixture::scriptUnit(unit);
         // An empty list, read whole.
         unit.onPrefix(PanelBytes({'G', 0x78, 0x58, 0}),
                       [](const QByteArray &r) { return std::vector<FakeDatagram>{{r.left(8)}}; });
     }},
};

INSTANTIATE_TEST_SUITE_P(PanelsLeft, MultiDatagramWrite, ::testing::ValuesIn(kLeftMultiWriteCases),
                         [](const ::testing::TestParamInfo<MultiWriteCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orvik::test
