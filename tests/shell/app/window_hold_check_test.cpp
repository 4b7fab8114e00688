// The window-hold check. A wait for a unit on the window's thread holds the window: it takes no click
// and shows no Cancel until the wait ends. Every panel and page of the main window, bound to a unit
// that does not answer, is selected, has every tab shown, the rows its buttons act on picked (read
// first from the unit while it answered), its typed time-outs set to their largest, and every enabled
// button pressed. Per operator action (the selection, a tab shown, a row picked, a time-out typed, a
// press, with what it started until it settled) the time-outs the window's thread asked for are added
// up (not the time they took: the walk cuts them short); an action that could hold the window more
// than a second is a finding that names the panel, the action and its waits. Waits that run in a
// device job (on its worker, behind its progress form and Cancel) are not the window's.

#include "main_window_fixture.h"

#include "panels/panel_registry.h"
#include "support/fake_device.h"
#include "support/panel_walk.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/file_choice.h"

#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace orvik::window_holds {
namespace {

using test::WalkDevice;

// The longest an operator action may hold the window.
constexpr int kMostHeldMs = 1000;
// How long a pause of the window's thread lasts while the check counts it.
constexpr int kCutPauseMs = 2;

// Adds up, per action, the time-outs the window's thread asked for.
class WindowHoldTally
{
public:
    WindowHoldTally()
    {
        SetWindowThreadWaitObserverForTesting(
            [this](const TWindowThreadWait &wait) { (m_inAction ? m_waits : m_outside).push_back(wait); }, kCutPauseMs);
    }
    ~WindowHoldTally() { SetWindowThreadWaitObserverForTesting({}); }
    WindowHoldTally(const WindowHoldTally &) = delete;
    WindowHoldTally &operator=(const WindowHoldTally &) = delete;

    // Runs `action` and what it started until it settled, the windows it opened closed; a finding
    // when its waits asked for more than kMostHeldMs.
    void Judge(const QString &what, const std::function<void()> &action)
    {
        m_waits.clear();
        m_inAction = true;
        const QWidgetList before = QApplication::topLevelWidgets();
        action();
        test::WaitUntilSettled();
        m_inAction = false;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible() && !before.contains(window))
                window->close();
        ++m_judged;
        long long asked = 0;
        for (const TWindowThreadWait &wait : m_waits)
            asked += wait.askedMs;
        m_longest = std::max(m_longest, asked);
        if (asked > kMostHeldMs)
            m_findings.push_back({what, asked, waitsText()});
    }

    struct Finding
    {
        QString what;
        long long askedMs = 0;
        std::string waits;
    };
    const std::vector<Finding> &Findings() const { return m_findings; }
    int Judged() const { return m_judged; }
    long long Longest() const { return m_longest; }
    // Waits of the window's thread outside every action judged (a timer's).
    int Outside() const { return int(m_outside.size()); }

private:
    // The action's waits, alike ones counted together: "3 x 1000 ms receive from ... after 47 72 01".
    std::string waitsText() const
    {
        std::map<std::pair<std::string, int>, int> counted;
        std::vector<std::pair<std::string, int>> order;
        for (const TWindowThreadWait &wait : m_waits)
            if (counted[{wait.what, wait.askedMs}]++ == 0)
                order.push_back({wait.what, wait.askedMs});
        std::string text;
        for (const auto &key : order)
            text += "\n      " + std::to_string(counted[key]) + " x " + std::to_string(key.second) + " ms " + key.first;
        return text;
    }

    bool m_inAction = false;
    std::vector<TWindowThreadWait> m_waits, m_outside;
    std::vector<Finding> m_findings;
    int m_judged = 0;
    long long m_longest = 0;
};

QString ButtonName(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return button->objectName().isEmpty() ? text : button->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
}

// The first row `level` levels below the top of a tree (0: its first row), if any.
QTreeWidgetItem *FirstAtLevel(const QTreeWidget *tree, int level)
{
    const std::function<QTreeWidgetItem *(QTreeWidgetItem *, int)> down = [&](QTreeWidgetItem *item, int below) {
        if (below == 0)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            if (QTreeWidgetItem *found = down(item->child(i), below - 1))
                return found;
        return static_cast<QTreeWidgetItem *>(nullptr);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *found = down(tree->topLevelItem(i), level))
            return found;
    return nullptr;
}

int Depth(const QTreeWidgetItem *item)
{
    int depth = 0;
    for (; item && item->parent(); item = item->parent())
        ++depth;
    return depth;
}

bool InComboBox(const QObject *object, const QObject *root)
{
    for (const QObject *o = object->parent(); o && o != root; o = o->parent())
        if (qobject_cast<const QComboBox *>(o))
            return true;
    return false;
}

// The walk of one panel or page over its roots (the tabs it shows), each action judged by the tally.
class HoldWalk
{
public:
    HoldWalk(WindowHoldTally &tally, QString label) : m_tally(tally), m_label(std::move(label)) {}

    // Shows every tab of every tab widget under the roots (a tab built when first shown brings its own).
    void ShowEveryTab(const QList<QWidget *> &roots)
    {
        std::set<const QTabWidget *> done;
        for (bool more = true; more;) {
            more = false;
            for (QWidget *root : roots) {
                for (QTabWidget *tabs : root->findChildren<QTabWidget *>()) {
                    if (!done.insert(tabs).second)
                        continue;
                    more = true;
                    const QPointer<QTabWidget> held(tabs);
                    for (int i = 0; held && i < held->count(); ++i)
                        if (held->isTabEnabled(i) && held->currentIndex() != i)
                            m_tally.Judge(m_label + QStringLiteral(" show tab \"%1\"").arg(held->tabText(i)),
                                          [&] { held->setCurrentIndex(i); });
                }
            }
        }
    }

    // Types the largest time-out each time-out edit takes: 600 s in a text edit (what every typed
    // time-out of the console takes at most), the maximum of a spin box.
    void TypeLargestTimeouts(const QList<QWidget *> &roots)
    {
        static const QRegularExpression named(QStringLiteral("time_?out"), QRegularExpression::CaseInsensitiveOption);
        for (QWidget *root : roots) {
            for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
                if (!named.match(edit->objectName()).hasMatch() || !edit->isEnabled() || edit->isReadOnly()
                    || InComboBox(edit, root))
                    continue;
                const QPointer<QLineEdit> held(edit);
                m_tally.Judge(m_label + QStringLiteral(" type 600 in ") + edit->objectName(), [&] {
                    held->selectAll();
                    QTest::keyClicks(held, QStringLiteral("600"));
                    if (held)
                        Q_EMIT held->editingFinished();
                });
                ++m_typed;
            }
            for (QSpinBox *spin : root->findChildren<QSpinBox *>()) {
                if (!named.match(spin->objectName()).hasMatch() || !spin->isEnabled())
                    continue;
                const QPointer<QSpinBox> held(spin);
                m_tally.Judge(m_label + QStringLiteral(" set %1 to its largest").arg(spin->objectName()), [&] {
                    held->setValue(held->maximum());
                    if (held)
                        Q_EMIT held->editingFinished();
                });
                ++m_typed;
            }
        }
    }

    // In every tree under the roots without a program row current (a row two levels down), its first
    // program, else its first channel (a row one level down) where none is current, else its first
    // row; in every other list the first row where none is current. Each pick is an action.
    void PickRows(const QList<QWidget *> &roots)
    {
        for (QWidget *root : roots) {
            for (QTreeWidget *tree : root->findChildren<QTreeWidget *>()) {
                const int depth = tree->currentItem() ? Depth(tree->currentItem()) : -1;
                QTreeWidgetItem *pick = nullptr;
                if (depth < 2)
                    pick = FirstAtLevel(tree, 2);
                if (!pick && depth < 1)
                    pick = FirstAtLevel(tree, 1);
                if (!pick && depth < 0)
                    pick = FirstAtLevel(tree, 0);
                if (!pick || InComboBox(tree, root))
                    continue;
                const QPointer<QTreeWidget> held(tree);
                m_tally.Judge(m_label + QStringLiteral(" pick %1 row \"%2\"").arg(tree->objectName(), pick->text(0)), [&] {
                    held->setCurrentItem(pick);
                    Q_EMIT held->itemClicked(pick, 0);
                });
            }
            for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
                if (qobject_cast<QTreeWidget *>(view) || InComboBox(view, root) || !view->model()
                    || view->currentIndex().isValid() || view->model()->rowCount() == 0)
                    continue;
                const QPointer<QAbstractItemView> held(view);
                m_tally.Judge(m_label + QStringLiteral(" pick %1 first row").arg(view->objectName()),
                              [&] { held->setCurrentIndex(held->model()->index(0, 0)); });
            }
        }
    }

    // Presses every enabled button under the roots and the `extra` ones, the rows picked before each.
    void PressEveryButton(const QList<QWidget *> &roots, const QList<QAbstractButton *> &extra = {})
    {
        std::vector<QPointer<QAbstractButton>> buttons;
        for (QWidget *root : roots)
            for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
                buttons.emplace_back(button);
        for (QAbstractButton *button : extra)
            buttons.emplace_back(button);
        for (const QPointer<QAbstractButton> &button : buttons) {
            if (!button)
                continue;
            PickRows(roots);
            if (!button || !button->isEnabled()) {
                if (button && !qobject_cast<QTabBar *>(button->parent()))
                    m_notPressed << ButtonName(button);
                continue;
            }
            const QString name = ButtonName(button);
            m_tally.Judge(m_label + QLatin1Char(' ') + name, [&] {
                if (button)
                    test::ClickButton(button);
            });
            ++m_pressed;
        }
    }

    int Pressed() const { return m_pressed; }
    int Typed() const { return m_typed; }
    // The buttons found disabled at their turn, the rows picked.
    const QStringList &NotPressed() const { return m_notPressed; }

private:
    WindowHoldTally &m_tally;
    QString m_label;
    int m_pressed = 0;
    int m_typed = 0;
    QStringList m_notPressed;
};

std::string FindingsText(const std::vector<WindowHoldTally::Finding> &findings)
{
    std::string text;
    for (const WindowHoldTally::Finding &finding : findings)
        text += "  " + finding.what.toStdString() + ": could hold the window " + std::to_string(finding.askedMs)
                + " ms" + finding.waits + "\n";
    return text;
}

// ---- The self-test --------------------------------------------------------------------------------

// A panel of one button that reads a silent unit with a time-out of two seconds: on the window's
// thread, or as a device job.
class TwoSecondPanel : public QWidget
{
public:
    TwoSecondPanel(const QString &ip, int port, bool asJob)
    {
        setObjectName(QStringLiteral("TwoSecondPanel"));
        auto *button = new QPushButton(QStringLiteral("Get"), this);
        button->setObjectName(QStringLiteral("btnGet"));
        (new QVBoxLayout(this))->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, ip, port, asJob] {
            const auto read = [ip, port] {
                QByteArray request("\x47\x72\x01", 3);
                QByteArray reply(64, '\0');
                return ExchangeOnce(ip, port, LinkBytes(QByteArrayView(request)), LinkBytes(reply), 2000).answered();
            };
            if (asJob)
                RunDeviceJob<bool>(this, QStringLiteral("Get"), [read](TDeviceJobState &) { return read(); });
            else
                read();
        });
    }
};

class WindowHoldCheckSelfTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(WindowHoldCheckSelfTest, ATwoSecondWaitOnTheWindowsThreadIsFoundAndTheSameWaitAsAJobIsNot)
{
    const bool asJob = GetParam();
    test::FakeDevice silent;
    test::WalkSeams seams;
    TwoSecondPanel panel(silent.ip(), silent.port(), asJob);
    panel.show();
    // The wait is cut short; what counts is the time-out asked for.
    SetReceiveTimeoutCapForTesting(test::kWalkSilentCapMs);
    const std::shared_ptr<void> lifted(nullptr, [](void *) { SetReceiveTimeoutCapForTesting(0); });
    WindowHoldTally tally;
    HoldWalk walk(tally, QStringLiteral("TwoSecondPanel"));
    walk.PressEveryButton({&panel});
    ASSERT_EQ(walk.Pressed(), 1);
    EXPECT_TRUE(silent.waitForRequests(1));
    if (asJob) {
        EXPECT_TRUE(tally.Findings().empty()) << FindingsText(tally.Findings());
        return;
    }
    ASSERT_EQ(tally.Findings().size(), 1u);
    const WindowHoldTally::Finding &finding = tally.Findings().front();
    EXPECT_EQ(finding.what, QStringLiteral("TwoSecondPanel btnGet \"Get\""));
    EXPECT_EQ(finding.askedMs, 2000);
    EXPECT_NE(finding.waits.find("1 x 2000 ms receive from 127.0.0.1 after 47 72 01"), std::string::npos)
        << finding.waits;
}

INSTANTIATE_TEST_SUITE_P(OnTheWindowsThreadOrAsAJob, WindowHoldCheckSelfTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "AsAJob" : "OnTheWindowsThread");
                         });

// ---- The check over every panel and page ----------------------------------------------------------

// Every device type a panel or page of the main window serves, in registry order.
std::vector<int> WalkedTypes()
{
    std::vector<int> types;
    std::set<int> seen;
    const auto add = [&](int type) {
        if (type > 0 && seen.insert(type).second)
            types.push_back(type);
    };
    for (const TPanelRegistration &row : PanelRegistrations())
        add(row.type);
    for (const TBuiltinPanel &row : BuiltinPanels())
        add(row.key);
    for (const TBuiltinPage &row : BuiltinPages())
        for (int type : row.treeTypes)
            add(type);
    return types;
}

// The types ORVIK_HOLD_TYPES names (hex, comma-separated: "4a,4c"), to run the check over a few of
// them while mending; empty when unset, for every type.
std::set<int> TypesAsked()
{
    std::set<int> asked;
    for (const QString &hex : qEnvironmentVariable("ORVIK_HOLD_TYPES").split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int type = hex.trimmed().toInt(&ok, 16);
        if (ok)
            asked.insert(type);
    }
    return asked;
}

class WindowHoldCheck : public test::MainWindowFixture
{
};

TEST_F(WindowHoldCheck, NoActionOfAnyPanelOrPageCanHoldTheWindowPastASecond)
{
    MonitorStartOptions().startOnShow = false;
    InstallFileChoiceAnswerer([](const FileChoiceRequest &) { return QString(); });
    test::WalkSeams seams;
    seams.SetAnswer(test::WalkSeams::Answer::Ok);
    m_window->resize(1024, 720);
    m_window->show();
    m_window->MakePendingPanels();
    TDevTreeItem *point = addFreqPoint(QStringLiteral("holds"));

    WindowHoldTally tally;
    int pressed = 0, typed = 0, kinds = 0;
    QStringList notPressed;
    const std::set<int> asked = TypesAsked();
    for (const int type : WalkedTypes()) {
        if (!asked.empty() && !asked.count(type))
            continue;
        WalkDevice unit(test::kWalkPatternA);
        unit.BeSilent();
        TDevTreeItem *node = addDevice(point, type, unit.ip(), unit.port(), kImageOnline);
        const QString label = QStringLiteral("type 0x%1").arg(type, 2, 16, QLatin1Char('0'));
        tally.Judge(label + QStringLiteral(" select"), [&] { select(node); });
        const auto pages = [&] {
            QList<QWidget *> shown;
            for (int i = 0; i < m_window->PageControl1->count(); ++i)
                if (m_window->PageControl1->isTabVisible(i)
                    && m_window->PageControl1->widget(i)->objectName() != QLatin1String("tabFreqPoint"))
                    shown << m_window->PageControl1->widget(i);
            return shown;
        };
        QStringList tabs;
        for (const QWidget *page : pages())
            tabs << page->objectName();
        HoldWalk walk(tally, label + QStringLiteral(" [") + tabs.join(QLatin1Char('|')) + QStringLiteral("]"));
        for (QWidget *page : pages())
            m_window->PageControl1->setCurrentWidget(page);
        walk.ShowEveryTab(pages());
        // The rows the buttons act on come from the unit: it answers while the reads fill them. A
        // read of one channel reads the channel picked, so rows are picked before each round.
        unit.AnswerEverything();
        unit.ReadRounds([&] {
            if (m_window->BitBtn1->isVisibleTo(m_window.get()))
                m_window->BitBtn1->click();
            test::WaitUntilSettled();
            walk.PickRows(pages());
            for (QWidget *page : pages())
                test::PressButtons(test::DeviceButtonsUnder(page, DeviceButtonRole::Reads));
        });
        unit.BeSilent();
        walk.TypeLargestTimeouts(pages());
        QList<QAbstractButton *> extra;
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(m_window->BitBtn1),
                                        static_cast<QAbstractButton *>(m_window->BitBtn2)})
            if (button->isVisibleTo(m_window.get()))
                extra << button;
        walk.PressEveryButton(pages(), extra);
        pressed += walk.Pressed();
        typed += walk.Typed();
        for (const QString &name : walk.NotPressed())
            notPressed << label + QLatin1Char(' ') + name;
        ++kinds;
        // Away from the unit before it goes.
        select(point);
        test::WaitUntilSettled();
    }

    std::printf("window holds: %d actions judged over %d kinds (%d presses, %d time-outs typed), longest %lld ms, "
                "%d waits outside them; %lld not pressed (disabled at their turn)\n",
                tally.Judged(), kinds, pressed, typed, tally.Longest(), tally.Outside(),
                static_cast<long long>(notPressed.size()));
    for (const QString &name : notPressed)
        std::printf("  not pressed: %s\n", qPrintable(name));
    if (asked.empty()) {
        EXPECT_GT(pressed, 500);
    }
    EXPECT_TRUE(tally.Findings().empty()) << tally.Findings().size() << " actions could hold the window past a second:\n"
                                          << FindingsText(tally.Findings());
}

} // namespace
} // namespace orvik::window_holds
