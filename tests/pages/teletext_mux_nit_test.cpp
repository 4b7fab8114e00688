/*
 * Drives the NIT controls of the teletext mux page against a fake device and checks the datagram
 * bytes, the list file and the enabled state of the buttons. The fixture hands the page its
 * dialog, its file path and a short timeout, so no test waits for an operator. Rows enter through
 * SetNitRows, a loaded file or the Add dialog, and Send turns them with the network texts and the
 * optional private descriptor into one request. The last test switches the host to a second device
 * and checks that nothing typed for the first reaches it.
 */
#include "editors/nit/tabout_box4.h"
#include "pages/core/mux_shared_state.h"
#include "pages/page_test_host.h"
#include "pages/teletext_mux_page.h"
#include "support/fake_device.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::MuxNitRow;

// The items follow the list's column order, so the second one is the frequency: 474 typed into the
// dialog's Edit3 comes back there.
MuxNitRow teleNitPageRow(const char *tsId, std::initializer_list<const char *> items)
{
    MuxNitRow row{QString::fromLatin1(tsId), {}};
    for (const char *item : items)
        row.items << QString::fromLatin1(item);
    return row;
}

// Taking ints lets a list hold 0x00 and values above 0x7F without casts, and a zero byte stays
// data instead of ending a string.
QByteArray teleNitPageBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Serves both as the key of the scripted exchange and as the reply itself, since an echo of these
// three bytes is enough for Send to report success.
const QByteArray kTeleNitHead = teleNitPageBytes({0x47, 0x43, 0x04});

class TeletextMuxNitTest : public ::testing::Test {
protected:
    TeletextMuxNitTest() : host(device), shared(timer, [] { return 12; }), page(host, shared)
    {
        page.NitDialog = [this] { return &nitDialog; };
        // The flag is ignored, so Save and Load both use whatever path chosenFile holds at that
        // moment.
        page.ChooseNitFile = [this](bool) { return chosenFile; };
        page.NitTimeoutMs = 300;
    }

    // Members are built in declaration order, so device must stay before host, timer before
    // shared, and host and shared before page, whose constructors take them.
    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    pages::TMuxSharedState shared;
    TAboutBox4 nitDialog;
    pages::TTeletextMuxPage page;
    QString chosenFile;
    QTemporaryDir dir;
};

TEST_F(TeletextMuxNitTest, SendCarriesThePrivateDescriptorAndRefusesBadTexts)
{
    device.reply(kTeleNitHead, kTeleNitHead);
    page.SetNitRows({teleNitPageRow("1", {"1", "474", "6.875", "64QAM"})});
    page.CheckBox10->setChecked(true);
    // setChecked() emits no clicked() signal, so the click handler is run by hand.
    page.CheckBox10Click();
    EXPECT_TRUE(page.GroupBox58->isEnabled());
    page.Edit122->setText(QStringLiteral("F0"));
    page.Edit121->setText(QStringLiteral("0A0B0C"));
    page.BitBtn68->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("NIT Send OK."));
    const QByteArray sent = device.lastRequest();
    ASSERT_EQ(sent.size(), 2048);
    // After the three command bytes comes a transport packet header for PID 0x0010, then a zero
    // pointer field, so the section starts at offset 8.
    EXPECT_EQ(sent.left(8), teleNitPageBytes({0x47, 0x43, 0x04, 0x47, 0x40, 0x10, 0x10, 0x00}));
    // table id, section length 42 (name 5 + private 5 + one entry), network id 1, version 1
    EXPECT_EQ(sent.mid(8, 6), teleNitPageBytes({0x40, 0xF0, 0x2A, 0x00, 0x01, 0xC3}));
    // The low 12 bits hold the length of the network descriptors: 5 bytes of name plus 5 of
    // private descriptor. The first starts at offset 18, which puts the private one at 23.
    EXPECT_EQ(sent.mid(16, 2), teleNitPageBytes({0xF0, 10}));
    EXPECT_EQ(sent.mid(23, 5), teleNitPageBytes({0xF0, 0x03, 0x0A, 0x0B, 0x0C}));
    // The same 1 is in the section's version byte: 0xC3 is 11 00001 1, with the version in the
    // middle five bits.
    EXPECT_EQ(shared.NitVersionCounter, 1);

    // An odd data text is told and nothing is sent; the version stays.
    struct Case {
        const char *tag;
        const char *data;
        const char *message;
    };
    // Both cases keep a valid tag, so the data text alone causes the refusal: "0A0" leaves a half
    // byte and "" gives no value.
    const Case cases[] = {{"F0", "0A0", "Parameter can not be odd number"}, {"F0", "", "Please Input Value"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data);
        device.clearRequests();
        page.Edit122->setText(QString::fromLatin1(c.tag));
        page.Edit121->setText(QString::fromLatin1(c.data));
        page.BitBtn68->click();
        EXPECT_EQ(messages.lastText(), QString::fromLatin1(c.message));
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_FALSE(page.Edit121Exit());
    }
    EXPECT_EQ(shared.NitVersionCounter, 1);

    // Without the descriptor the section is 3 bytes + 37; a silent device is a failure.
    page.CheckBox10->setChecked(false);
    // The fake device still records the request it does not answer, so its bytes can be checked
    // after the failure.
    device.silence(kTeleNitHead);
    page.BitBtn68->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("NIT Send Failed."));
    EXPECT_EQ(device.lastRequest().mid(8, 3), teleNitPageBytes({0x40, 0xF0, 0x25}));
}

TEST_F(TeletextMuxNitTest, ListFileRoundTripsWithItsTextsAndOtherFilesAreRefused)
{
    const std::vector<MuxNitRow> rows{teleNitPageRow("1", {"1", "474", "6.875", "64QAM"}),
                                      teleNitPageRow("2", {"1", "482", "6.9", "256QAM"})};
    page.SetNitRows(rows);
    page.Edit119->setText(QStringLiteral("77"));
    page.Edit120->setText(QStringLiteral("Teletext"));
    page.CheckBox10->setChecked(true);
    page.Edit122->setText(QStringLiteral("F1"));
    page.Edit121->setText(QStringLiteral("0102"));
    chosenFile = dir.filePath(QStringLiteral("nit.bin"));
    page.BitBtn72Click();
    ASSERT_EQ(QFile(chosenFile).size(), 4368);

    page.RefreshTeletextMuxTab();
    // The refresh empties the rows, but these three controls are reset by hand so that their later
    // values can only come from the file.
    page.CheckBox10->setChecked(false);
    page.Edit121->clear();
    page.Edit122->clear();
    EXPECT_EQ(page.ListView8->topLevelItemCount(), 0);
    EXPECT_FALSE(page.BitBtn68->isEnabled());
    EXPECT_EQ(page.Edit119->text(), QStringLiteral("1"));

    page.BitBtn73->click();
    EXPECT_EQ(page.NitRows(), rows);
    EXPECT_TRUE(page.BitBtn68->isEnabled());
    EXPECT_EQ(page.Edit119->text(), QStringLiteral("77"));
    EXPECT_EQ(page.Edit120->text(), QStringLiteral("Teletext"));
    EXPECT_TRUE(page.CheckBox10->isChecked());
    EXPECT_TRUE(page.GroupBox58->isEnabled());
    EXPECT_EQ(page.Edit121->text(), QStringLiteral("0102"));
    EXPECT_EQ(page.Edit122->text(), QStringLiteral("F1"));

    // A text past its 64-character field is refused at Save: the file stays as it was.
    page.Edit120->setText(QString(65, QLatin1Char('N')));
    // Cleared so that the count of 1 belongs to this Save alone.
    messages.clear();
    page.BitBtn72Click();
    EXPECT_EQ(messages.count(), 1);
    // Loading again shows what is on disk: "Teletext" replaces the 65 characters only if the
    // refused Save left the earlier file intact.
    page.BitBtn73->click();
    EXPECT_EQ(page.Edit120->text(), QStringLiteral("Teletext"));

    // A file of another length.
    const QString shortFile = dir.filePath(QStringLiteral("short.bin"));
    QFile out(shortFile);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray(200, '\0'));
    // Closing flushes the 200 bytes to disk before the page opens the file.
    out.close();
    chosenFile = shortFile;
    page.BitBtn73->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("File type is wrong "));
    // The previous load had filled the list, so a refused file also clears the rows already shown.
    EXPECT_EQ(page.ListView8->topLevelItemCount(), 0);
}

TEST_F(TeletextMuxNitTest, AddTakesTheDialogsRowAndReplaceNitEnablesTheList)
{
    EXPECT_FALSE(page.BitBtn69->isEnabled());
    EXPECT_TRUE(page.BitBtn73->isEnabled());
    page.CheckBox9->click();
    EXPECT_TRUE(page.BitBtn69->isEnabled());
    EXPECT_TRUE(page.ListView8->isEnabled());
    EXPECT_FALSE(page.BitBtn68->isEnabled());

    QStringList shown;
    // Queued before the click because Add blocks in the dialog's own event loop; the timer fires
    // inside it, reads the preset texts, then fills and confirms the dialog.
    QTimer::singleShot(0, &nitDialog, [&] {
        shown = {nitDialog.Edit1->text(), nitDialog.Edit2->text(), nitDialog.Edit3->text(), nitDialog.Edit4->text()};
        nitDialog.Edit3->setText(QStringLiteral("474"));
        nitDialog.ComboBox1->setCurrentIndex(5);
        nitDialog.BitBtn1->click();
    });
    page.BitBtn69->click();
    EXPECT_EQ(shown, QStringList({QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("100"), QStringLiteral("6.875")}));
    ASSERT_EQ(page.NitRows().size(), 1u);
    EXPECT_EQ(page.NitRows()[0], teleNitPageRow("1", {"1", "474", "6.875", "256QAM"}));
    EXPECT_TRUE(page.BitBtn68->isEnabled());
}

// Send carries the NIT the operator typed for the unit bound. Typed for A (a row from Add, a private
// descriptor) it goes to A; once the window selects B, Send waits for rows typed for B, and what B then
// receives carries B's row and nothing typed for A.
TEST_F(TeletextMuxNitTest, SendCarriesNothingTypedForAnotherUnit)
{
    FakeDevice b(QStringLiteral("127.0.0.3"));
    // Both units would answer, so a missing request to B cannot be put down to a silent device.
    for (FakeDevice *unit : {&device, &b})
        unit->reply(kTeleNitHead, kTeleNitHead);
    const auto addRow = [&](const QString &frequency) {
        QTimer::singleShot(0, &nitDialog, [&, frequency] {
            nitDialog.Edit3->setText(frequency);
            nitDialog.BitBtn1->click();
        });
        page.BitBtn69->click();
    };
    // Key clicks emit textEdited as an operator's typing does, which setText() would not;
    // selectAll() makes the new text replace the old.
    const auto type = [](QLineEdit *edit, const QString &text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    page.CheckBox9->click();
    addRow(QStringLiteral("474"));
    page.CheckBox10->click();
    type(page.Edit122, QStringLiteral("F0"));
    type(page.Edit121, QStringLiteral("0A0B0C"));
    page.BitBtn68->click();
    // Without a send to A that carries these values, their absence from B's request would prove
    // nothing.
    ASSERT_EQ(device.requestCount(), 1u) << "no positive control on A";
    // A's frequency (BCD) and private descriptor, as the NIT carries them.
    const std::vector<QByteArray> typedForA{teleNitPageBytes({0x04, 0x74, 0x00, 0x00}),
                                            teleNitPageBytes({0xF0, 0x03, 0x0A, 0x0B, 0x0C})};
    for (const QByteArray &value : typedForA)
        EXPECT_TRUE(device.lastRequest().contains(value)) << value.toHex(' ').toStdString();

    // The selection moves first, then the kept state is dropped and the tab refreshed, so the page
    // is rebuilt with B already selected.
    host.select(b);
    ForgetKeptState(&page);
    page.RefreshTeletextMuxTab();
    EXPECT_FALSE(page.BitBtn68->isEnabled());
    page.BitBtn68->click();
    EXPECT_EQ(b.requestCount(), 0u);
    page.CheckBox9->click();
    addRow(QStringLiteral("578"));
    page.BitBtn68->click();
    ASSERT_EQ(b.requestCount(), 1u) << "no positive control on B";
    EXPECT_TRUE(b.lastRequest().contains(teleNitPageBytes({0x05, 0x78, 0x00, 0x00})));
    // An empty result means that neither of A's values occurs in the requests B received.
    EXPECT_EQ(ValuesOfAIn(b.requests(), typedForA), "");
}

} // namespace
} // namespace orvik::test
