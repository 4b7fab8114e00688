// Walks every registered panel and built-in page of the main window against a silent loopback device
// (and once more against one that answers every request with garbage): selects a node of each kind,
// presses every button the shown tabs hold and records, per press, the longest gap between the ticks
// of a 5 ms timer on the window's thread (an argument "silent" or "garbled" runs that pass alone,
// over the device types that follow it, in hex, if any).
// Prints the worst presses and ends with the line
//   panel_silent_walk: longest stall N ms over M presses
//
// A silent device makes every exchange wait out its full time-out; the window's thread keeps its
// events going meanwhile, so the gaps stay short however long a press takes. To keep the walk short,
// the receives of a press end at once (as cancelled) after its first kPressBudgetMs.

#include "panels/panel_registry.h"
#include "shell/app/start_up.h"
#include "shell/app/t_form1.h"
#include "shell/core/dev_node_record.h"
#include "shell/core/device_tree.h"
#include "shell/tree/dev_tree_item.h"
#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/console_application.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/window_wait.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

namespace {

using namespace orvik;

constexpr int kTickMs = 5;
constexpr int kPressBudgetMs = 400;
constexpr int kWorstShown = 15;

struct Press
{
    QString what;
    qint64 stallMs = 0;
};

// The 5 ms ticker: measures the gaps while a press runs, cuts the press's waits once its budget is
// spent and closes whatever modal window the press opened.
class StallMeter
{
public:
    StallMeter()
    {
        m_timer.setProperty(kLiveWhileWaiting, true);
        m_timer.setInterval(kTickMs);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { tick(); });
        m_timer.start();
        SetThreadExchangeCancel(&m_cancel);
    }
    ~StallMeter() { SetThreadExchangeCancel(nullptr); }

    qint64 measure(const std::function<void()> &press)
    {
        m_cancel = false;
        m_longest = 0;
        m_press.start();
        m_sinceTick.start();
        m_measuring = true;
        press();
        m_measuring = false;
        m_longest = std::max(m_longest, m_sinceTick.elapsed());
        m_cancel = false;
        return m_longest;
    }

private:
    void tick()
    {
        if (m_measuring) {
            m_longest = std::max(m_longest, m_sinceTick.restart());
            if (m_press.elapsed() > kPressBudgetMs)
                m_cancel = true;
        }
        // A dialog or menu the press opened is closed as the operator would close it.
        if (QWidget *modal = QApplication::activeModalWidget()) {
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
            else
                modal->close();
        }
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    QTimer m_timer;
    QElapsedTimer m_press;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
    bool m_measuring = false;
    std::atomic<bool> m_cancel{false};
};

// The device types named on the command line (hex, after the pass); none: every type.
std::set<int> g_onlyTypes;

// Every device type a panel or page of the main window serves, in registry order.
std::vector<int> WalkedTypes()
{
    std::vector<int> types;
    std::set<int> seen;
    const auto add = [&](int type) {
        if (type > 0 && (g_onlyTypes.empty() || g_onlyTypes.count(type)) && seen.insert(type).second)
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

QString ButtonName(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return button->objectName().isEmpty() ? text : button->objectName() + QStringLiteral(" \"") + text + QLatin1Char('"');
}

void Walk(TForm1 &window, const test::FakeDevice &device, const QString &pass, StallMeter &meter,
          std::vector<Press> &presses)
{
    auto *freqPoint = new TDevTreeItem(TDevNodeRecord{}, kImageFreqPoint);
    freqPoint->Record().type = TDevNodeRecord::kFreqPointType;
    freqPoint->setText(0, pass);
    window.TreeView1->addTopLevelItem(freqPoint);
    for (int type : WalkedTypes()) {
        TDevNodeRecord record;
        record.type = static_cast<std::uint8_t>(type);
        record.setName(QStringLiteral("%1 0x%2").arg(pass).arg(type, 2, 16, QLatin1Char('0')));
        record.setIp(device.ip());
        record.port = device.port();
        auto *node = new TDevTreeItem(record, kImageOnline);
        node->setText(0, record.nameText());
        freqPoint->addChild(node);
        const QString kind = QStringLiteral("%1 type 0x%2").arg(pass).arg(type, 2, 16, QLatin1Char('0'));
        presses.push_back({kind + QStringLiteral(" select"), meter.measure([&] {
                               window.TreeView1->setCurrentItem(node);
                               window.TreeView1Click();
                           })});
        std::vector<QPointer<QAbstractButton>> buttons;
        QStringList tabs;
        for (int i = 0; i < window.PageControl1->count(); ++i) {
            if (!window.PageControl1->isTabVisible(i))
                continue;
            tabs << window.PageControl1->tabText(i);
            for (QAbstractButton *button : window.PageControl1->widget(i)->findChildren<QAbstractButton *>())
                buttons.emplace_back(button);
        }
        for (QAbstractButton *button : {static_cast<QAbstractButton *>(window.BitBtn1),
                                        static_cast<QAbstractButton *>(window.BitBtn2)})
            if (button->isVisible())
                buttons.emplace_back(button);
        for (const QPointer<QAbstractButton> &button : buttons) {
            if (!button || !button->isEnabled())
                continue;
            const QString what = kind + QStringLiteral(" [") + tabs.join(QLatin1Char('|')) + QStringLiteral("] ")
                + ButtonName(button);
            presses.push_back({what, meter.measure([&] {
                                   if (button)
                                       button->click();
                               })});
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    test::isolateTestEnvironment();
    ConsoleApplication app(argc, argv);
    // With an argument, "silent" or "garbled", only that pass runs; device types may follow (hex).
    const QString pass = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    bool usage = !pass.isEmpty() && pass != QLatin1String("silent") && pass != QLatin1String("garbled");
    for (int i = 2; i < argc && !usage; ++i) {
        bool ok = false;
        g_onlyTypes.insert(QString::fromLocal8Bit(argv[i]).toInt(&ok, 16));
        usage = !ok;
    }
    if (usage) {
        std::fprintf(stderr, "usage: panel_silent_walk [silent|garbled [type...]]\n");
        return 2;
    }
    SetLanguage(kLanguageEnglish);
    RegisterPanelsForSession();
    BuildDevList();
    MonitorStartOptions().startOnShow = false;
    MessageBoxRecorder boxes(QMessageBox::Cancel);
    // A file dialog is cancelled as soon as it is asked for: building one is not the press's wait.
    InstallFileChoiceAnswerer([](const FileChoiceRequest &) { return QString(); });
    QTemporaryDir folder;

    test::FakeDevice silent;
    test::FakeDevice garbled(QStringLiteral("127.0.0.3"));
    garbled.onPrefix(QByteArray(), [](const QByteArray &request) {
        QByteArray noise(int(QRandomGenerator::global()->bounded(1, 64)), '\0');
        for (char &c : noise)
            c = char(QRandomGenerator::global()->bounded(256));
        // Half the answers begin with the request, so readers get past the echo into the noise.
        if (QRandomGenerator::global()->bounded(2))
            noise.prepend(request);
        return std::vector<test::FakeDatagram>{test::FakeDatagram(noise)};
    });

    std::vector<Press> presses;
    {
        TForm1 window(TSignedInUser{QStringLiteral("bench"), QStringLiteral("Admin"), false}, folder.path());
        window.resize(1024, 720);
        window.show();
        window.MakePendingPanels();
        StallMeter meter;
        if (pass.isEmpty() || pass == QLatin1String("silent"))
            Walk(window, silent, QStringLiteral("silent"), meter, presses);
        if (pass.isEmpty() || pass == QLatin1String("garbled"))
            Walk(window, garbled, QStringLiteral("garbled"), meter, presses);
    }

    std::sort(presses.begin(), presses.end(), [](const Press &a, const Press &b) { return a.stallMs > b.stallMs; });
    for (std::size_t i = 0; i < presses.size() && i < std::size_t(kWorstShown); ++i)
        std::printf("%6lld ms  %s\n", static_cast<long long>(presses[i].stallMs), qPrintable(presses[i].what));
    std::printf("panel_silent_walk: longest stall %lld ms over %zu presses\n",
                static_cast<long long>(presses.empty() ? 0 : presses.front().stallMs), presses.size());
    return 0;
}
