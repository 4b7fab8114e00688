#include "panels/scrambler/scrambler_page.h"

#include "panels/base/t_main_interface.h"
#include "panels/base/tfm_dev.h"
#include "panels/panel_fixture.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "support/fake_device.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtCore/QtEndian>
#include <QtGui/QFocusEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionViewItem>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>

namespace orvik {
namespace {

using test::FakeDatagram;
using test::FakeDevice;

// A program of the fake device's output list: name, PIDs and stream types.
struct ScramblerTestProgram
{
    const char *name;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> streams; // {pid, type}
};

QByteArray ScramblerTestBytes(std::initializer_list<int> values)
{
    QByteArray bytes;
    for (int v : values)
        bytes.append(char(v));
    return bytes;
}

// The owner's program functions as the QAM panels make them: 0x13 asks for the count (a 32-bit
// big-endian number after the echo), 0x14 for the record of one position (328 bytes after the echo).
std::optional<int> ScramblerTestCount(std::uint8_t type, const QString &ip, int port, int card, int outCh)
{
    const QByteArray request = ScramblerTestBytes({0x47, type, 0x13, card, outCh});
    std::array<std::uint8_t, 64> reply{};
    const int n = SendRequestEx(ip, port, {reinterpret_cast<const std::uint8_t *>(request.data()), 5}, reply, 500);
    if (n < 9)
        return std::nullopt;
    return int(qFromBigEndian<std::uint32_t>(reply.data() + 5));
}

bool ScramblerTestRecord(std::uint8_t type, const QString &ip, int port, std::span<std::uint8_t, 328> record,
                         int card, int outCh, int position)
{
    const QByteArray request = ScramblerTestBytes({0x47, type, 0x14, card, outCh, position});
    std::array<std::uint8_t, 400> reply{};
    const int n = SendRequestEx(ip, port, {reinterpret_cast<const std::uint8_t *>(request.data()), 6}, reply, 500);
    if (n < 6 + 328)
        return false;
    std::memcpy(record.data(), reply.data() + 6, 328);
    return true;
}

QByteArray ScramblerTestRecordBytes(const ScramblerTestProgram &program, int position)
{
    QByteArray record(328, '\0');
    const auto put32 = [&record](int offset, std::uint32_t value) { std::memcpy(record.data() + offset, &value, 4); };
    const std::uint16_t number = std::uint16_t(0x100 + position);
    std::memcpy(record.data() + 10, &number, 2);
    put32(12, 0x100 + std::uint32_t(position));
    put32(16, 0x200 + std::uint32_t(position));
    std::memcpy(record.data() + 20, program.name, std::strlen(program.name));
    put32(84, std::uint32_t(program.streams.size()));
    for (std::size_t s = 0; s < program.streams.size(); ++s) {
        put32(88 + 8 * int(s), program.streams[s].first);
        put32(92 + 8 * int(s), program.streams[s].second);
    }
    return record;
}

// A configuration block whose every field holds a value the controls show and give back unchanged,
// with patterned reserved bytes.
QByteArray ScramblerTestBlock()
{
    panels::ScramblerConfig config(WireOrder::BigEndian);
    QByteArray &b = config.bytes;
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(i * 37 + 11);
    for (int c = 0; c < 4; ++c) {
        const int base = c * 284;
        b.replace(base, 4, ScramblerTestBytes({10, 0, 0, 1 + c}));
        qToBigEndian<std::uint32_t>(0x1A2B3C00u + std::uint32_t(c), b.data() + base + 4);
        qToBigEndian<std::uint16_t>(std::uint16_t(5000 + c), b.data() + base + 8);
        qToBigEndian<std::uint16_t>(std::uint16_t(7 + c), b.data() + base + 10);
        qToBigEndian<std::uint16_t>(std::uint16_t(0x100 + c), b.data() + base + 12);
        qToBigEndian<std::uint16_t>(std::uint16_t(6000 + c), b.data() + base + 14);
        b[base + 20] = char(c % 2);
        b[base + 21] = char(c < 2 ? 1 : 0);
        b[base + 22] = 2;
        for (int p = 0; p < 32; ++p)
            b[base + 152 + p] = char(p % 3 == 0 ? 255 : p % 3);
    }
    config.setMask(0, 0x1);
    config.setMask(1, 0x0);
    qToBigEndian<std::uint32_t>(10, b.data() + panels::kScramblerCryptoOffset);
    qToBigEndian<std::uint32_t>(38500, b.data() + panels::kScramblerBitrateOffset);
    b.replace(panels::kScramblerIpOffset, 4, ScramblerTestBytes({192, 168, 1, 20}));
    return b;
}

template <class Page>
class ScramblerPageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        owner.SetDevice(device.ip(), device.port());
        page = std::make_unique<Page>();
        page->InitUI();
        page->Owner = &owner;
        page->SetCard(1);
        page->SetOutCh(2);
        AboutBox10 = &dialog;
    }
    void TearDown() override { AboutBox10 = nullptr; }

    std::uint8_t type() const { return std::uint8_t(page->TypeByte); }
    // One link poll, waited out (its read runs off the GUI thread).
    void poll()
    {
        page->PollLinkStatus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->LinkPollPending(); }, 5000));
    }
    QByteArray head(std::uint8_t command) const { return ScramblerTestBytes({0x47, type(), command, 1, 2}); }

    // The device's answers: the block, the programs and the AC table stream.
    void script(const QByteArray &block, const std::vector<ScramblerTestProgram> &programs,
                const QByteArray &acStream = QByteArray::fromHex("0003414243020102"))
    {
        device.echoWith(head(panels::kScramblerConfigGet), block);
        QByteArray count(4, '\0');
        qToBigEndian<std::uint32_t>(std::uint32_t(programs.size()), count.data());
        device.echoWith(head(0x13), count);
        for (std::size_t p = 0; p < programs.size(); ++p)
            device.echoWith(head(0x14) + char(p), ScramblerTestRecordBytes(programs[p], int(p)));
        device.reply(head(panels::kScramblerAcGet), head(panels::kScramblerAcGet) + ScramblerTestBytes({0, 0, 1}) + acStream);
        device.reply(head(panels::kScramblerConfigSet), head(panels::kScramblerConfigSet));
        const std::uint8_t t = type();
        page->GetPrgCount = [t](const QString &ip, int port, int card, int outCh) {
            return ScramblerTestCount(t, ip, port, card, outCh);
        };
        page->GetPrgInfo = [t](const QString &ip, int port, std::span<std::uint8_t, 328> record, int card, int outCh,
                               int position) { return ScramblerTestRecord(t, ip, port, record, card, outCh, position); };
    }

    // The block of the last config set; empty when none was sent.
    QByteArray sentBlock() const
    {
        QByteArray found;
        for (const QByteArray &request : device.requests())
            if (request.startsWith(head(panels::kScramblerConfigSet)))
                found = request.mid(5);
        return found;
    }
    int requestsWith(const QByteArray &prefix) const
    {
        int n = 0;
        for (const QByteArray &request : device.requests())
            n += request.startsWith(prefix) ? 1 : 0;
        return n;
    }
    void leave(QWidget *edit) const
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    QTreeWidgetItem *program(int p) const { return page->PrgTree->topLevelItem(0)->child(p); }

    FakeDevice device;
    TfmDev owner;
    TAboutBox10 dialog;
    MessageBoxRecorder boxes;
    std::unique_ptr<Page> page;
};

using ScramblerD91Page = ScramblerPageFixture<TfmD91Scrambler>;
using ScramblerD4FPage = ScramblerPageFixture<TfmD4FScrambler>;
using ScramblerD4DPage = ScramblerPageFixture<TfmD4DScrambler>;

TEST_F(ScramblerD91Page, RefreshReadsInOrderAndConfirmSendsTheBlockBackUnchanged)
{
    const QByteArray block = ScramblerTestBlock();
    script(block, {{"News", {{0x101, 2}}}, {"Radio", {{0x102, 3}, {0x103, 4}}}});
    EXPECT_FALSE(page->btnConfirm->isEnabled());
    page->btnRefresh->click();

    std::vector<QByteArray> prefixes;
    for (const QByteArray &request : device.requests())
        prefixes.push_back(request.left(request.startsWith(head(0x14)) ? 6 : 5));
    const std::vector<QByteArray> expected{head(panels::kScramblerConfigGet), head(0x13), head(0x14) + char(0),
                                           head(0x14) + char(1), head(panels::kScramblerAcGet)};
    EXPECT_EQ(prefixes, expected);

    // The controls show the block.
    EXPECT_EQ(page->Channels[0].ecmgIp->text(), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(page->Channels[1].superCasId->text(), QStringLiteral("1A2B3C01"));
    EXPECT_EQ(page->Channels[1].emmgUdpPort->text(), QStringLiteral("6001"));
    EXPECT_EQ(page->Channels[0].emmgTcpPort->text(), QStringLiteral("6000"));
    EXPECT_EQ(page->Channels[2].emmPid->text(), QStringLiteral("102"));
    EXPECT_FALSE(page->Channels[2].enable->isChecked());
    EXPECT_FALSE(page->Channels[2].ecmPid->isEnabled());
    EXPECT_EQ(page->edtScramblerOutputStream->text(), QStringLiteral("38.5"));
    EXPECT_EQ(page->edtCryptoPeriod->text(), QStringLiteral("10"));
    EXPECT_EQ(page->Edit45->text(), QStringLiteral("News"));
    EXPECT_EQ(program(1)->child(3)->text(0).right(7), QStringLiteral(": 0x102"));
    EXPECT_EQ(dialog.Rows().size(), 1);
    EXPECT_EQ(page->Channels[3].acIndex->count(), 1);

    ASSERT_TRUE(page->btnConfirm->isEnabled());
    page->btnConfirm->click();
    const QByteArray sent = sentBlock();
    ASSERT_EQ(sent.size(), panels::kScramblerBlockSize);
    for (int c = 0; c < 4; ++c) {
        const int base = c * 284;
        EXPECT_EQ(sent.mid(base + 16, 4), block.mid(base + 16, 4)) << c;
        EXPECT_EQ(sent.at(base + 23), block.at(base + 23)) << c;
        EXPECT_EQ(sent.mid(base + 184, 100), block.mid(base + 184, 100)) << c;
    }
    EXPECT_EQ(sent.toHex().toStdString(), block.toHex().toStdString());
}

TEST_F(ScramblerD91Page, ABadGetShowsTheNotReadStateAndKeepsConfirmDisabled)
{
    const QByteArray block = ScramblerTestBlock();
    page->Channels[0].ecmgIp->setText(QStringLiteral("1.1.1.1"));
    const QString notRead = QStringLiteral("0.0.0.0");
    const struct {
        const char *what;
        QByteArray reply;
    } bad[] = {
        {"short", head(panels::kScramblerConfigGet) + block.left(1000)},
        {"not echoed", ScramblerTestBytes({0x47, 0x91, 0x1C, 1, 3}) + block},
    };
    for (const auto &b : bad) {
        device.clearScript();
        device.reply(head(panels::kScramblerConfigGet), b.reply);
        EXPECT_FALSE(page->ReadConfig()) << b.what;
        EXPECT_EQ(page->Channels[0].ecmgIp->text(), notRead) << b.what;
        page->Channels[0].ecmgIp->setText(QStringLiteral("1.1.1.1"));
        EXPECT_FALSE(page->btnConfirm->isEnabled()) << b.what;
    }
    // A whole block from another address is not the device's reply.
    device.clearScript();
    device.replyFrom(head(panels::kScramblerConfigGet), head(panels::kScramblerConfigGet) + block,
                     QStringLiteral("127.0.0.2"));
    EXPECT_FALSE(page->ReadConfig());
    EXPECT_EQ(page->Channels[0].ecmgIp->text(), notRead);
    device.clearScript();
    device.echoWith(head(panels::kScramblerConfigGet), block);
    ASSERT_TRUE(page->ReadConfig());
    EXPECT_TRUE(page->btnConfirm->isEnabled());
    // The card page hands the same card and output channel over again whenever its Mux tab is
    // shown: the block read for them stays.
    page->SetCard(1);
    page->SetOutCh(2);
    EXPECT_TRUE(page->btnConfirm->isEnabled());
    page->SetOutCh(3);
    EXPECT_FALSE(page->btnConfirm->isEnabled());
    page->SetOutCh(2);
    page->btnConfirm->click();
    EXPECT_TRUE(sentBlock().isEmpty());
}

// Every byte of a CA channel record the operator did not edit goes back as the unit gave it, the
// block read by itself (a card's Mux tab, not Refresh) included: an Enable of 0x18 stays 0x18 and the
// protocol version stays what the unit holds, whatever the lists showed before. What the operator
// moves goes as moved; without a block read for this card and output the Set is refused and told.
TEST_F(ScramblerD91Page, ConfirmSendsTheChannelRecordsAsReadWithOnlyTheOperatorsEdits)
{
    QByteArray block = ScramblerTestBlock();
    for (int c = 0; c < 4; ++c) {
        block[c * 284 + 21] = char(c == 2 ? 0 : 0x18);
        block[c * 284 + 22] = char(c == 3 ? 0x03 : 0x05);
    }
    script(block, {});
    for (const auto &ch : page->Channels)
        ch.protocolVersion->setCurrentText(QStringLiteral("2")); // as another unit's read left them
    ASSERT_TRUE(page->ReadConfig());
    page->btnConfirm->click();
    EXPECT_EQ(sentBlock().toHex().toStdString(), block.toHex().toStdString());

    page->Channels[1].enable->setChecked(false);
    page->Channels[2].enable->setChecked(true);
    page->Channels[3].protocolVersion->setCurrentText(QStringLiteral("7"));
    page->btnConfirm->click();
    QByteArray edited = block;
    edited[1 * 284 + 21] = 0;
    edited[2 * 284 + 21] = 1;
    edited[3 * 284 + 22] = 7;
    EXPECT_EQ(sentBlock().toHex().toStdString(), edited.toHex().toStdString());
}

// A page that shows the protocol versions shows them from every read of the block, not from Refresh
// alone, and sends them back as read.
TEST_F(ScramblerD4DPage, ProtocolVersionsShowAndGoBackAsRead)
{
    QByteArray block = ScramblerTestBlock();
    for (int c = 0; c < 4; ++c)
        block[c * 284 + 22] = char(c == 1 ? 0x03 : 0x02);
    script(block, {});
    for (const auto &ch : page->Channels)
        ch.protocolVersion->setCurrentText(QStringLiteral("9")); // as another unit's read left them
    ASSERT_TRUE(page->ReadConfig());
    EXPECT_EQ(page->Channels[1].protocolVersion->currentText(), QStringLiteral("3"));
    page->btnConfirm->click();
    EXPECT_EQ(sentBlock().toHex().toStdString(), block.toHex().toStdString());
}

TEST_F(ScramblerD91Page, ConfirmRefusesAValuePastItsFieldAndSendsNothing)
{
    script(ScramblerTestBlock(), {});
    page->btnRefresh->click();
    const struct {
        QLineEdit *edit;
        const char *text;
    } refused[] = {
        {page->Channels[2].ecmgPort, "70000"},
        {page->edtCryptoPeriod, "4294967296"},
        {page->Channels[0].emmgTcpPort, ""},
        {page->Channels[3].ecmgIp, "1.2.3"},
    };
    for (const auto &r : refused) {
        boxes.clear();
        const QString before = r.edit->text();
        r.edit->setText(QLatin1String(r.text));
        page->btnConfirm->click();
        EXPECT_EQ(boxes.count(), 1) << r.text;
        EXPECT_TRUE(sentBlock().isEmpty()) << r.text;
        r.edit->setText(before);
    }
    // The bitrate follows the exact decimal rule, cut to whole kbit/s.
    page->edtScramblerOutputStream->setText(QStringLiteral("38.5"));
    page->btnConfirm->click();
    EXPECT_EQ(qFromBigEndian<std::uint32_t>(sentBlock().constData() + panels::kScramblerBitrateOffset), 38500u);
    page->edtScramblerOutputStream->setText(QStringLiteral("50.0009"));
    page->btnConfirm->click();
    EXPECT_EQ(qFromBigEndian<std::uint32_t>(sentBlock().constData() + panels::kScramblerBitrateOffset), 50000u);
}

TEST_F(ScramblerD4FPage, ByteOrderFollowsSwapBytesAndAddressesStayFirstOctetFirst)
{
    QByteArray sent[2];
    for (bool swap : {true, false}) {
        device.clearScript();
        device.clearRequests();
        page = std::make_unique<TfmD4FScrambler>();
        page->InitUI();
        page->Owner = &owner;
        page->TypeByte = 0x5B;
        page->SwapBytes = swap;
        page->SetCard(1);
        page->SetOutCh(2);
        script(QByteArray(panels::kScramblerBlockSize, '\0'), {{"One", {{0x101, 2}, {0x102, 3}}}});
        page->btnRefresh->click();
        ASSERT_TRUE(page->btnConfirm->isEnabled());
        page->Channels[0].enable->setChecked(true);
        page->Channels[0].ecmgIp->setText(QStringLiteral("10.20.30.40"));
        page->Channels[0].superCasId->setText(QStringLiteral("1A2B3C4D"));
        page->Channels[0].ecmgPort->setText(QStringLiteral("4660"));
        page->Channels[1].ecmChId->setText(QStringLiteral("258"));
        page->Channels[1].emmPid->setText(QStringLiteral("1FF"));
        page->Channels[1].emmgTcpPort->setText(QStringLiteral("772"));
        page->edtCryptoPeriod->setText(QStringLiteral("10"));
        page->edtScramblerOutputStream->setText(QStringLiteral("38.5"));
        page->IpEdit->SetIP(0xC0A80114);
        page->PrgTree->setCurrentItem(program(0));
        page->Channels[0].ecmPid->setText(QStringLiteral("1F1"));
        leave(page->Channels[0].ecmPid);
        page->Channels[0].ecmId->setText(QStringLiteral("ABCD"));
        leave(page->Channels[0].ecmId);
        program(0)->child(4)->setCheckState(0, Qt::Checked);
        page->btnConfirm->click();
        sent[swap ? 0 : 1] = sentBlock();
        ASSERT_EQ(sent[swap ? 0 : 1].size(), panels::kScramblerBlockSize);
        EXPECT_EQ(sent[swap ? 0 : 1].left(4), ScramblerTestBytes({10, 20, 30, 40}));
        EXPECT_EQ(sent[swap ? 0 : 1].mid(panels::kScramblerIpOffset, 4), ScramblerTestBytes({192, 168, 1, 20}));
        EXPECT_EQ(requestsWith(ScramblerTestBytes({0x47, 0x5B, panels::kScramblerConfigSet, 1, 2})), 1);
    }
    EXPECT_EQ(sent[0].mid(panels::kScramblerCryptoOffset, 4), ScramblerTestBytes({0, 0, 0, 10}));
    EXPECT_EQ(sent[1].mid(panels::kScramblerCryptoOffset, 4), ScramblerTestBytes({10, 0, 0, 0}));
    // Turning every multi-byte number of the big-endian block around gives the little-endian one.
    QByteArray turned = sent[0];
    const auto turn = [&turned](int offset, int width) {
        std::reverse(turned.begin() + offset, turned.begin() + offset + width);
    };
    for (int c = 0; c < 4; ++c) {
        const int base = c * 284;
        turn(base + 4, 4);
        for (int offset = 8; offset < 16; offset += 2)
            turn(base + offset, 2);
        for (int p = 0; p < 64; ++p)
            turn(base + 24 + 2 * p, 2);
    }
    for (int word = 0; word < 34; ++word)
        turn(panels::kScramblerMaskOffset + 4 * word, 4);
    EXPECT_NE(sent[0], sent[1]);
    EXPECT_EQ(turned.toHex().toStdString(), sent[1].toHex().toStdString());
}

// The AC index lists take their rows from the AC table, a read of its own: when the rows come, the
// program shown shows its indexes again; an index the rows do not reach shows no row and is told.
// Confirm sends every index as read.
TEST_F(ScramblerD91Page, AcTableRowsShowTheProgramsIndexesAgain)
{
    const QByteArray block = ScramblerTestBlock(); // program 1: AC index 1 on every channel
    const QByteArray twoRows = QByteArray::fromHex("0003414243020102" "0103444546020304");
    script(block, {{"News", {{0x101, 2}}}, {"Radio", {{0x102, 3}}}}, twoRows);
    page->btnRefresh->click();
    page->PrgTree->setCurrentItem(program(1));
    ASSERT_EQ(page->Channels[0].acIndex->currentIndex(), 1);

    const struct {
        const char *name;
        QByteArray stream;
        int row;
        QString note;
    } tables[] = {{"the same two rows", twoRows, 1, QString()},
                  {"one row", QByteArray::fromHex("0003414243020102"), -1, UnlistedValueText(1)}};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.name);
        device.clearScript();
        script(block, {{"News", {{0x101, 2}}}, {"Radio", {{0x102, 3}}}}, t.stream);
        page->ReadAcTable();
        for (const auto &ch : page->Channels) {
            EXPECT_EQ(ch.acIndex->currentIndex(), t.row);
            EXPECT_EQ(ch.acIndex->placeholderText(), t.note);
        }
    }
    device.clearRequests();
    page->btnConfirm->click();
    EXPECT_EQ(sentBlock().toHex().toStdString(), block.toHex().toStdString());
}

TEST_F(ScramblerD91Page, AcTableGoesInNumberedChunksOnlyWhenConfirmed)
{
    const QByteArray get = head(panels::kScramblerAcGet);
    device.reply(get, get + ScramblerTestBytes({0, 0, 1}) + QByteArray::fromHex("0003414243020102"));
    page->ReadAcTable();
    device.clearRequests();
    // Ten rows of 250 stream bytes each, typed in the dialog: a 2500-byte stream.
    QList<AcTableRow> rows;
    for (int i = 0; i < 10; ++i)
        rows.append(AcTableRow{QString::number(i), QString(20, QChar(char16_t(u'A' + i))), QString(454, u'5')});
    QTimer::singleShot(0, &dialog, [this, rows] {
        dialog.SetRows(rows);
        dialog.btnCancel->click();
    });
    page->btnTableAC->click();
    QTimer::singleShot(0, &dialog, [this, rows] {
        dialog.SetRows(rows);
        dialog.btnConfirm->click();
    });
    page->btnTableAC->click();
    ASSERT_TRUE(device.waitForRequests(3));
    std::vector<QByteArray> sent;
    for (const QByteArray &request : device.requests())
        if (request.startsWith(head(panels::kScramblerAcSet)))
            sent.push_back(request);
    ASSERT_EQ(sent.size(), 3u);
    const int sizes[] = {1000, 1000, 500};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(sent[std::size_t(k)].size(), 8 + sizes[k]);
        EXPECT_EQ(sent[std::size_t(k)].mid(5, 3), ScramblerTestBytes({0, k, 3}));
    }
    EXPECT_EQ(page->Channels[3].acIndex->count(), 10);
    EXPECT_EQ(page->Channels[0].acIndex->itemText(9), QString(20, u'J'));

    // A row that cannot be sent is refused before anything is cleared or sent.
    device.clearRequests();
    rows[4].caption = QStringLiteral("four");
    dialog.SetRows(rows);
    page->WriteAcTable();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(page->Channels[3].acIndex->count(), 10);
    EXPECT_FALSE(device.waitForRequests(1, 200));
}

// AC Table shows the table read from the card output the page is bound to and sends what the
// operator confirmed of it, whatever another scrambler of the program left in the one AC dialog; bound
// to a unit whose table was never read, it shows no row, sends nothing and says so.
TEST_F(ScramblerD91Page, AcTableSendsOnlyTheTableReadFromTheBoundUnit)
{
    const QByteArray get = head(panels::kScramblerAcGet);
    device.reply(get, get + ScramblerTestBytes({0, 0, 1}) + QByteArray::fromHex("0003414243020102"));
    page->ReadAcTable();
    const auto confirmAsShown = [this](QList<AcTableRow> *shown) {
        QTimer::singleShot(0, &dialog, [this, shown] {
            *shown = dialog.Rows();
            dialog.btnConfirm->click();
        });
        page->btnTableAC->click();
    };
    const AcTableRow ofA{QStringLiteral("0"), QStringLiteral("ABC"), QStringLiteral("0102")};
    const QByteArray setHead = head(panels::kScramblerAcSet);

    // Another scrambler read its unit's table into the dialog since.
    dialog.SetRows({{QStringLiteral("0"), QStringLiteral("XYZ"), QStringLiteral("0909")}});
    device.clearRequests();
    QList<AcTableRow> shown;
    confirmAsShown(&shown);
    EXPECT_EQ(shown, QList<AcTableRow>{ofA});
    ASSERT_TRUE(device.waitForRequests(1));
    ASSERT_TRUE(device.lastRequest().startsWith(setHead));
    EXPECT_TRUE(device.lastRequest().contains(QByteArray::fromHex("03414243020102")))
        << device.lastRequest().toHex(' ').toStdString();

    // Bound to B, never read: the dialog shows none of A's rows, and Confirm as shown sends nothing.
    FakeDevice b{QStringLiteral("127.0.0.3")};
    owner.SetDevice(b.ip(), b.port());
    dialog.SetRows({ofA});
    boxes.clear();
    confirmAsShown(&shown);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(b.waitForRequests(1, 300)) << b.lastRequest().toHex(' ').toStdString();
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: AC Table"))) << boxes.lastText().toStdString();
    // Rows the operator types for B are refused as well: its table was not read.
    QTimer::singleShot(0, &dialog, [this, ofA] {
        dialog.SetRows({ofA});
        dialog.btnConfirm->click();
    });
    page->btnTableAC->click();
    EXPECT_FALSE(b.waitForRequests(1, 300)) << b.lastRequest().toHex(' ').toStdString();
}

TEST_F(ScramblerD91Page, AcGetJoinsTheDatagramsAndAnEmptyReplyLeavesOneEmptyItem)
{
    device.replyMany(head(panels::kScramblerAcGet),
                     {head(panels::kScramblerAcGet) + ScramblerTestBytes({0, 0, 2}) + QByteArray::fromHex("01034f6e6502aabb"),
                      head(panels::kScramblerAcGet) + ScramblerTestBytes({0, 0, 2}) + QByteArray::fromHex("020354776f0000")});
    page->ReadAcTable();
    ASSERT_EQ(dialog.Rows().size(), 1);
    EXPECT_EQ(dialog.Rows()[0], (AcTableRow{QStringLiteral("1"), QStringLiteral("One"), QStringLiteral("AABB")}));
    for (const auto &ch : page->Channels) {
        ASSERT_EQ(ch.acIndex->count(), 2);
        EXPECT_EQ(ch.acIndex->itemText(1), QStringLiteral("Two"));
    }

    // A table longer than the receive buffer keeps the entries that fit whole.
    QByteArray stream;
    for (int i = 0; i < 40; ++i)
        stream += char(i) + QByteArray(1, char(20)) + QByteArray(20, 'N') + char(227) + QByteArray(227, '\x5A');
    std::vector<QByteArray> datagrams;
    for (qsizetype at = 0; at < stream.size(); at += 1998)
        datagrams.push_back(head(panels::kScramblerAcGet) + ScramblerTestBytes({0, 0, 6}) + stream.mid(at, 1998));
    device.clearScript();
    device.replyMany(head(panels::kScramblerAcGet), datagrams);
    page->ReadAcTable();
    EXPECT_EQ(dialog.Rows().size(), 32);
    EXPECT_EQ(page->Channels[0].acIndex->count(), 32);

    device.clearScript();
    device.reply(head(panels::kScramblerAcGet), head(panels::kScramblerAcGet) + ScramblerTestBytes({0, 0, 1}));
    page->ReadAcTable();
    EXPECT_TRUE(dialog.Rows().isEmpty());
    for (const auto &ch : page->Channels) {
        ASSERT_EQ(ch.acIndex->count(), 1);
        EXPECT_EQ(ch.acIndex->itemText(0), QString());
    }
}

// The owner's report list, with the main window's rows of failed exchanges (which name the unit as
// the tree does: here "unit").
class ScramblerTestReports : public TMainInterface
{
public:
    ScramblerTestReports()
        : m_previous(SetExchangeFailureReporter([this](const TExchangeFailure &failure) {
              rows << ExchangeFailureMessage(failure, QStringLiteral("unit"));
          }))
    {
    }
    ~ScramblerTestReports() override { SetExchangeFailureReporter(std::move(m_previous)); }
    ScramblerTestReports(const ScramblerTestReports &) = delete;
    ScramblerTestReports &operator=(const ScramblerTestReports &) = delete;
    void SetInfoBoxIp(const QString &) override {}
    void Notify(TfmDev *, int, int) override {}
    void AppendReport(int, const QString &, int, quint16, const QString &message) override { rows << message; }
    QStringList rows;

private:
    ExchangeFailureReporter m_previous;
};

TEST_F(ScramblerD91Page, AFailedAcGetIsReportedAndReplacesNothing)
{
    ScramblerTestReports reports;
    owner.SetMainInterface(&reports);
    const QList<AcTableRow> kept{{QStringLiteral("5"), QStringLiteral("Kept"), QStringLiteral("0102")}};
    const QByteArray get = head(panels::kScramblerAcGet);
    const QByteArray entry = QByteArray::fromHex("01034f6e6502aabb");
    struct Case
    {
        const char *what;
        std::vector<QByteArray> datagrams; // none: a silent device
        const char *told;
    };
    const Case cases[] = {
        {"silent", {}, "no reply"},
        {"a count past the table's pages", {get + ScramblerTestBytes({0, 0, 200}) + entry}, "announces 200"},
        {"a short datagram", {get.left(4)}, "not valid"},
        {"a lost page", {get + ScramblerTestBytes({0, 0, 3}) + entry, get + ScramblerTestBytes({0, 0, 3}) + entry},
         "lost datagrams (2 of 3"},
        {"another request's reply", {get.left(2) + '\xEE' + get.mid(3) + ScramblerTestBytes({0, 0, 1}) + entry},
         "not echoed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.clearScript();
        if (c.datagrams.empty())
            device.silence(get);
        else
            device.replyMany(get, c.datagrams);
        dialog.SetRows(kept);
        for (const auto &ch : page->Channels) {
            ch.acIndex->clear();
            ch.acIndex->addItem(QStringLiteral("Kept"));
        }
        reports.rows.clear();
        QElapsedTimer took;
        took.start();
        page->ReadAcTable();
        EXPECT_LT(took.elapsed(), 4000) << "the wait is bounded by the table's pages";
        EXPECT_EQ(dialog.Rows(), kept) << "the list a later Confirm writes back stays as it was";
        for (const auto &ch : page->Channels) {
            ASSERT_EQ(ch.acIndex->count(), 1);
            EXPECT_EQ(ch.acIndex->itemText(0), QStringLiteral("Kept"));
        }
        ASSERT_EQ(reports.rows.size(), 1);
        // The row names the unit, its address, the table and the card and output it was read for.
        for (const QString &part : {QStringLiteral("unit %1:%2").arg(device.ip()).arg(device.port()),
                                    QStringLiteral("AC table (card "), QString::fromLatin1(c.told)})
            EXPECT_TRUE(reports.rows[0].contains(part)) << reports.rows[0].toStdString();
    }
    owner.SetMainInterface(nullptr);
}

TEST_F(ScramblerD91Page, ACancelledAcGetChangesNothing)
{
    ScramblerTestReports reports;
    owner.SetMainInterface(&reports);
    const QByteArray get = head(panels::kScramblerAcGet);
    // The first of three pages comes; the others would take a second each.
    device.replyMany(get, {get + ScramblerTestBytes({0, 0, 3}) + QByteArray::fromHex("01034f6e6502aabb")});
    const QList<AcTableRow> kept{{QStringLiteral("5"), QStringLiteral("Kept"), QStringLiteral("0102")}};
    dialog.SetRows(kept);
    InstallDeviceJobWatcher([](const TDeviceJobView &view) {
        if (view.done >= 1)
            view.cancel();
    });
    page->ReadAcTable();
    InstallDeviceJobWatcher({});
    EXPECT_EQ(dialog.Rows(), kept);
    // The operator's own Cancel is no fault of the unit: it is told once, as a cancel.
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(reports.rows.front().endsWith(QStringLiteral("cancelled; nothing was changed")))
        << reports.rows.front().toStdString();
    EXPECT_EQ(requestsWith(get), 1);
    owner.SetMainInterface(nullptr);
}

TEST_F(ScramblerD91Page, TreeMarksFollowTheMasksAndTheClicks)
{
    panels::ScramblerConfig config;
    config.bytes = ScramblerTestBlock();
    config.setMask(2, 0xFFFFFFFF);
    config.setMask(3, 0xF0000001); // bits past the program's two components
    script(config.bytes, {{"News", {{0x101, 2}}}, {"Radio", {{0x102, 3}, {0x103, 4}}}, {"Empty", {}},
                          {"Two", {{0x104, 2}, {0x105, 4}}}});
    page->btnRefresh->click();
    const auto checked = [](QTreeWidgetItem *item) { return item->checkState(0) == Qt::Checked; };
    EXPECT_TRUE(checked(program(0)));
    EXPECT_FALSE(checked(program(1)));
    EXPECT_TRUE(checked(program(2))); // no streams
    EXPECT_FALSE(checked(program(3)));
    EXPECT_TRUE(checked(program(3)->child(3)));
    EXPECT_FALSE(checked(program(3)->child(4)));

    // A click on the program's check indicator sets all its components.
    page->resize(600, 800);
    page->show();
    page->PrgTree->expandAll();
    QStyleOptionViewItem option;
    option.initFrom(page->PrgTree->viewport());
    option.rect = page->PrgTree->visualItemRect(program(1));
    option.features = QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator =
        page->PrgTree->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, page->PrgTree);
    QTest::mouseClick(page->PrgTree->viewport(), Qt::LeftButton, {}, indicator.center());
    EXPECT_TRUE(checked(program(1)));
    EXPECT_TRUE(checked(program(1)->child(3)) && checked(program(1)->child(4)));
    program(1)->child(3)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(checked(program(1)));
    program(1)->child(4)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(checked(program(1)));
    program(1)->child(4)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(checked(program(1)));

    // Selecting a program shows its entries; entering one stores it for that program.
    page->PrgTree->setCurrentItem(program(1)->child(0));
    EXPECT_EQ(page->CurrentProgramIndex(), 1);
    page->PrgTree->setCurrentItem(program(1));
    EXPECT_EQ(page->Edit45->text(), QStringLiteral("Radio"));
    EXPECT_EQ(page->Channels[1].ecmPid->text(), QStringLiteral("%1").arg(page->Config().ecmPid(1, 1), 4, 16, QLatin1Char('0')).toUpper());
    page->Channels[0].acIndex->setCurrentIndex(0);
    EXPECT_EQ(page->Config().acIndex(0, 1), 0);

    // With the root selected an entry goes to position 0; with nothing selected nowhere.
    page->PrgTree->setCurrentItem(page->PrgTree->topLevelItem(0));
    page->Channels[0].ecmPid->setText(QStringLiteral("1F"));
    leave(page->Channels[0].ecmPid);
    EXPECT_EQ(page->Channels[0].ecmPid->text(), QStringLiteral("001F"));
    EXPECT_EQ(page->Config().ecmPid(0, 0), 0x1F);
    page->PrgTree->setCurrentItem(nullptr);
    EXPECT_EQ(page->CurrentProgramIndex(), -1);
    page->Channels[0].ecmPid->setText(QStringLiteral("0AB"));
    leave(page->Channels[0].ecmPid);
    page->Channels[0].ecmId->setText(QStringLiteral("12"));
    leave(page->Channels[0].ecmId);
    EXPECT_EQ(page->Config().ecmPid(0, 0), 0x1F);
    EXPECT_EQ(page->Config().ecmId(0, 0), config.ecmId(0, 0));

    // At Confirm the masks go back as read with only the components clicked put over them: a box
    // not clicked, a bit past the program's components and a program without components stay.
    page->btnConfirm->click();
    panels::ScramblerConfig sent;
    sent.bytes = sentBlock();
    ASSERT_EQ(sent.bytes.size(), panels::kScramblerBlockSize);
    EXPECT_EQ(sent.mask(0), 0x1u);
    EXPECT_EQ(sent.mask(1), 0x2u);
    EXPECT_EQ(sent.mask(2), 0xFFFFFFFFu);
    EXPECT_EQ(sent.mask(3), 0xF0000001u);
    for (int p = 4; p < 32; ++p)
        EXPECT_EQ(sent.mask(p), config.mask(p)) << p;
    EXPECT_EQ(sent.ecmPid(0, 0), 0x1F);
    EXPECT_EQ(sent.acIndex(0, 1), 0);

    // A component clicked off clears its bit alone; the marks sent are the ones shown from then on.
    program(3)->child(3)->setCheckState(0, Qt::Unchecked);
    page->btnConfirm->click();
    sent.bytes = sentBlock();
    EXPECT_EQ(sent.mask(3), 0xF0000000u);
    EXPECT_EQ(sent.mask(1), 0x2u);
    program(1)->child(4)->setCheckState(0, Qt::Unchecked);
    page->btnConfirm->click();
    sent.bytes = sentBlock();
    EXPECT_EQ(sent.mask(1), 0u);
    EXPECT_EQ(sent.mask(3), 0xF0000000u);
}

// Only a program list read whole replaces the tree: a silent count or record keeps the programs of
// this output (and their marks); a list not read of another output leaves the tree empty.
TEST_F(ScramblerD91Page, AProgramListNotReadWholeKeepsTheTreeOfItsOutput)
{
    const std::vector<ScramblerTestProgram> programs{{"News", {{0x101, 2}}}, {"Radio", {{0x102, 3}}}};
    const QByteArray silent[] = {head(0x13), head(0x14) + char(1)};
    for (const QByteArray &request : silent) {
        SCOPED_TRACE(request.toHex().toStdString());
        device.clearScript();
        script(ScramblerTestBlock(), programs);
        page->btnRefresh->click();
        ASSERT_EQ(page->PrgTree->topLevelItem(0)->childCount(), 2);
        device.silence(request);
        page->btnRefresh->click();
        ASSERT_EQ(page->PrgTree->topLevelItem(0)->childCount(), 2);
        EXPECT_EQ(page->Edit45->text(), QStringLiteral("News"));
        EXPECT_EQ(program(0)->checkState(0), Qt::Checked); // mask 1 of the block read again
    }
    page->SetOutCh(3);
    page->btnRefresh->click();
    EXPECT_EQ(page->PrgTree->topLevelItem(0)->childCount(), 0);
}

TEST_F(ScramblerD91Page, ProgramsPastThe32ndAreListedWithoutEntries)
{
    std::vector<ScramblerTestProgram> programs(33, ScramblerTestProgram{"P", {{0x100, 2}}});
    script(ScramblerTestBlock(), programs);
    page->btnRefresh->click();
    ASSERT_EQ(page->PrgTree->topLevelItem(0)->childCount(), 33);
    page->PrgTree->setCurrentItem(program(32));
    EXPECT_FALSE(page->Channels[0].ecmPid->isEnabled());
    EXPECT_TRUE(page->Channels[0].ecmPid->text().isEmpty());
    EXPECT_FALSE(program(32)->flags() & Qt::ItemIsUserCheckable);
    const QByteArray before = page->Config().bytes;
    page->Channels[0].ecmPid->setText(QStringLiteral("1F"));
    leave(page->Channels[0].ecmPid);
    EXPECT_EQ(page->Config().bytes, before);
    page->PrgTree->setCurrentItem(program(31));
    EXPECT_TRUE(page->Channels[0].ecmPid->isEnabled());
}

TEST_F(ScramblerD91Page, LinkStatusLightsTheSelectedChannelAndWritesTheRate)
{
    page->ResetView(true);
    EXPECT_EQ(page->PrgTree->topLevelItem(0)->text(0), QStringLiteral("ASI IN (0 Mbps)"));
    const QColor green(0, 128, 0);
    const QColor red(255, 0, 0);
    const struct {
        QByteArray status;
        int tab;
        const char *root;
        bool ecmgUp;
        bool emmgUp;
        const char *ecmgLabel;
    } cases[] = {
        {QByteArray::fromHex("01000000" "00000000" "00009664"), 0, "ASI IN (38.5 Mbps)", true, false, "ECMG1"},
        {QByteArray::fromHex("01000000" "00010000" "000001f4"), 1, "ASI IN (0.5 Mbps)", false, true, "ECMG2"},
        {QByteArray::fromHex("01010101" "01010101" "00000000"), 3, "ASI IN (0 Mbps)", true, true, "ECMG4"},
    };
    for (const auto &c : cases) {
        device.clearScript();
        device.echoWith(head(panels::kScramblerLinkStatus), c.status + QByteArray(20, '\0'));
        page->pgc->setCurrentIndex(c.tab);
        poll();
        EXPECT_EQ(page->PrgTree->topLevelItem(0)->text(0).toStdString(), c.root);
        EXPECT_EQ(page->shpEcmg1->brushColor(), c.ecmgUp ? green : red) << c.root;
        EXPECT_EQ(page->shpEmmg1->brushColor(), c.emmgUp ? green : red) << c.root;
        EXPECT_EQ(page->Label155->text().toStdString(), c.ecmgLabel);
        EXPECT_EQ(page->Label258->text().right(1), page->Label155->text().right(1));
    }
    // A reply too short for its status bytes counts as none: red lamps, caption kept.
    device.clearScript();
    device.echoWith(head(panels::kScramblerLinkStatus), QByteArray::fromHex("0101010101010101"));
    poll();
    EXPECT_EQ(page->shpEcmg1->brushColor(), red);
    EXPECT_EQ(page->PrgTree->topLevelItem(0)->text(0), QStringLiteral("ASI IN (0 Mbps)"));
}

TEST_F(ScramblerD4FPage, LinkPollLeavesTheWindowFreeAndSkipsWhileOneIsOut)
{
    // The device stays silent: the poll returns at once with its read out, a second one is skipped,
    // and the lamps go red when the read gives up.
    page->PollLinkStatus();
    EXPECT_TRUE(page->LinkPollPending());
    page->PollLinkStatus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->LinkPollPending(); }, 5000));
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(page->shpEcmg1->brushColor(), QColor(255, 0, 0));
    EXPECT_EQ(page->shpEmmg1->brushColor(), QColor(255, 0, 0));
}

TEST_F(ScramblerD4FPage, LittleEndianRateUnderTheInputCaptionAndNoCryptoMinimum)
{
    page->TypeByte = 0x5B;
    page->SwapBytes = false;
    page->ResetView(true);
    EXPECT_EQ(page->PrgTree->topLevelItem(0)->text(0), QStringLiteral("Input (0 Mbps)"));
    device.echoWith(head(panels::kScramblerLinkStatus), QByteArray::fromHex("00000000" "00000000" "64960000") + QByteArray(20, '\0'));
    poll();
    EXPECT_EQ(page->PrgTree->topLevelItem(0)->text(0), QStringLiteral("Input (38.5 Mbps)"));
    EXPECT_TRUE(page->btnTessaly->isHidden());

    page->edtCryptoPeriod->setText(QStringLiteral("1"));
    leave(page->edtCryptoPeriod);
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ScramblerD91Page, FieldChecksDifferPerChannelAsTabled)
{
    EXPECT_FALSE(page->btnTessaly->isHidden());
    const auto ch = [this](int c) -> const TfmScramblerPage::ChannelControls & { return page->Channels[std::size_t(c)]; };
    // Typed keys, then the exit: CH1 and CH2 correct their text, CH3 and CH4 keep it.
    const struct {
        const char *what;
        QLineEdit *edit;
        const char *typed;
        const char *shown;
        const char *message;
    } cases[] = {
        {"CH1 ECMG IP", ch(0).ecmgIp, "1a92.168.1.x300", "192.168.1.300", "IP Address Error"},
        {"CH3 ECMG IP", ch(2).ecmgIp, "192.168.1.300", "192.168.1.300", ""},
        {"CH1 ECMG port", ch(0).ecmgPort, "7x0000", "64000", ""},
        {"CH3 ECMG port", ch(2).ecmgPort, "70000", "70000", ""},
        {"CH2 EMMG UDP port", ch(1).emmgUdpPort, "0", "1", ""},
        {"CH1 EMMG TCP port takes hex keys", ch(0).emmgTcpPort, "1f", "1f", "'1f' is not a valid integer value"},
        {"CH2 EMMG TCP port", ch(1).emmgTcpPort, "1f", "1", ""},
        {"CH1 Super_CAS_ID", ch(0).superCasId, "1A2B", "00001A2B", ""},
        {"CH3 Super_CAS_ID", ch(2).superCasId, "1A2B", "1A2B", ""},
        {"CH2 ECM CH ID", ch(1).ecmChId, "x", "", "channel param not allow empty"},
        {"CH4 ECM CH ID", ch(3).ecmChId, "", "", ""},
        {"CH1 EMM PID", ch(0).emmPid, "1F", "001F", ""},
        {"CH1 EMM PID range", ch(0).emmPid, "2000", "2000", "Range Hex(0--1fff)"},
        {"CH3 EMM PID", ch(2).emmPid, "1F", "1F", ""},
        {"CH4 EMM PID empty", ch(3).emmPid, "", "", "param not allow empty"},
        {"crypto period", page->edtCryptoPeriod, "4a", "4", "input value very small"},
        {"bitrate", page->edtScramblerOutputStream, "", "", "param not allow empty"},
    };
    for (const auto &c : cases) {
        boxes.clear();
        c.edit->clear();
        QTest::keyClicks(c.edit, QLatin1String(c.typed));
        leave(c.edit);
        EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.what;
        EXPECT_EQ(boxes.lastText().toStdString(), c.message) << c.what;
    }

    // Strict fields take no pasted text.
    const struct {
        QLineEdit *edit;
        bool pastes;
    } paste[] = {{ch(0).ecmgIp, true}, {ch(2).ecmgIp, false}, {ch(2).ecmgPort, true}, {ch(3).ecmgPort, false},
                 {ch(2).emmPid, true}, {ch(3).emmPid, false}};
    for (const auto &p : paste) {
        QObject *filter = p.edit->findChild<QObject *>(QStringLiteral("charKeyFilter"));
        ASSERT_NE(filter, nullptr);
        QKeyEvent key(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(kKeyPaste)));
        EXPECT_EQ(filter->eventFilter(p.edit, &key), !p.pastes) << p.edit->objectName().toStdString();
    }

    // The EMMG mode of CH1 and CH2 switches the port edits; CH3 and CH4 have no such handler.
    ch(0).emmgTcpPort->setText(QStringLiteral("100"));
    ch(0).emmgUdpPort->setText(QStringLiteral("200"));
    ch(0).emmgMode->setCurrentIndex(1);
    EXPECT_TRUE(ch(0).emmgUdpPort->isEnabled());
    EXPECT_FALSE(ch(0).emmgTcpPort->isEnabled());
    EXPECT_TRUE(ch(0).emmgTcpPort->text().isEmpty());
    EXPECT_EQ(ch(0).emmgUdpPort->text(), QStringLiteral("200"));
    ch(0).emmgMode->setCurrentIndex(0);
    EXPECT_TRUE(ch(0).emmgTcpPort->isEnabled());
    EXPECT_TRUE(ch(0).emmgUdpPort->text().isEmpty());
    ch(2).emmgTcpPort->setText(QStringLiteral("100"));
    ch(2).emmgMode->setCurrentIndex(1);
    EXPECT_TRUE(ch(2).emmgTcpPort->isEnabled());
    EXPECT_EQ(ch(2).emmgTcpPort->text(), QStringLiteral("100"));
}

// The four page classes are rows of one profile table: what each row changes shows on the page.
// The 0x4F card's scrambler page under its panel: bound to B after A was read, it shows nothing of
// A's configuration (ECMG address, CAS ID, EMM PID); a failed read of B leaves the not-read state,
// is told, and the panel's line names the configuration as not read, also when another part of B
// was read.
TEST(ScramblerPageUnderAPanel, AFailedReadOfBShowsNothingOfAAndIsTold)
{
    SetLanguage(kLanguageEnglish);
    FakeDevice a;
    FakeDevice b;
    test::ReportRecorder reports;
    TfmDev panel;
    panel.SetMainInterface(&reports);
    auto *page = new TfmD4FScrambler(&panel);
    page->TypeByte = 0x4F; // as the 0x4F multiplex page sets it
    page->InitUI();
    page->Owner = &panel;
    page->SetCard(1);
    page->SetOutCh(2);
    const QByteArray get = ScramblerTestBytes({0x47, 0x4F, panels::kScramblerConfigGet, 1, 2});
    a.echoWith(get, ScramblerTestBlock());
    panel.SetDevice(a.ip(), a.port());
    ASSERT_TRUE(page->ReadConfig());
    const TfmScramblerPage::ChannelControls &ch = page->Channels[0];
    const QStringList ofA{ch.ecmgIp->text(), ch.superCasId->text(), ch.emmPid->text()};
    EXPECT_EQ(ofA[0], QStringLiteral("10.0.0.1"));

    b.silence(get);
    panel.SetDevice(b.ip(), b.port());
    reports.rows.clear();
    EXPECT_FALSE(page->ReadConfig());
    const QStringList shown{ch.ecmgIp->text(), ch.superCasId->text(), ch.emmPid->text()};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(shown[i], ofA[i]) << i;
    EXPECT_FALSE(page->btnConfirm->isEnabled());
    // The row names the block whose read failed, with its card and output.
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QLatin1String("scrambler configuration (card 1, output 2): "))) << reports.rows[0].toStdString();
    EXPECT_FALSE(reports.rows[0].contains(QLatin1String("AC table"))) << reports.rows[0].toStdString();
    EXPECT_FALSE(panel.ReadStateLabel()->isHidden());

    NoteDeviceRead(page); // another part of B came
    EXPECT_FALSE(panel.ReadStateLabel()->isHidden());
    EXPECT_EQ(panel.ReadStateLabel()->text(),
              QStringLiteral("Not read from this device: scrambler configuration (card 1, output 2)."));
    b.echoWith(get, ScramblerTestBlock());
    ASSERT_TRUE(page->ReadConfig());
    EXPECT_TRUE(panel.ReadStateLabel()->isHidden());
}

TEST(ScramblerPageClasses, EachClassFollowsItsProfileRow)
{
    SetLanguage(kLanguageEnglish);
    MessageBoxRecorder boxes;
    FakeDevice device;
    TfmDev owner;
    owner.SetDevice(device.ip(), device.port());
    const struct {
        const char *what;
        std::function<TfmScramblerPage *()> make;
        int type;
        bool psiSi;
        const char *cryptoMessage;
        const char *root;
        const char *protocolShown;
        const char *programTab;
    } classes[] = {
        {"0x91", [] { return new TfmD91Scrambler; }, 0x91, true, "input value very small", "ASI IN (0 Mbps)", "2", "Program"},
        {"0x4A", [] { return new TfmD4AScrambler; }, 0x4A, false, "input value very small", "ASI IN (0 Mbps)", "2", "program"},
        {"0x4D", [] { return new TfmD4DScrambler; }, 0x4D, false, "input value very small", "ASI IN (0 Mbps)", "3", "program"},
        {"0x4F", [] { return new TfmD4FScrambler; }, 0, false, "", "Input (0 Mbps)", "2", "program"},
    };
    QByteArray block(panels::kScramblerBlockSize, '\0');
    for (int c = 0; c < 4; ++c)
        block[c * 284 + 22] = 3;
    for (const auto &c : classes) {
        boxes.clear();
        device.clearScript();
        std::unique_ptr<TfmScramblerPage> page(c.make());
        // The owner fields may come before InitUI.
        page->Owner = &owner;
        if (c.type == 0)
            page->TypeByte = 0x4F;
        page->SetCard(1);
        page->SetOutCh(2);
        page->InitUI();
        const QByteArray head = ScramblerTestBytes({0x47, int(page->TypeByte), panels::kScramblerConfigGet, 1, 2});
        device.echoWith(head, block);
        const QByteArray acGet = ScramblerTestBytes({0x47, int(page->TypeByte), panels::kScramblerAcGet, 1, 2});
        device.reply(acGet, acGet + ScramblerTestBytes({0, 0, 1}));
        EXPECT_EQ(page->TypeByte, c.type ? std::uint32_t(c.type) : 0x4Fu) << c.what;
        EXPECT_EQ(!page->btnTessaly->isHidden(), c.psiSi) << c.what;
        EXPECT_EQ(page->PageControl2->tabText(0).toStdString(), c.programTab) << c.what;
        page->ResetView(true);
        EXPECT_EQ(page->PrgTree->topLevelItem(0)->text(0).toStdString(), c.root) << c.what;
        page->edtCryptoPeriod->setText(QStringLiteral("1"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(page->edtCryptoPeriod, &out);
        EXPECT_EQ(boxes.lastText().toStdString(), c.cryptoMessage) << c.what;
        page->btnRefresh->click();
        EXPECT_TRUE(page->btnConfirm->isEnabled()) << c.what;
        EXPECT_EQ(page->Channels[2].protocolVersion->currentText().toStdString(), c.protocolShown) << c.what;
    }
}

} // namespace
} // namespace orvik
