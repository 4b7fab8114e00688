// The first selection of every panel kind on a fresh main window. All nodes sit on one address, each
// on a port of its own, and every kind is in the online list under that address, so a panel that read
// before it was bound to its node would find "its" device online and talk to another port. Each
// panel must come up bound to its node and active on the first selection, with no error box and no
// report row about another port; and selecting it again must send nothing the first selection did
// not (the first selection did the whole job).

#include "main_window_fixture.h"

#include "panels/base/dev_mange.h"
#include "panels/base/t_dev_infos.h"
#include "panels/base/tfm_dev.h"
#include "panels/d4f/d4f_card_page.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/panel_registry.h"
#include "shell/app/panel_table.h"
#include "shell/monitor/monitor_probe.h"
#include "support/fake_device.h"
#include "support/panel_walk.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvik {
namespace {

using test::WalkDevice;

// Every tree type that selects a device panel: the registered kinds and the panels built into the
// main window.
std::vector<int> EveryPanelKind()
{
    std::set<int> kinds;
    for (int i = 0; i < g_DevInfos.Count(); ++i)
        kinds.insert(g_DevInfos.At(i)->type);
    for (const TBuiltinPanel &row : BuiltinPanels())
        kinds.insert(row.enabledBy);
    kinds.erase(10); // the analog modulator's node names a serial bus address, not an IP address
    std::vector<int> enabled;
    std::copy_if(kinds.begin(), kinds.end(), std::back_inserter(enabled), [](int type) { return IsDevTypeEnabled(type); });
    return enabled;
}

class FirstSelectionTest : public test::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        GetDevMange()->Clear();
        m_point = addFreqPoint(QStringLiteral("north"));
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        GetDevMange()->Clear();
    }

    // The panel the selection showed: the window's current panel, or one of the two it holds itself.
    TfmDev *panelFor(int type) const
    {
        if (type == 16)
            return m_window->FTransMuxPanel;
        if (type == 17)
            return m_window->FE1AdapterPanel;
        return m_window->CurrentPanel();
    }
    // Selects the node and lets what the selection started reach the device. The panel's own timer
    // is held: its polls come at their own rhythm and are not what a selection sends.
    void selectAndSettle(QTreeWidgetItem *node, int type)
    {
        select(node);
        if (TfmDev *panel = panelFor(type))
            if (auto *timer = panel->findChild<QTimer *>(QStringLiteral("Timer1"), Qt::FindDirectChildrenOnly))
                timer->stop();
        QString pending;
        EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << pending.toStdString();
    }
    QStringList reportRows() const
    {
        QStringList rows;
        for (int i = 0; i < m_window->ListView2->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = m_window->ListView2->topLevelItem(i);
            QString text;
            for (int c = 0; c < row->columnCount(); ++c)
                text += row->text(c) + QStringLiteral(" | ");
            rows << text;
        }
        return rows;
    }
    // The texts (report rows added since `before`, message boxes) that name an address and port other
    // than the node's, or the dispatch's "Choose Error".
    static std::vector<std::string> namingOthers(const QStringList &texts, int port, const QStringList &before = {})
    {
        static const QRegularExpression address(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"));
        std::vector<std::string> found;
        for (const QString &text : texts) {
            if (before.contains(text))
                continue;
            bool other = text.contains(QStringLiteral("Choose Error"));
            for (auto match = address.globalMatch(text); match.hasNext();)
                other = other || match.next().captured(1).toInt() != port;
            if (other)
                found.push_back(text.toStdString());
        }
        return found;
    }

    TDevTreeItem *m_point = nullptr;
};

// The window makes its built-in panels at start and parks them: none of them asks anything of any
// address before a node is selected (a parked panel's probe went to port 0 of the idle binding).
TEST_F(FirstSelectionTest, AFreshWindowAsksNothingBeforeANodeIsSelected)
{
    QStringList asked;
    const ExchangeFailureCollector previous = SetExchangeFailureCollector(
        [&](const TExchangeFailure &failure, bool) { asked << failure.ip + QLatin1Char(':') + QString::number(failure.port); });
    auto window = std::make_unique<TForm1>(TSignedInUser{QStringLiteral("plorv"), QStringLiteral("Admin"), false},
                                           m_folder.path());
    EXPECT_TRUE(test::WaitUntilSettled());
    SetExchangeFailureCollector(previous);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QStringLiteral(", ")).toStdString();
}

TEST_F(FirstSelectionTest, EveryKindWorksOnItsFirstSelection)
{
    const std::vector<int> kinds = EveryPanelKind();
    ASSERT_GT(kinds.size(), 40u);
    // One answering device per kind, all on one address; every kind listed online there.
    std::vector<std::unique_ptr<WalkDevice>> devices;
    std::vector<TDevTreeItem *> nodes;
    for (int type : kinds) {
        devices.push_back(std::make_unique<WalkDevice>(test::kWalkPatternA));
        devices.back()->AnswerEverything();
        nodes.push_back(addDevice(m_point, type, devices.back()->ip(), devices.back()->port(), kImageOnline));
        GetDevMange()->Add(devices.back()->ip(), type);
    }
    test::WalkSeams seams;

    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const int type = kinds[k];
        WalkDevice &device = *devices[k];
        const QString ipPort = QStringLiteral("%1:%2").arg(device.ip()).arg(device.port());
        SCOPED_TRACE("type 0x" + QString::number(type, 16).toStdString() + " at " + ipPort.toStdString());
        m_messages.clear();
        seams.ClearMessages();
        device.device().clearRequests();

        const QStringList rowsBefore = reportRows();
        selectAndSettle(nodes[k], type);
        // A box or row may tell what the node's own answers lacked (the walk device pads its replies
        // with a pattern), but none names another device, and the dispatch raised nothing.
        const QStringList boxes = m_messages.texts() + seams.Messages();
        const std::vector<std::string> otherBoxes = namingOthers(boxes, device.port());
        EXPECT_TRUE(otherBoxes.empty()) << otherBoxes.front();
        const std::vector<std::string> others = namingOthers(reportRows(), device.port(), rowsBefore);
        EXPECT_TRUE(others.empty()) << others.front();
        TfmDev *panel = panelFor(type);
        if (!panel) {
            ADD_FAILURE() << "no panel shown";
            continue;
        }
        EXPECT_TRUE(panel->IsBound());
        EXPECT_EQ(panel->GetDeviceIp(), device.ip());
        EXPECT_EQ(panel->GetDevicePort(), device.port());
        EXPECT_TRUE(panel->IsActive());
        // Only the current page takes updates: the one shown must, or it would stay blank.
        EXPECT_TRUE(panel->updatesEnabled());
        if (type != 16 && type != 17) { // the two panels the window holds itself are not given it
            EXPECT_EQ(panel->MainInterface(), static_cast<TMainInterface *>(m_window.get()));
        }
        // No other device heard anything from this selection.
        for (std::size_t j = 0; j < devices.size(); ++j) {
            if (j != k) {
                EXPECT_EQ(devices[j]->device().requestCount(), 0u) << "device of type 0x" << std::hex << kinds[j];
            }
        }
        const std::vector<QByteArray> first = device.device().requests();

        // Away to the frequency point and back: the same node again.
        selectAndSettle(m_point, 0);
        device.device().clearRequests();
        selectAndSettle(nodes[k], type);
        for (const QByteArray &request : device.device().requests()) {
            EXPECT_NE(std::find(first.begin(), first.end(), request), first.end())
                << "sent only on the second selection: " << request.toHex(' ').toStdString();
        }
        EXPECT_TRUE(panel->IsActive());
        EXPECT_TRUE(panel->updatesEnabled());

        selectAndSettle(m_point, 0);
        device.device().clearRequests();
    }
}

} // namespace
} // namespace orvik

namespace orvik {
namespace {

// A unit of type 0x4F whose status record names group 9 (the second QAM output design): one
// selection reads each block once, also when the two parts of that design stay silent, and each
// silent part is told once. The activation lays the output tabs out twice (from the variant query,
// then from the status record); the second layout chooses the channel the first one read. The
// cases: the first selection; a selection that comes from another unit's OUT tab, which the
// variant hides (the tab it brings to the front was read with the card); the operator's show of
// the Out tab, which reads its parts again; a selection with that tab shown.
TEST_F(FirstSelectionTest, ASecondOutputDesignUnitReadsEachBlockOnceOnASelection)
{
    const auto answerAll = [](test::FakeDevice &device, int group) {
        device.onPrefix(QByteArray("G"), [](const QByteArray &request) {
            return std::vector<test::FakeDatagram>{test::FakeDatagram(request + QByteArray(1300, '\0'))};
        });
        QByteArray record(36, '\0');
        record[26] = char(group); // word 13: the group
        device.reply(QByteArray("\x47\x0F", 2), QByteArray("\x47\x0F", 2) + record);
    };
    test::FakeDevice device;
    test::FakeDevice other;
    answerAll(device, 9);
    answerAll(other, 1);
    const QByteArray partRead("\x47\x4F\x3A\x01", 4);
    device.silence(partRead);
    TDevTreeItem *node = addDevice(m_point, 0x4F, device.ip(), device.port(), kImageOnline, 9);
    TDevTreeItem *otherNode = addDevice(m_point, 0x4F, other.ip(), other.port(), kImageOnline);
    GetDevMange()->Add(device.ip(), 0x4F);
    // The operator's click on a tab of the card page.
    const auto showTab = [this](auto pick) {
        auto *card = dynamic_cast<TfmD4FParam *>(static_cast<TfmD4F *>(m_window->CurrentPanel())->fmD4FParam1);
        ASSERT_NE(card, nullptr);
        QTabBar *bar = card->PageControl1->tabBar();
        const int index = card->PageControl1->indexOf(pick(card));
        ASSERT_TRUE(bar->isTabVisible(index));
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
        ASSERT_EQ(card->PageControl1->currentIndex(), index);
    };
    // `reads`: how often the case reads each part (the operator's show of the Out tab only).
    const auto readsEachBlockOnce = [&](const std::function<void()> &act, bool wholeCard) {
        device.clearRequests();
        const QStringList rowsBefore = reportRows();
        act();
        QString pending;
        EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << pending.toStdString();
        std::map<QByteArray, int> counts;
        for (const QByteArray &request : device.requests())
            ++counts[request];
        // Two lists of the one channel read ask their count each: the output list and the
        // scrambler's (0x13), the input tree and the pass-through list (0x2B).
        const std::map<QByteArray, int> askedByTwoLists{{QByteArray("\x47\x4F\x13\x01\x01", 5), 2},
                                                       {QByteArray("\x47\x4F\x2B\x01\x01", 5), 2}};
        for (const auto &[request, count] : counts) {
            const auto lists = askedByTwoLists.find(request);
            EXPECT_EQ(count, lists == askedByTwoLists.end() ? 1 : lists->second)
                << "read " << count << " times: " << request.toHex(' ').toStdString();
        }
        EXPECT_EQ(counts.size() > 2, wholeCard);
        for (int part = 1; part <= 2; ++part) {
            SCOPED_TRACE(part);
            EXPECT_EQ(counts[partRead + char(part)], 1);
            int told = 0;
            for (const QString &row : reportRows())
                if (!rowsBefore.contains(row) && row.contains(QStringLiteral("(QAM v2 output part %1): no reply").arg(part)))
                    ++told;
            EXPECT_EQ(told, 1) << reportRows().join(QStringLiteral("\n")).toStdString();
        }
    };
    {
        SCOPED_TRACE("first selection");
        readsEachBlockOnce([&] { selectAndSettle(node, 0x4F); }, true);
    }
    {
        SCOPED_TRACE("from another unit's OUT tab");
        selectAndSettle(otherNode, 0x4F);
        showTab([](TfmD4FParam *card) { return card->tabCh; });
        readsEachBlockOnce([&] { selectAndSettle(node, 0x4F); }, true);
    }
    {
        SCOPED_TRACE("the operator shows the Out tab");
        readsEachBlockOnce([&] { showTab([](TfmD4FParam *card) { return card->TabOut3; }); }, false);
    }
    {
        SCOPED_TRACE("a selection with the Out tab shown");
        selectAndSettle(m_point, 0);
        readsEachBlockOnce([&] { selectAndSettle(node, 0x4F); }, true);
    }
    selectAndSettle(m_point, 0);
}

} // namespace
} // namespace orvik
