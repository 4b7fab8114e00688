/*
 * Tests the dialogs that read, change and return IP addresses. The first group points a
 * TfrmModifIp at a fake device on the loopback address, presses its buttons, and compares both the
 * bytes sent and the fields filled from the replies. The second group runs modal address dialogs,
 * which block their caller, so a queued callback fills and closes them from inside their event
 * loop. It also checks that panels get the dialog only while the shared dialogs exist.
 */
#include "panels/base/address_entry_seam.h"
#include "shell/app/shared_dialogs.h"
#include "shell/dialogs/address_entry_dialogs.h"
#include "shell/dialogs/t_frm_modif_ip.h"

#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

constexpr quint32 kLoopback = 0x7F000001;  // 127.0.0.1
constexpr quint32 kOther = 0x7F000002;     // 127.0.0.2
constexpr quint32 kAddress = 0xC0A80102;   // 192.168.1.2
constexpr quint32 kMask = 0xFFFFFF00;
constexpr quint32 kGateway = 0xC0A80101;

// Adjacent literals in a call are joined by the compiler, so a message can be written split into
// its command and its four-byte fields.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

// The old address and the port are where the dialog sends its requests, so both must point at the
// fake device before a button is clicked.
class ModifIpTest : public testing::Test {
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        m_dialog.edtOldIp->SetIP(kLoopback);
        m_dialog.edtOrvikPort->setText(QString::number(m_device.port()));
    }

    test::FakeDevice m_device;
    TfrmModifIp m_dialog;
};

TEST_F(ModifIpTest, ManagementModifyAcceptedMovesTheOldAddress)
{
    // The first argument is the start of the request to answer, the second the reply. Here the
    // device echoes the command, which counts as acceptance.
    m_device.reply(hex("4716"), hex("4716"));
    m_dialog.edtOrvikNewIp->SetIP(kOther);
    m_dialog.edtOrvikMask->SetIP(kMask);
    m_dialog.edtOrvikGateway->SetIP(kGateway);
    m_dialog.btnOrvikModify->click();
    EXPECT_EQ(m_dialog.edtOldIp->GetIP(), kOther);
    // The Get that follows went to the new address, not to this device.
    ASSERT_EQ(m_device.requestCount(), 1u);
    EXPECT_EQ(m_device.requests()[0], hex("4716" "0200007F" "00FFFFFF" "0101A8C0"));
}

TEST_F(ModifIpTest, ManagementModifyWithoutReplyKeepsTheOldAddress)
{
    // Only the read command 4717 gets an answer. The modify command 4716 stays without one, so the
    // old address is kept and the following read reaches this same device as the second request.
    m_device.reply(hex("4717"), hex("4717" "00000000" "00FFFFFF" "0101A8C0"));
    m_dialog.edtOrvikNewIp->SetIP(kAddress);
    m_dialog.btnOrvikModify->click();
    EXPECT_EQ(m_dialog.edtOldIp->GetIP(), kLoopback);
    ASSERT_EQ(m_device.requestCount(), 2u);
    EXPECT_EQ(m_device.requests()[0].mid(2, 4), hex("0201A8C0")); // 192.168.1.2 travels last octet first
    EXPECT_EQ(m_device.requests()[1], hex("4717"));
    EXPECT_EQ(m_dialog.edtOrvikMask->GetIP(), kMask);
    EXPECT_EQ(m_dialog.edtOrvikGateway->GetIP(), kGateway);
}

TEST_F(ModifIpTest, DataAddressIsReadAndWritten)
{
    // In this reply the gateway comes before the mask, the reverse of the management messages; the
    // four bytes between address and gateway are zero.
    m_device.reply(hex("47AB00"), hex("47AB0000" "0201A8C0" "00000000" "0101A8C0" "00FFFFFF"));
    m_device.reply(hex("47AB01"), hex("47AB01"));
    m_dialog.btnDataGet->click();
    EXPECT_EQ(m_dialog.edtDataIp->GetIP(), kAddress);
    EXPECT_EQ(m_dialog.edtDataMask->GetIP(), kMask);
    EXPECT_EQ(m_dialog.edtDataGateway->GetIP(), kGateway);

    // Drops the request made by the first read, so that the two counted below are the write and
    // the read that follows it.
    m_device.clearRequests();
    m_dialog.edtDataIp->SetIP(0x0A000005);
    m_dialog.btnDataModify->click();
    ASSERT_EQ(m_device.requestCount(), 2u);
    // Only the address was changed, to 10.0.0.5. Gateway and mask are sent as the earlier read
    // filled them in.
    EXPECT_EQ(m_device.requests()[0], hex("47AB0100" "0500000A" "00000000" "0101A8C0" "00FFFFFF"));
    EXPECT_EQ(m_device.requests()[1], hex("47AB0000"));
}

TEST_F(ModifIpTest, SilentOrGarbledRepliesLeaveTheFields)
{
    m_dialog.edtOrvikMask->SetIP(kMask);
    m_dialog.btnOrvikGet->click(); // silence
    EXPECT_EQ(m_dialog.edtOrvikMask->GetIP(), kMask);

    MessageBoxRecorder boxes;
    // The reply has the right command but three bytes after it instead of twelve. No field may be
    // filled from it, and the user gets one message.
    m_device.reply(hex("4717"), hex("4717000000"));
    m_dialog.btnOrvikGet->click();
    EXPECT_EQ(m_dialog.edtOrvikMask->GetIP(), kMask);
    EXPECT_EQ(boxes.count(), 1);

    // The port text is checked before anything is sent: a second message appears and the device
    // sees no request.
    m_dialog.edtOrvikPort->setText(QStringLiteral("port"));
    m_device.clearRequests();
    m_dialog.btnOrvikGet->click();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_EQ(m_device.requestCount(), 0u);
}

TEST_F(ModifIpTest, LampFollowsThePresenceCheck)
{
    // The timer handler is called directly, so the test does not wait for the timer to expire.
    m_dialog.Timer1Timer();
    EXPECT_FALSE(m_dialog.DeviceAnswered());
    EXPECT_EQ(m_dialog.Shape1->brushColor(), QColor(Qt::red));
    QByteArray record(36, '\0');
    record[4] = 0x4A;
    m_device.reply(hex("470F"), hex("470F") + record);
    m_dialog.Timer1Timer();
    EXPECT_TRUE(m_dialog.DeviceAnswered());
    EXPECT_EQ(m_dialog.Shape1->brushColor(), QColor(Qt::green));
}

// Presses OK (or Cancel) of the modal dialog that opens next.
void answerNextDialog(const std::function<void(QDialog *)> &fill, bool ok)
{
    // Queued before the dialog opens, the callback runs once the dialog's own event loop turns.
    // The caller is blocked until then, so locals captured by reference in fill are still alive.
    QTimer::singleShot(0, [fill, ok] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        fill(dialog);
        dialog->findChild<QPushButton *>(ok ? QStringLiteral("btnOk") : QStringLiteral("btnCancel"))->click();
    });
}

TEST(AddressEntry, IpAndPortComesBackOnOkOnly)
{
    std::uint32_t address = kAddress;
    std::uint16_t port = 1234;
    bool multicast = false;
    bool ipEditEnabled = true;
    answerNextDialog(
        [&](QDialog *dialog) {
            auto *frm = static_cast<TfrmModifyIpAndPort *>(dialog);
            ipEditEnabled = frm->edtIp->isEnabled();
            // 70000 does not fit a 16-bit port and must come back as 65535, not wrapped to 4464.
            frm->edtIpPort->setText(QStringLiteral("70000"));
        },
        true);
    EXPECT_TRUE(ExecuteModifyIpAndPort(address, port, multicast));
    EXPECT_FALSE(ipEditEnabled);
    EXPECT_EQ(address, kAddress); // returned although the edit was disabled
    EXPECT_EQ(port, 65535);
    EXPECT_FALSE(multicast);

    answerNextDialog(
        [](QDialog *dialog) {
            auto *frm = static_cast<TfrmModifyIpAndPort *>(dialog);
            // Both values are changed before Cancel, so the checks below would notice if either
            // reached the caller's variables.
            frm->chkMulticast->click();
            frm->edtIp->SetIP(0xE0000001);
        },
        false);
    EXPECT_FALSE(ExecuteModifyIpAndPort(address, port, multicast));
    EXPECT_EQ(address, kAddress);
    EXPECT_FALSE(multicast);
}

// Panels reach the address dialog through the seam the shell fills with its shared dialogs.
TEST(AddressEntry, PanelsReachTheDialogWhileTheSharedDialogsAreOpen)
{
    std::uint32_t address = 0;
    std::uint16_t port = 7;
    bool multicast = true;
    // Without the shared dialogs nothing is shown and the call returns false at once, which is why
    // no answer is queued here.
    EXPECT_FALSE(EditIpAndPort(address, port, multicast, nullptr));
    CreateSharedDialogs();
    answerNextDialog([](QDialog *dialog) { static_cast<TfrmModifyIpAndPort *>(dialog)->edtIpPort->setText(QStringLiteral("8")); },
                     true);
    EXPECT_TRUE(EditIpAndPort(address, port, multicast, nullptr));
    EXPECT_EQ(port, 8);
    DestroySharedDialogs();
    EXPECT_FALSE(EditIpAndPort(address, port, multicast, nullptr));
}

TEST(AddressEntry, PortEditIsClampedWhenLeft)
{
    TfrmSetIpPort dialog;
    dialog.show();
    dialog.edtIpPort->setFocus();
    // Focus changes are delivered only within the active window, and the clamping depends on the
    // port edit losing focus.
    QApplication::setActiveWindow(&dialog);
    dialog.edtIpPort->setText(QStringLiteral("70000"));
    dialog.btnOk->setFocus();
    // OK only receives the focus and is never clicked. The wait keeps processing events until the
    // edit has been corrected.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.edtIpPort->text() == QStringLiteral("65535"); }));
}

} // namespace
} // namespace orvik
