#include "editors/core/frames_bytes.h"
#include "panels/base/dev_mange.h"
#include "panels/d4f/d4f_card_page.h"
#include "panels/d4f/d4f_dvbt_tab.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/qam/qam_card_subpages.h"
#include "panels/qam/qam_large_output_part.h"
#include "panels/qam/qam_output_page.h"
#include "panels/qam/qam_test_support.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::QamTexts;

namespace {

QByteArray d4fBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// 'G' 0x0F answer: words 3, 13, 14 and 15 set low byte first; operating bytes 24 and 25.
QByteArray d4fStatus(quint16 word3, quint16 word13 = 0, quint16 word14 = 0, int byte24 = 0)
{
    QByteArray record(36, '\0');
    auto put = [&](int n, quint16 v) {
        record[2 * n] = char(v & 0xFF);
        record[2 * n + 1] = char(v >> 8);
    };
    put(3, word3);
    put(13, word13);
    put(14, word14);
    record[24] = char(byte24);
    record[25] = char(byte24 * 3);
    return d4fBytes({0x47, 0x0F}) + record;
}

// The multiplex page stand-in: records what the card page asks of it.
class D4FRecordingMux final : public QWidget, public TQamMuxPage
{
public:
    QWidget *widget() override { return this; }
    void InitUI(TfmDev *) override {}
    void SetAddress(TAddressGetters) override {}
    void SetCard(int card) override { calls << QStringLiteral("SetCard %1").arg(card); }
    void SetOutCh(int outCh) override { calls << QStringLiteral("SetOutCh %1").arg(outCh); }
    void Refresh() override { calls << QStringLiteral("Refresh"); }
    void RefreshScrambler() override { calls << QStringLiteral("RefreshScrambler"); }
    void GetParams() override { calls << QStringLiteral("GetParams"); }
    void GetPassThrough() override { calls << QStringLiteral("GetPassThrough"); }
    void RefreshScramblerStatus() override { calls << QStringLiteral("RefreshScramblerStatus"); }
    void SetImages(TImageList *) override {}
    void BuildSelectedInputTree() override { calls << QStringLiteral("BuildSelectedInputTree"); }
    void RefreshStatus() override { calls << QStringLiteral("RefreshStatus"); }
    void ShowTimeout(const QString &seconds) override { timeout = seconds; }
    void ShowVariantControls(const TVariantControls &controls) override
    {
        shown = controls;
        ++variantCalls;
    }

    QStringList calls;
    QString timeout;
    TVariantControls shown;
    int variantCalls = 0;
};

class D4FCardPage : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
        // Every read is answered with its echo and zeros unless a test scripts it.
        device.onPrefix(QByteArray("G"), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{FakeDatagram(request + QByteArray(1300, '\0'))};
        });
        panel.reset(static_cast<TfmD4F *>(CreateTfmD4F(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        card = static_cast<TfmD4FParam *>(panel->fmD4FParam1);
        mux = new D4FRecordingMux;
        card->SetMuxPage(mux);
    }
    void TearDown() override { GetDevMange()->Clear(); }
    void online() { GetDevMange()->Add(device.ip(), 0x4F); }
    void tick()
    {
        panel->PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !card->statusPollPending(); }, 8000));
    }
    bool offered(QWidget *tab) const { return card->PageControl1->isTabVisible(card->PageControl1->indexOf(tab)); }
    QStringList outputTabs() const
    {
        QStringList texts;
        for (int i = 0; i < card->TabSet1->count(); ++i)
            texts << card->TabSet1->tabText(i);
        return texts;
    }
    // The command byte of every request since the last clear.
    QList<int> commands() const
    {
        QList<int> out;
        for (const QByteArray &r : device.requests())
            out << (r.size() > 2 && r[1] == char(0x4F) ? int(quint8(r[2])) : -1);
        return out;
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmD4F> panel;
    TfmD4FParam *card = nullptr;
    D4FRecordingMux *mux = nullptr;
};

// Activation applies the variant of the status record; later ticks act only when the words that
// decide it change, so an operator's output channel survives operating changes and silences.
TEST_F(D4FCardPage, VariantFollowsTheDecidingWordsOnly)
{
    EXPECT_EQ(outputTabs().size(), 8);
    EXPECT_FALSE(offered(card->tabIp));
    EXPECT_FALSE(offered(card->tabMonitor));
    online();
    device.reply(d4fBytes({0x47, 0x0F}), d4fStatus(0x8000));
    panel->SetActive(true);
    EXPECT_EQ(outputTabs(), QamTexts({"OUT01", "OUT02", "OUT03", "OUT04"}));
    EXPECT_TRUE(offered(card->TabOut3));
    EXPECT_FALSE(offered(card->tabCh));
    EXPECT_FALSE(offered(card->tabDvbt));
    EXPECT_TRUE(card->GroupBox3->isHidden());
    EXPECT_TRUE(card->btnPsiEdit->isHidden());
    EXPECT_TRUE(mux->shown.tvct);
    EXPECT_FALSE(mux->shown.nitTab);
    EXPECT_FALSE(mux->shown.scramblerTab);

    card->TabSet1->setCurrentIndex(2);
    const int applied = mux->variantCalls;
    for (const QByteArray &same : {d4fStatus(0x8000), d4fStatus(0x8000, 0, 0, 1)}) {
        device.reply(d4fBytes({0x47, 0x0F}), same);
        tick();
    }
    device.silence(d4fBytes({0x47, 0x0F}));
    tick();
    EXPECT_EQ(card->TabSet1->currentIndex(), 2);
    EXPECT_EQ(mux->variantCalls, applied);
    EXPECT_TRUE(offered(card->TabOut3));

    // Word 13 = 7: the DVB-T outputs; the previous variant's changes are undone.
    device.reply(d4fBytes({0x47, 0x0F}), d4fStatus(0x8000, 7));
    tick();
    EXPECT_EQ(outputTabs(), QamTexts({"OUT01", "OUT02"}));
    EXPECT_TRUE(offered(card->tabDvbt));
    EXPECT_FALSE(offered(card->tabCh));
    EXPECT_FALSE(offered(card->TabOut3));
    EXPECT_FALSE(card->GroupBox3->isHidden());
    EXPECT_TRUE(mux->shown.nitTab);
    EXPECT_TRUE(card->gbBat->isHidden());

    // Subgroup 1: the BAT group and flag; the multiplex page's NIT tab goes.
    device.reply(d4fBytes({0x47, 0x0F}), d4fStatus(0x8000 | 1u << 9));
    tick();
    EXPECT_FALSE(card->gbBat->isHidden());
    EXPECT_TRUE(mux->shown.isBatChannel);
    EXPECT_FALSE(mux->shown.nitTab);

    // The next activation applies the variant again, though the words are the same.
    panel->SetActive(false);
    const int before = mux->variantCalls;
    panel->SetActive(true);
    EXPECT_EQ(mux->variantCalls, before + 1);
    panel->SetActive(false);
}

// An output channel chosen online: the multiplex page's reads, then the card's other settings,
// the DVB-T record last.
TEST_F(D4FCardPage, OutputChannelReadsTheCardAfterTheMultiplexPage)
{
    online();
    mux->calls.clear();
    device.clearRequests();
    card->TabSet1->setCurrentIndex(1);
    EXPECT_EQ(mux->calls, QamTexts({"SetOutCh 2", "SetCard 1", "BuildSelectedInputTree", "Refresh",
                                       "RefreshScrambler", "GetParams", "GetPassThrough"}));
    const QList<int> sent = commands();
    ASSERT_GE(sent.size(), 7);
    EXPECT_EQ(sent.mid(0, 5), (QList<int>{0x20, 0x80, 0x51, 0x18, 0x35}));
    EXPECT_TRUE(sent.contains(0x3A));
    EXPECT_EQ(sent.last(), 0x3C);
}

// Selecting a unit with the OUT tab shown: the parts read their blocks, then the card page applies the
// output mode of the status record. The lists it refills keep the rows read, and a Set with nothing
// edited sends each part what it read.
TEST_F(D4FCardPage, OutputModeAfterTheReadKeepsTheRowsRead)
{
    QByteArray blocks[3];
    for (int p = 1; p <= 3; ++p) {
        // 64QAM, 5.057 Msps, 474 MHz, 8 MHz, roll-off 0.15, switches, gain codes, frequency mode 2.
        blocks[p - 1] = orvik::test::QamWords({2, 5057, 474000 + 8000u * quint32(p), 8000, 2, 1, 0, 1, 0, 20, 20, 20, 20, 12, 2});
        const QByteArray get = d4fBytes({0x47, 0x4F, 0x01, 1, p});
        device.reply(get, get + blocks[p - 1]);
    }
    device.reply(d4fBytes({0x47, 0x4F, 0x02}), d4fBytes({0x47, 0x4F, 0x02}));
    // Output mode 0 (DVB-C lists): the OUT tab stays offered.
    device.reply(d4fBytes({0x47, 0x0F}), d4fStatus(0));
    card->PageControl1->setCurrentWidget(card->tabCh);
    online();
    panel->SetActive(true);
    card->PageControl1->setCurrentWidget(card->tabParams);
    card->PageControl1->setCurrentWidget(card->tabCh);
    TQamOutputPage *out = card->outputPage();
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        TQamLargeOutputPart *part = out->largePart(p);
        EXPECT_EQ(part->findChild<QComboBox *>(QStringLiteral("cbCons"))->currentText(), QStringLiteral("64QAM"));
        EXPECT_EQ(part->findChild<QComboBox *>(QStringLiteral("cbbandwith"))->currentText(), QStringLiteral("8MHz"));
        EXPECT_EQ(part->findChild<QLineEdit *>(QStringLiteral("edtsymbol_rate"))->text(), QStringLiteral("5.057"));
    }
    // The same mode applied again (a later activation) changes nothing either.
    panel->SetActive(false);
    panel->SetActive(true);
    device.clearRequests();
    QTest::mouseClick(out->btnSet, Qt::LeftButton);
    for (int p = 1; p <= 3; ++p) {
        SCOPED_TRACE(p);
        const QByteArray header = d4fBytes({0x47, 0x4F, 0x02, 1, p});
        std::vector<QByteArray> sent;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(header))
                sent.push_back(r.mid(header.size()));
        ASSERT_FALSE(sent.empty()) << boxes.lastText().toStdString();
        EXPECT_EQ(sent.front(), blocks[p - 1]);
    }
}

// Parameters: showing the tab reads every group; data share and anti-jitter travel together, the
// BAT settings keep the bytes they do not interpret and a radio pair not moved goes back as read; a
// silent device leaves every control.
TEST_F(D4FCardPage, ParameterGroups)
{
    online();
    device.reply(d4fBytes({0x47, 0x4F, 0x80}), d4fBytes({0x47, 0x4F, 0x80, 1, 1, 0, 0, 0, 0, 0, 0}));
    device.reply(d4fBytes({0x47, 0x4F, 0x51, 1}), d4fBytes({0x47, 0x4F, 0x51, 1, 2, 0, 0, 0}));
    QByteArray bat(40, '\0');
    bat[3] = 1;
    bat.replace(4, 4, d4fBytes({192, 168, 1, 2}));
    bat.replace(8, 4, d4fBytes({0, 0, 0x04, 0xD2}));
    bat[20] = 0x77;
    bat[35] = 5; // manual: any value but 0
    device.reply(d4fBytes({0x47, 0x4F, 0x41, 1}), d4fBytes({0x47, 0x4F, 0x41, 1}) + bat);
    device.clearRequests();
    card->PageControl1->setCurrentWidget(card->tabParams);
    EXPECT_EQ(commands(), (QList<int>{0x18, 0x20, 0x41, 0x80, 0x51, 0x35}));
    EXPECT_TRUE(card->chkShareEMM->isChecked());
    EXPECT_TRUE(card->chkShareNIT->isChecked());
    EXPECT_FALSE(card->chkFilterInputCaInfo->isChecked());
    EXPECT_TRUE(card->chkAnti_jitter->isChecked());
    EXPECT_TRUE(card->chkParse_on_off->isChecked());
    EXPECT_EQ(card->edtInput_channel_ip->GetIP(), 0xC0A80102u);
    EXPECT_EQ(card->edtInput_channel_port->text(), QStringLiteral("1234"));
    EXPECT_TRUE(card->rbBatManual->isChecked());
    EXPECT_TRUE(card->rbBatPassTransparent->isChecked());
    EXPECT_TRUE(card->rbBatPassCustom->isEnabled());

    card->chkAnti_jitter->setChecked(false);
    card->edtInput_channel_port->setText(QStringLiteral("4321"));
    card->rbBatPassCustom->setChecked(true);
    device.clearRequests();
    card->btnSetData_share->click();
    card->btnBatSet->click();
    ASSERT_TRUE(device.waitForRequests(3));
    const std::vector<QByteArray> sets = device.requests();
    EXPECT_TRUE(sets[0].startsWith(d4fBytes({0x47, 0x4F, 0x81, 1, 1, 0})));
    EXPECT_EQ(sets[1], d4fBytes({0x47, 0x4F, 0x50, 1, 0, 0, 0, 0}));
    QByteArray batSent = bat;
    batSent.replace(8, 4, d4fBytes({0, 0, 0x10, 0xE1}));
    batSent[39] = 1; // moved to custom; manual's 5 was not moved and goes back as read
    EXPECT_EQ(sets[2], d4fBytes({0x47, 0x4F, 0x40, 1}) + batSent);

    for (int command : {0x80, 0x51, 0x41})
        device.silence(d4fBytes({0x47, 0x4F, command}));
    card->btnGetData_share->click();
    card->btnBatGet->click();
    EXPECT_TRUE(card->chkShareEMM->isChecked());
    EXPECT_FALSE(card->chkAnti_jitter->isChecked());
    EXPECT_EQ(card->edtInput_channel_port->text(), QStringLiteral("4321"));
    EXPECT_TRUE(card->rbBatPassCustom->isChecked());
    EXPECT_EQ(card->edtInput_channel_ip->GetIP(), 0xC0A80102u);

    // A port that is not a number sends nothing.
    card->edtInput_channel_port->setText(QStringLiteral("x"));
    device.clearRequests();
    card->btnBatSet->click();
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

class D4FDvbtTab : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        tab.SetCard(1, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        tab.SetupDvbtTab();
    }
    void setGains(const QStringList &channels, const QStringList &all)
    {
        for (int i = 0; i < 4; ++i)
            tab.edtout_gain[std::size_t(i / 2)][std::size_t(i % 2)]->setText(channels[i]);
        for (int o = 0; o < 2; ++o)
            tab.edtAllGain[std::size_t(o)]->setText(all[o]);
    }
    QStringList gainTexts() const
    {
        QStringList texts;
        for (int i = 0; i < 4; ++i)
            texts << tab.edtout_gain[std::size_t(i / 2)][std::size_t(i % 2)]->text();
        for (int o = 0; o < 2; ++o)
            texts << tab.edtAllGain[std::size_t(o)]->text();
        return texts;
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    TD4FDvbtTab tab;
};

// Set: gains snap to their tables (the edits show the row taken), frequencies become kHz exactly,
// the record follows the 8-byte header in little-endian words.
TEST_F(D4FDvbtTab, SetSnapsGainsAndSendsTheRecord)
{
    // Before a read of the card the tab shows zeros: Set sends nothing and says why.
    tab.btnSetDvbt->click();
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();
    const QByteArray read = QByteArray::fromHex("474f3c0144000000");
    device.reply(read, read + QByteArray(88, '\0'));
    tab.btnGetDvbt->click();
    device.clearScript();
    device.clearRequests();
    boxes.clear();

    tab.cbConstellation->setCurrentIndex(2);
    tab.cbConvRate->setCurrentIndex(4);
    tab.edtDAC_DSC->setText(QStringLiteral("5"));
    tab.edtDAC_SNC->setText(QStringLiteral("0"));
    tab.edtDAC_LAT->setText(QStringLiteral("0"));
    const QStringList frequencies = QamTexts({"474.5", "0", "0", "858.0009"});
    for (int i = 0; i < 4; ++i)
        tab.edtfrequency[std::size_t(i / 2)][std::size_t(i % 2)]->setText(frequencies[i]);
    tab.chk_output_switch[0][0]->setChecked(true);
    setGains(QamTexts({"3", "-5", "0.05", "0"}), QamTexts({"7", "-20"}));
    tab.btnSetDvbt->click();
    ASSERT_TRUE(device.waitForRequests(1));
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), 96);
    EXPECT_EQ(sent.left(8), QByteArray::fromHex("474f3d0144000000"));
    const QByteArray record = sent.mid(8);
    auto word = [&](int at) { return frames::GetLe32(record, at); };
    EXPECT_EQ(word(4), 2u);
    EXPECT_EQ(word(16), 4u);
    EXPECT_EQ(word(20), 5u);
    EXPECT_EQ(word(32), 474500u);
    EXPECT_EQ(word(44), 858000u);
    EXPECT_EQ(word(48), 1u);
    EXPECT_EQ(word(52), 0u);
    const QList<quint32> codes{word(64), word(68), word(72), word(76), word(80), word(84)};
    EXPECT_EQ(codes, (QList<quint32>{40, 0, 21, 20, 0, 44}));
    EXPECT_EQ(gainTexts(), QamTexts({"2", "-2", "0.1", "0", "6", "-16"}));

    // A frequency that is not a number, or a DAC value beyond its word, sends nothing.
    for (const auto &[edit, text] : {std::pair{tab.edtfrequency[1][0], "x"}, std::pair{tab.edtDAC_LAT, "4294967296"}}) {
        const QString before = edit->text();
        edit->setText(QLatin1String(text));
        device.clearRequests();
        const int messages = boxes.count();
        tab.btnSetDvbt->click();
        QTest::qWait(50);
        EXPECT_EQ(device.requestCount(), 0u) << text;
        EXPECT_EQ(boxes.count(), messages + 1) << text;
        edit->setText(before);
    }
}

// Get: the record after the echoed header fills the tab; a gain code no row has leaves its edit; a
// switch is on only for 1; a Get without a reply changes nothing.
TEST_F(D4FDvbtTab, GetShowsTheRecordAndASilentDeviceChangesNothing)
{
    setGains(QamTexts({"1.5", "1.5", "1.5", "1.5"}), QamTexts({"1.5", "1.5"}));
    tab.edtfrequency[0][0]->setText(QStringLiteral("100"));
    tab.btnGetDvbt->click();
    EXPECT_EQ(gainTexts(), QamTexts({"1.5", "1.5", "1.5", "1.5", "1.5", "1.5"}));
    EXPECT_EQ(tab.edtfrequency[0][0]->text(), QStringLiteral("100"));

    QByteArray record(88, '\0');
    auto put = [&](int at, quint32 v) { frames::PutLe32(record, at, v); };
    put(4, 1);
    put(28, 77);
    put(32, 474500);
    put(48, 2);
    put(52, 1);
    put(64, 41);
    put(68, 10);
    put(72, 40);
    put(76, 20);
    put(80, 1);
    put(84, 45);
    device.reply(QByteArray::fromHex("474f3c0144000000"), QByteArray::fromHex("474f3c0144000000") + record);
    tab.btnGetDvbt->click();
    EXPECT_EQ(tab.cbConstellation->currentText(), QStringLiteral("16QAM"));
    EXPECT_EQ(tab.edtDAC_LAT->text(), QStringLiteral("77"));
    EXPECT_EQ(tab.edtfrequency[0][0]->text(), QStringLiteral("474.5"));
    EXPECT_FALSE(tab.chk_output_switch[0][0]->isChecked());
    EXPECT_TRUE(tab.chk_output_switch[0][1]->isChecked());
    EXPECT_EQ(gainTexts(), QamTexts({"1.5", "-1", "2", "0", "5.5", "1.5"}));
}

// The status row: output 1 from records 0 and 1, output 2 from records 4 and 5 of the 0x06 reply.
TEST_F(D4FDvbtTab, StatusRowsTakeTheirRecords)
{
    QByteArray records(8 * 16, '\0');
    auto entry = [&](int index, quint32 kHz, quint32 overflow, quint32 kbps) {
        frames::PutBe32(records, index * 16, kHz);
        frames::PutBe32(records, index * 16 + 4, overflow);
        frames::PutBe32(records, index * 16 + 8, kbps);
    };
    for (int i = 0; i < 8; ++i)
        entry(i, 999000, 1, 999);
    entry(0, 474500, 0, 12345);
    entry(1, 482000, 1, 0);
    entry(4, 490000, 0, 1);
    entry(5, 498000, 0, 38000);
    device.reply(d4fBytes({0x47, 0x4F, 0x06, 1}), d4fBytes({0x47, 0x4F, 0x06, 1}) + records);
    tab.RefreshStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tab.statusBusy(); }, 5000));
    EXPECT_EQ(tab.lblFrequency[0][0]->text(), QStringLiteral("474.5MHz"));
    EXPECT_EQ(tab.lblRate[0][0]->text(), QStringLiteral("12.345Mbps"));
    EXPECT_EQ(tab.shaOverflow[0][1]->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(tab.shaOverflow[0][0]->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_EQ(tab.lblFrequency[1][0]->text(), QStringLiteral("490MHz"));
    EXPECT_EQ(tab.lblRate[1][0]->text(), QStringLiteral("0.001Mbps"));
    EXPECT_EQ(tab.lblRate[1][1]->text(), QStringLiteral("38Mbps"));
    EXPECT_EQ(tab.shaOverflow[1][1]->brushColor(), LampQColor(LampColour::Silver));
}

} // namespace
