/*
 * Opens the SPTS entry dialog on a 60-byte buffer, edits its fields as an operator would and
 * checks which bytes come back. The fixture fills the buffer with known values, and execute()
 * schedules an edit callback before it enters the blocking Execute call. The callback has to close
 * the dialog by OK or reject, since the call runs until then. OK gives 1 and writes the entry,
 * while reject gives 2 and leaves the bytes alone.
 */
#include "editors/programs/dlg_spts.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace orvik {
namespace {

class DlgSptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // 0xEE marks the bytes the fixture does not set, so a stray write past the edited fields
        // shows up at entry[26] or entry[59].
        entry.fill(0xEE);
        entry[0] = 1;
        entry[1] = 38;
        entry[2] = 0xFF; // port 65535, low byte first
        entry[3] = 0xFF;
        const std::uint8_t source[4] = {10, 0, 0, 1};
        std::copy(source, source + 4, entry.begin() + 4);
        const std::uint8_t mac[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        std::copy(mac, mac + 6, entry.begin() + 20);
    }

    // Runs Execute and lets `edit` work on the shown dialog.
    int execute(const std::function<void(TdlgSpts &)> &edit)
    {
        // The zero timer fires only once Execute runs its event loop, so it has to be queued
        // first; queued after the blocking call it would come too late.
        QTimer::singleShot(0, &dialog, [&] { edit(dialog); });
        return dialog.Execute(entry);
    }

    std::array<std::uint8_t, 60> entry{};
    TdlgSpts dialog;
};

TEST_F(DlgSptsTest, LoadsEditsAndWritesOnlyTheEditedBytes)
{
    const int result = execute([](TdlgSpts &d) {
        EXPECT_EQ(d.edtPortNum()->text(), QStringLiteral("65535"));
        EXPECT_EQ(d.edtStreamBitrate()->text(), QStringLiteral("38"));
        // The first address byte is the most significant one: 10, 0, 0, 1 reads as 0x0A000001.
        EXPECT_EQ(d.sourceIp()->GetIP(), 0x0A000001u);
        EXPECT_EQ(d.edtMac(1)->text(), QStringLiteral("1A"));
        d.edtPortNum()->setText(QStringLiteral("4464"));
        // The fraction is dropped, not rounded: 12.9 is stored as 12.
        d.edtStreamBitrate()->setText(QStringLiteral("12.9"));
        // A single digit is taken as the low one and gives 0x0A; the field emptied next gives
        // 0x00.
        d.edtMac(0)->setText(QStringLiteral("A"));
        d.edtMac(5)->clear();
        d.chkSPTSEable()->setChecked(false);
        d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    EXPECT_EQ(result, 1);
    EXPECT_EQ(entry[0], 0);
    EXPECT_EQ(entry[1], 12);
    // 4464 is 0x1170, so entry[2] holds 0x70 and entry[3] holds 0x11.
    EXPECT_EQ(entry[2] | (entry[3] << 8), 4464);
    EXPECT_EQ(entry[4], 10);
    EXPECT_EQ(entry[7], 1);
    EXPECT_EQ(entry[20], 0x0A);
    EXPECT_EQ(entry[25], 0x00);
    EXPECT_EQ(entry[26], 0xEE); // the rest of the entry untouched
    EXPECT_EQ(entry[59], 0xEE);
}

// OK on an entry the operator did not touch writes it back as read: an enable byte of 5 shown as
// checked stays 5; cleared by the operator it is 0.
TEST_F(DlgSptsTest, AnEntryLeftAsShownGoesBackAsRead)
{
    entry[0] = 5;
    const auto before = entry;
    const auto ok = [](TdlgSpts &d) { d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); };
    EXPECT_EQ(execute([&](TdlgSpts &d) {
                  EXPECT_TRUE(d.chkSPTSEable()->isChecked());
                  ok(d);
              }),
              1);
    EXPECT_EQ(entry, before);
    EXPECT_EQ(execute([&](TdlgSpts &d) {
                  d.chkSPTSEable()->setChecked(false);
                  ok(d);
              }),
              1);
    EXPECT_EQ(entry[0], 0);
}

TEST_F(DlgSptsTest, CancelOrBadNumberLeavesTheEntry)
{
    const auto before = entry;
    EXPECT_EQ(execute([](TdlgSpts &d) {
                  d.edtPortNum()->setText(QStringLiteral("1"));
                  d.reject();
              }),
              2);
    EXPECT_EQ(entry, before);

    // A text that is not a number or lies past its field: the error is shown, the dialog stays open.
    MessageBoxRecorder boxes;
    struct Bad
    {
        const char *port;
        const char *bitrate;
    };
    // Each pair has one bad field: 12x and x are no numbers, 70000 lies past 65535, -1 lies below
    // 0 and 256 does not fit the single bitrate byte.
    for (const Bad bad : {Bad{"12x", "38"}, Bad{"70000", "38"}, Bad{"-1", "38"}, Bad{"5000", "256"}, Bad{"5000", "x"}}) {
        boxes.clear();
        EXPECT_EQ(execute([bad](TdlgSpts &d) {
                      d.edtPortNum()->setText(QString::fromLatin1(bad.port));
                      d.edtStreamBitrate()->setText(QString::fromLatin1(bad.bitrate));
                      d.findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
                      EXPECT_TRUE(d.isVisible()) << bad.port << " " << bad.bitrate;
                      // The refused dialog is still open and would keep Execute from returning, so
                      // the callback closes it, which also gives the result 2.
                      d.reject();
                  }),
                  2);
        EXPECT_EQ(boxes.count(), 1) << bad.port << " " << bad.bitrate;
    }
    EXPECT_EQ(entry, before);
}

} // namespace
} // namespace orvik
