#include "panels/base/dev_mange.h"
#include "panels/d4e/d4e_transmux_panel.h"
#include "panels/panel_fixture.h"
#include "support/fake_selection.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

const QByteArray kD4EGetBlock("\x47\x4e\x03", 3);
const QByteArray kD4ESetHeader("\x47\x4e\x04", 3);

class D4EPanel : public orvik::test::PanelFixture<TfmD4E>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD4E);
        device.clearRequests();
    }
    void TearDown() override { GetDevMange()->Remove(device.ip(), kD4EDeviceType); }

    QByteArray deviceBlock() const
    {
        QByteArray block(kD4ESettingsSize, '\0');
        for (int i = 0; i < kD4ESettingsSize; ++i)
            block[i] = char(0xA0 ^ i);
        return block;
    }

    // The node selected in the tree has another port: requests must go to the bound one.
    FakeSelection selection{device.ip(), 9, kD4EDeviceType};
};

QStringList d4eTreeTexts(QTreeWidget *tree)
{
    QStringList texts;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = tree->topLevelItem(i);
        texts << root->text(0);
        for (int j = 0; j < root->childCount(); ++j)
            texts << root->child(j)->text(0);
    }
    return texts;
}

} // namespace

TEST_F(D4EPanel, ActivationReadsTheBlockOnlyWhenTheDeviceIsOnline)
{
    panel->SetActive(true);
    EXPECT_TRUE(device.requests().empty());
    EXPECT_FALSE(panel->settingsRead());
    const QStringList channels{QStringLiteral("Channel 1"), QStringLiteral("Channel 2"), QStringLiteral("Channel 3"),
                               QStringLiteral("Channel 4")};
    EXPECT_EQ(d4eTreeTexts(panel->tvInputProgram), QStringList{QStringLiteral("Input Program Information")} + channels);
    EXPECT_EQ(d4eTreeTexts(panel->tvOut1Program), QStringList{QStringLiteral("Output Program Information")} + channels);

    panel->SetActive(false);
    GetDevMange()->Add(device.ip(), kD4EDeviceType);
    device.echoWith(kD4EGetBlock, deviceBlock());
    panel->SetActive(true);
    ASSERT_TRUE(panel->settingsRead());
    EXPECT_EQ(panel->settings().encode(), deviceBlock());
}

TEST_F(D4EPanel, SetWritesOnlyAfterAReadOfTheBoundDevice)
{
    device.reply(kD4ESetHeader, kD4ESetHeader);
    TD4ESettingsBlock edited;
    edited.outFrequency = 47400;
    EXPECT_FALSE(panel->SetSettings(edited));
    EXPECT_TRUE(device.requests().empty()) << "an all-zero block must never reach the device";

    // A failed read keeps the panel refusing.
    device.silence(kD4EGetBlock);
    panel->btnGetInput->click();
    EXPECT_FALSE(panel->SetSettings(edited));

    device.clearScript();
    device.echoWith(kD4EGetBlock, deviceBlock());
    device.reply(kD4ESetHeader, kD4ESetHeader);
    panel->btnGetInput->click();
    TD4ESettingsBlock block = panel->settings();
    block.outFrequency = 47400;
    device.clearRequests();
    EXPECT_TRUE(panel->SetSettings(block));
    QByteArray expected = deviceBlock();
    expected.replace(88, 4, QByteArray::fromHex("28b90000"));
    ASSERT_EQ(device.requests().size(), 1u);
    EXPECT_EQ(device.lastRequest(), kD4ESetHeader + expected) << Hex(device.lastRequest());

    // Bound to another device, the block read from this one is not written there.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->SetSettings(block));
}

TEST_F(D4EPanel, ChannelsOutsideTheUnitSendNothing)
{
    EXPECT_FALSE(panel->RefreshInput(0));
    EXPECT_FALSE(panel->RefreshOutput(5));
    EXPECT_TRUE(device.requests().empty());
    EXPECT_EQ(panel->inputPrograms(9).count, 0u);
}

TEST_F(D4EPanel, PassTablesReadEightChannelsAndWriteFour)
{
    // Channel 1 stays silent, channel 3 holds one pair, the others are empty.
    device.onPrefix(QByteArray::fromHex("474e13"), [](const QByteArray &request) {
        std::vector<orvik::test::FakeDatagram> answer;
        if (request.size() == 4 && request[3] == 3)
            answer.emplace_back(request + QByteArray::fromHex("01 0100 0200"));
        else if (request.size() == 4 && request[3] != 1)
            answer.emplace_back(request + QByteArray::fromHex("00"));
        return answer;
    });
    device.onPrefix(QByteArray::fromHex("474e12"), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{request.left(5)};
    });
    TPidPairList kept;
    kept.count = 1;
    kept.entries[0] = {0, 0x30, 0x40};
    panel->setPassTable(1, kept);

    EXPECT_EQ(panel->ReadPassTables(), 7);
    const auto asked = requestsStartingWith(QByteArray::fromHex("474e13"));
    ASSERT_EQ(asked.size(), 8u);
    EXPECT_EQ(asked.back(), QByteArray::fromHex("474e1308"));
    EXPECT_EQ(panel->passTable(1), kept) << "a silent channel keeps its table";
    EXPECT_EQ(panel->passTable(3).entries[0].second, 0x200);

    device.clearRequests();
    EXPECT_TRUE(panel->WritePassTables());
    const auto sent = requestsStartingWith(QByteArray::fromHex("474e12"));
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0], QByteArray::fromHex("474e120101 0030 0040"));
    EXPECT_EQ(sent[1], QByteArray::fromHex("474e120200"));
}

TEST_F(D4EPanel, FailedSaveKeepsThePreviousFile)
{
    const QString dir = orvik::test::testRoot() + QStringLiteral("/d4e_panel");
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/transmux.cfg");
    QFile previous(file);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly | QIODevice::Truncate));
    previous.write("previous");
    previous.close();

    EXPECT_FALSE(panel->SaveDevCfg(file));
    QFile kept(file);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("previous"));
    EXPECT_FALSE(device.requests().empty()) << "the download goes to the bound port";
}
