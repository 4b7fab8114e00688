// The conformance walk over the main window's own device pages (the registry's built-in pages), made
// as the window makes them: a page reads device A's node (which answers everything), the tree then
// selects device B's node of the same kind, and every button that writes is pressed (the page's own,
// Confirm under the tree, Local Save from the toolbar). Nothing that reaches B, and no saved file, may
// carry A's bytes. A second pass lets B answer everything, then only some requests: a list the silent
// requests filled keeps its rows. The buttons come from the pages' own captions and marks
// (DeviceButtonRoleOf), so a new page joins the walk by itself.

#include "main_window_fixture.h"
#include "panels/panel_registry.h"
#include "shell/app/toolbar_commands.h"
#include "support/panel_walk.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QHash>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace orvik {
namespace {

using test::WalkDevice;
using test::WalkSeams;

struct WalkedPage {
    std::string pageName;
    int treeType;
};

std::vector<WalkedPage> EveryBuiltinPage()
{
    std::vector<WalkedPage> pages;
    for (const TBuiltinPage &row : BuiltinPages())
        if (!row.treeTypes.empty())
            pages.push_back({row.pageName, row.treeTypes.front()});
    return pages;
}

class MainWindowPageWalkTest : public test::MainWindowFixture, public ::testing::WithParamInterface<WalkedPage>
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_window->MakeBuiltinPages();
        auto *commands = m_window->findChild<TToolbarCommands *>();
        ASSERT_NE(commands, nullptr);
        commands->SetPause([](int) {});
        commands->SetFileChooser([this](QFileDialog &dialog) {
            return dialog.acceptMode() == QFileDialog::AcceptSave
                       ? QDir(m_seams.folder()).filePath(QStringLiteral("local-save-%1.cfg").arg(++m_saves))
                       : QString();
        });
    }

    // The widgets of the page: its tab, and the channel tabs that come with the 4-in-1 encoder's.
    QList<QWidget *> pageWidgets() const
    {
        QList<QWidget *> found;
        for (int i = 0; i < m_window->PageControl1->count(); ++i) {
            QWidget *tab = m_window->PageControl1->widget(i);
            if (m_window->PageControl1->isTabVisible(i) && tab->objectName() != QLatin1String("tabFreqPoint"))
                found << tab;
        }
        return found;
    }
    QList<QAbstractButton *> buttons(DeviceButtonRole role) const
    {
        QList<QAbstractButton *> found;
        for (QWidget *page : pageWidgets())
            found << test::DeviceButtonsUnder(page, role);
        return found;
    }
    // Everything the last press or selection started has ended and reached the device.
    static void settle()
    {
        QString pending;
        EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending))
            << "still under way: " << pending.toStdString();
    }
    void selectAndSettle(QTreeWidgetItem *node)
    {
        select(node);
        settle();
    }
    void pressReads()
    {
        if (m_window->BitBtn1->isVisibleTo(m_window.get()))
            m_window->BitBtn1->click();
        settle();
        EXPECT_TRUE(test::PressButtons(buttons(DeviceButtonRole::Reads))) << "a read did not settle";
    }
    void pressWrites()
    {
        if (m_window->BitBtn2->isVisibleTo(m_window.get()))
            m_window->BitBtn2->click();
        settle();
        EXPECT_TRUE(test::PressButtons(buttons(DeviceButtonRole::Writes))) << "a write did not settle";
        m_window->btnSaveDevCfg->click();
        settle();
    }
    std::vector<std::pair<QString, int>> rowCounts() const
    {
        std::vector<std::pair<QString, int>> counts;
        for (QWidget *page : pageWidgets())
            for (const auto &row : test::ItemRowCounts(page))
                counts.push_back(row);
        return counts;
    }

    void expectNothingOfA(const WalkDevice &b, const char *when)
    {
        settle();
        const std::string found = test::FindingsOfA(b, m_seams, when);
        EXPECT_TRUE(found.empty()) << found;
    }

    WalkSeams m_seams;
    int m_saves = 0;
};

// The type probe of the two-output multiplexer tells it from the teletext multiplexer by an echo: a
// walk device that echoes everything stays silent to it.
bool NotTheTeletextProbe(const QByteArray &request)
{
    return !request.startsWith(QByteArray("\x43\x01", 2));
}

TEST_P(MainWindowPageWalkTest, WritesOnlyWhatItReadFromTheSelectedNode)
{
    QElapsedTimer clock;
    clock.start();
    WalkDevice a(test::kWalkPatternA);
    WalkDevice b(test::kWalkPatternB);
    a.AnswerOnly(NotTheTeletextProbe);
    QTreeWidgetItem *point = addFreqPoint(QStringLiteral("Walk"));
    QTreeWidgetItem *nodeA = addDevice(point, GetParam().treeType, a.ip(), a.port(), kImageOnline);
    QTreeWidgetItem *nodeB = addDevice(point, GetParam().treeType, b.ip(), b.port(), kImageOnline);

    selectAndSettle(nodeA);
    a.ReadRounds([&] { pressReads(); });

    b.BeSilent();
    selectAndSettle(nodeB);
    pressWrites();
    expectNothingOfA(b, "B silent");
    const size_t silentDatagrams = b.device().requestCount();

    b.device().clearRequests();
    b.AnswerOnly(NotTheTeletextProbe);
    b.ReadRounds([&] { pressReads(); });
    const auto full = rowCounts();
    b.AnswerOnly([](const QByteArray &request) { return NotTheTeletextProbe(request) && (qHash(request) & 1) == 0; });
    b.ReadRounds([&] { pressReads(); });
    const std::string lost = test::LostRows(full, rowCounts());
    EXPECT_TRUE(lost.empty()) << lost;
    pressWrites();
    expectNothingOfA(b, "B partly silent");

    std::printf("walk %-24s %2d writing buttons, %3zu datagrams to silent B, %5lld ms\n",
                GetParam().pageName.c_str(), int(buttons(DeviceButtonRole::Writes).size()), silentDatagrams,
                static_cast<long long>(clock.elapsed()));
}

INSTANTIATE_TEST_SUITE_P(BuiltinPages, MainWindowPageWalkTest, ::testing::ValuesIn(EveryBuiltinPage()),
                         [](const ::testing::TestParamInfo<WalkedPage> &info) { return info.param.pageName; });

} // namespace
} // namespace orvik
