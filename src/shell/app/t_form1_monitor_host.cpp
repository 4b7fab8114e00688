#include "shell/app/t_form1_monitor_host.h"
#include "pages/en_mul_frame.h"
#include "pages/encoder_4in1_pages.h"

#include "shell/app/panel_table.h"
#include "shell/app/t_form1.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "panels/base/tfm_dev.h"
#include "shell/monitor/monitor_probe.h"
#include "shell/tree/dev_tree_item.h"
#include "toolbox/transport/silent_unit_scope.h"
#include "toolbox/widgets/window_wait.h"

#include <QtCore/QAbstractItemModel>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QTreeWidgetItemIterator>

namespace orvik {
namespace {

constexpr std::uint8_t kScramblerFamily = 0x40;
constexpr std::uint16_t kScramblerBusyCode = 14;

} // namespace

TTreeMonitorHost::TTreeMonitorHost(TForm1 &window)
    : m_window(window)
    , m_analogModulator(FindPanel(10))
    , m_treeWatch(std::make_unique<QObject>())
{
    // Any insertion, removal, move, sort or reset changes the pre-order; a changed node does not.
    const QAbstractItemModel *model = m_window.TreeView1->model();
    auto stale = [this] { m_stale = true; };
    QObject *watch = m_treeWatch.get();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, watch, stale);
    QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, watch, stale);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, watch, stale);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, watch, stale);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, watch, stale);
    QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, watch, stale);
    QObject::connect(model, &QAbstractItemModel::modelReset, watch, stale);
}

TTreeMonitorHost::~TTreeMonitorHost() = default;

const std::vector<QTreeWidgetItem *> &TTreeMonitorHost::items() const
{
    if (m_stale) {
        m_items.clear();
        for (QTreeWidgetItemIterator it(m_window.TreeView1); *it; ++it)
            m_items.push_back(*it);
        m_stale = false;
    }
    return m_items;
}

QTreeWidgetItem *TTreeMonitorHost::ItemAt(int index) const
{
    const std::vector<QTreeWidgetItem *> &all = items();
    if (index < 0 || static_cast<size_t>(index) >= all.size())
        return nullptr;
    return all[static_cast<size_t>(index)];
}

int TTreeMonitorHost::NodeCount()
{
    return static_cast<int>(items().size());
}

std::optional<MonitorNode> TTreeMonitorHost::ReadNode(int index)
{
    const TDevNodeRecord *record = NodeRecord(ItemAt(index));
    if (!record)
        return std::nullopt;
    return MonitorNode{record->type, record->subtype, record->ipString(), record->port};
}

void TTreeMonitorHost::WriteNodeType(int index, std::uint8_t type)
{
    if (TDevNodeRecord *record = NodeRecord(ItemAt(index)))
        record->type = type;
}

void TTreeMonitorHost::SetNodeImage(int index, int image)
{
    QTreeWidgetItem *item = ItemAt(index);
    if (item && item->type() == TDevTreeItem::kItemType)
        static_cast<TDevTreeItem *>(item)->SetImage(image, &m_window.ImageList1);
}

void TTreeMonitorHost::AppendReport(int image, const QString &source, int type, std::uint16_t subtype,
                                    const QString &message)
{
    m_window.AppendReport(image, source, type, subtype, message);
}

void TTreeMonitorHost::RebindSelectedPanel()
{
    if (TfmDev *panel = SelectedPanel())
        panel->SetDevice(m_window.SelectedIp(), m_window.SelectedPort());
}

void TTreeMonitorHost::ActivateSelectedPanel()
{
    // A panel may build its trees afresh when it becomes active: never under a dialog that a press
    // opened (its handler goes on with what it found before), nor during a wait or job. The
    // activation then comes once they are over, for the panel selected by then.
    RunWhenWindowFree(m_treeWatch.get(), QStringLiteral("activate"), [this] {
        if (TfmDev *panel = SelectedPanel()) {
            // As on a selection: a unit silent at its first read is asked nothing more by it.
            const TSilentUnitScope activationReads;
            panel->SetActive(true);
        }
    });
}

void TTreeMonitorHost::SetTargetPanelOnline(int treeType, bool alive)
{
    TfmDev *panel = nullptr;
    if (treeType == 16)
        panel = m_window.FTransMuxPanel;
    else if (treeType == 17)
        panel = m_window.FE1AdapterPanel;
    else if (treeType == 10)
        panel = FindPanel(10);
    if (panel)
        panel->SetOnline(alive);
}

void TTreeMonitorHost::FrameOnline(int treeType, const QString &ip, int key, bool alive)
{
    // The super encoder frame looks at the address itself.
    if (treeType == 13) {
        if (!m_window.fmEnMul)
            return;
        if (alive)
            m_window.fmEnMul->DevOnline(ip, key);
        else
            m_window.fmEnMul->DevOffline(ip, key);
        return;
    }
    // The QPSK frame's flag follows the device the frame is bound to, not every QPSK node of the
    // tree in turn.
    if (treeType != 4 || !m_window.fmQpsk || ip != m_window.fmQpsk->DeviceIp())
        return;
    if (alive)
        m_window.fmQpsk->DevOnline(ip, key);
    else
        m_window.fmQpsk->DevOffline(ip, key);
}

bool TTreeMonitorHost::TeletextPollAllowed()
{
    return m_window.FTeletextPollAllowed;
}

void TTreeMonitorHost::AlarmsArrived(std::uint8_t source, const QString &ip, const QByteArray &reply)
{
    // The super encoder's channel lamps.
    if (source == 'H') {
        if (m_window.fmEnMul)
            m_window.fmEnMul->ShowAlarms(reply, ip);
        return;
    }
    // The 4-in-1 encoder's channel lamps: green for a reply of the selected device, red for the
    // channels whose alarm (codes 4..7 for CH1..CH4) the device in the Info Box reports; an empty
    // list of the older family 9 from that device turns them all green.
    pages::TEncoder4In1Pages *pages = m_window.Encoder4In1Pages;
    const std::optional<AlarmReply> alarms = DecodeAlarmReply(reply);
    if (!pages || !alarms)
        return;
    const QTreeWidgetItem *addressRow = m_window.ListView3->topLevelItem(1);
    const bool shown = addressRow && addressRow->text(1) == ip;
    if (source == 'F') {
        if (ip == m_window.SelectedIp())
            pages->PaintAllLamps(LampColour::Green);
        if (!shown)
            return;
        for (const std::uint16_t code : alarms->codes) {
            if (code >= 4 && code <= 7)
                pages->PaintLamp(code - 3, LampColour::Red);
        }
    } else if (source == 9 && shown && alarms->codes.empty()) {
        pages->PaintAllLamps(LampColour::Green);
    }
}

void TTreeMonitorHost::AlarmCodeSeen(std::uint8_t source, const QString &ip, std::uint16_t code)
{
    // The stand-alone scrambler tells through its alarms whether it may be saved or restarted.
    if (source != kScramblerFamily || code == 0)
        return;
    const QTreeWidgetItem *addressRow = m_window.ListView3->topLevelItem(1);
    if (!addressRow || addressRow->text(1) != ip)
        return;
    const bool allowed = code != kScramblerBusyCode;
    m_window.SpeedButton4->setEnabled(allowed);
    m_window.SpeedButton7->setEnabled(allowed);
}

std::optional<bool> TTreeMonitorHost::ProbeAnalogModulator(const QString &address, int port)
{
    // The panel's probe takes the panel's port lock itself and touches no control.
    if (!m_analogModulator)
        return std::nullopt;
    return m_analogModulator->IsMyDevice(address, port);
}

QMutex &TTreeMonitorHost::TreeLock()
{
    return m_window.TreeLock;
}

bool TTreeMonitorHost::AlarmSoundOn()
{
    return m_window.AlarmSoundOn();
}

} // namespace orvik
