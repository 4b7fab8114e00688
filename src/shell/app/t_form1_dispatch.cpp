// Selection dispatch: the selected tree node becomes the page or panel of its device kind.

#include "pages/ds3_page.h"
#include "pages/encoder_4in1_channel.h"
#include "pages/encoder_4in1_pages.h"
#include "pages/mux2_out_page.h"
#include "pages/core/teletext_programs.h"
#include "pages/en_mul_frame.h"
#include "pages/mux4_out_frame.h"
#include "pages/teletext_mux_page.h"
#include "pages/qpsk_to_qam_page.h"
#include "pages/scrambler_page.h"
#include "shell/app/panel_table.h"
#include "shell/app/operation_area.h"
#include "shell/app/shell_messages.h"
#include "panels/base/t_dev_infos.h"
#include "shell/app/t_form1.h"
#include "editors/nit/tfm_nit_tree.h"
#include "panels/d3/d3_qam_modulator_frame.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "panels/base/tfm_dev.h"
#include "shell/monitor/monitor_probe.h"
#include "shell/tree/dev_tree_item.h"
#include "panels/panel_registry.h"
#include "toolbox/texts/device_types.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/silent_unit_scope.h"
#include "toolbox/widgets/kept_state.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <array>
#include <optional>

namespace orvik {
namespace {

constexpr int kFreqPointType = 100;
constexpr int kVersionTimeoutMs = 200;
enum InfoRow { kRowType = 0, kRowAddress = 1, kRowVersion = 2, kRowHardware = 3, kRowSoftware = 4 };

// What one device kind does to a control: leave it as the last dispatch left it, turn it on or
// off, or follow whether the device is online.
enum class Cell : std::uint8_t { Keep, On, Off, Online };

// The state of the tree buttons, toolbar and menus per device kind.
struct DispatchRow {
    int type;                 // 0: every type without a row of its own
    Cell refreshConfirm;      // the Refresh and Confirm buttons under the tree (shown / hidden)
    Cell factoryButton;
    Cell factoryMenu;
    Cell remoteSave;
    Cell restart;
    Cell openSave;            // menus Open and Save
    Cell saveAs;
    Cell readSaveData;        // menus Read Data and Save Data (shown / hidden)
    Cell add;                 // Add Freq Point and Add Equipment, buttons and menus
    bool stopsScramblerLink;
};

using C = Cell;
constexpr std::array kDispatchRows{
    DispatchRow{1, C::On, C::On, C::On, C::On, C::Off, C::On, C::On, C::Off, C::Off, false},
    DispatchRow{2, C::Off, C::On, C::On, C::On, C::Off, C::On, C::Off, C::On, C::Off, true},
    DispatchRow{3, C::Off, C::On, C::On, C::On, C::Keep, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{4, C::Off, C::Online, C::Keep, C::Online, C::Online, C::Keep, C::Keep, C::Keep, C::Keep, false},
    DispatchRow{5, C::Off, C::Off, C::Off, C::On, C::Off, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{6, C::Off, C::Off, C::Off, C::On, C::Off, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{7, C::Off, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, C::Keep, false},
    DispatchRow{8, C::Off, C::Off, C::Off, C::On, C::On, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{9, C::On, C::On, C::On, C::On, C::Off, C::On, C::On, C::Off, C::Off, true},
    DispatchRow{11, C::Off, C::On, C::On, C::On, C::On, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{12, C::Off, C::On, C::On, C::On, C::On, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{13, C::Off, C::Online, C::Keep, C::Online, C::Online, C::Keep, C::Keep, C::Keep, C::Keep, false},
    DispatchRow{15, C::Off, C::On, C::On, C::On, C::On, C::On, C::Off, C::Off, C::Off, true},
    DispatchRow{16, C::Off, C::On, C::Keep, C::On, C::On, C::Keep, C::Keep, C::Keep, C::Keep, false},
    DispatchRow{17, C::Off, C::Off, C::Keep, C::Off, C::Off, C::Keep, C::Keep, C::Keep, C::Keep, false},
    DispatchRow{kFreqPointType, C::Off, C::Off, C::Off, C::Off, C::Off, C::Off, C::Off, C::Off, C::On, true},
    DispatchRow{0, C::Off, C::On, C::Keep, C::On, C::On, C::Keep, C::Keep, C::Keep, C::Keep, false},
};

const DispatchRow &dispatchRowFor(int t)
{
    const auto *row = std::find_if(kDispatchRows.begin(), kDispatchRows.end(),
                                   [t](const DispatchRow &r) { return r.type == t; });
    return row != kDispatchRows.end() ? *row : kDispatchRows.back();
}

template <typename Control>
void applyEnabled(Control *control, Cell cell, bool online)
{
    if (!control || cell == Cell::Keep)
        return;
    control->setEnabled(cell == Cell::On || (cell == Cell::Online && online));
}

template <typename Control>
void applyVisible(Control *control, Cell cell)
{
    if (!control || cell == Cell::Keep)
        return;
    control->setVisible(cell == Cell::On);
}

// The built-in page of one of the oldest kinds, or none.
QWidget *builtinPageFor(QTabWidget *pages, int t)
{
    for (const TBuiltinPage &page : BuiltinPages()) {
        if (std::find(page.treeTypes.begin(), page.treeTypes.end(), t) == page.treeTypes.end())
            continue;
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->objectName() == QLatin1String(page.pageName))
                return pages->widget(i);
        }
    }
    return nullptr;
}

QWidget *showPage(QTabWidget *pages, QWidget *page, bool makeCurrent)
{
    const int index = page ? pages->indexOf(page) : -1;
    if (index < 0)
        return nullptr;
    pages->setTabVisible(index, true);
    if (makeCurrent)
        pages->setCurrentIndex(index);
    return page;
}

QString hexDigit(unsigned value)
{
    return QString::number(value & 0x0F, 16).toUpper();
}

} // namespace

void TForm1::ForgetLastSelection()
{
    g_LastSelectedIp.clear();
    g_LastSelectedPort = -1;
    g_LastSelectedType = 0;
}

void TForm1::ShowFreqPointPage()
{
    const int index = PageControl1->indexOf(tabFreqPoint);
    PageControl1->setTabVisible(index, true);
    PageControl1->setCurrentIndex(index);
}

void TForm1::ShowDeviceVersion()
{
    const std::array<std::uint8_t, 2> request{0x47, 0x97};
    std::array<std::uint8_t, 9> reply{};
    int length = -1;
    if (!SendRequestCheckEcho(SelectedIp(), SelectedPort(), request, reply, kVersionTimeoutMs, &length))
        return;
    // Only what the reply carried is shown; a short reply leaves the rest empty.
    std::copy(reply.begin(), reply.end(), FVersionReply.begin());
    QTreeWidgetItem *hardware = ListView3->topLevelItem(kRowHardware);
    QTreeWidgetItem *software = ListView3->topLevelItem(kRowSoftware);
    hardware->setText(1, length >= 3 ? hexDigit(reply[2] >> 4) + QLatin1Char('.') + hexDigit(reply[2]) : QString());
    software->setText(1, length >= 5 ? hexDigit(reply[3]) + QLatin1Char('.') + hexDigit(reply[4] >> 4) + hexDigit(reply[4])
                                     : QString());
    if (length >= 9) {
        const auto date = static_cast<std::int32_t>(std::uint32_t(reply[5]) | (std::uint32_t(reply[6]) << 8)
                                                    | (std::uint32_t(reply[7]) << 16) | (std::uint32_t(reply[8]) << 24));
        StatusPanels[4]->setText(QStringLiteral("  VersionDate  ") + QString::number(date));
    }
}

void TForm1::ShowQamPage()
{
    ListView3->topLevelItem(kRowType)->setText(1, QStringLiteral("QAM  Modulator"));
    ListView3->topLevelItem(kRowAddress)->setText(0, Text(TextId::IpAddress));
    showPage(PageControl1, builtinPageFor(PageControl1, 3), true);
    if (fmQam) {
        // The frame reads its device at once, whether the node answers the monitor or not.
        fmQam->SetDeviceIp(SelectedIp());
        fmQam->BitBtn34Click();
    }
    BitBtn1->setVisible(false);
    BitBtn2->setVisible(false);
    for (QWidget *control : std::initializer_list<QWidget *>{SpeedButton8, SpeedButton4, SpeedButton3})
        control->setEnabled(true);
    N2->setEnabled(true);
    N3->setEnabled(true);
    N4->setEnabled(false);
    N19->setEnabled(true);
    const TDevTreeItem *item = dynamic_cast<const TDevTreeItem *>(TreeView1->currentItem());
    if (item && item->Image() == kImageOnline)
        ShowDeviceVersion();
}

void TForm1::forgetBuiltinPages()
{
    for (const TBuiltinPage &row : BuiltinPages())
        for (int i = 0; i < PageControl1->count(); ++i)
            if (PageControl1->widget(i)->objectName() == QLatin1String(row.pageName))
                ForgetKeptState(PageControl1->widget(i));
    if (Encoder4In1Pages)
        for (QWidget *channel : Encoder4In1Pages->Channels)
            ForgetKeptState(channel);
}

void TForm1::deactivateCurrentPanel(TfmDev *shown)
{
    if (g_CurrentPanel && g_CurrentPanel != shown)
        g_CurrentPanel->SetActive(false);
    g_CurrentPanel = shown;
}

TfmDev *TForm1::showRegisteredPanel(int t, const QString &ip, bool online)
{
    const int key = PanelKeyForType(t);
    TDevInfo *info = g_DevInfos.FindByType(key);
    if (info && !info->created) {
        // The node's subtype, not the registration's: a kind whose type is disabled still gets its
        // panel for an enabled hardware subtype. Building it takes a while: the window's events run
        // between its steps and after it, as they would in a wait.
        CreateRegisteredPanelTab(*this, info->type, quint16(SelectedSubtype()), info->displayName, info->factory,
                                 true);
        info->created = FindPanel(key) != nullptr; // a later node with an enabled subtype may still make it
        RunWaitHooksNow();
    }
    if (!info)
        makePendingBuiltin(key); // a built-in panel selected before its turn came
    TfmDev *panel = FindPanel(key);
    if (!panel)
        return nullptr;
    showPage(PageControl1, SheetOf(PageControl1, panel), true);
    if (online)
        ShowDeviceVersion();
    panel->SetDevice(ip, SelectedPort());
    panel->SetMainInterface(this);
    panel->SetActive(true);
    return panel;
}

void TForm1::applyDispatchRow(int t, bool online)
{
    const DispatchRow &row = dispatchRowFor(t);
    applyVisible(BitBtn1, row.refreshConfirm);
    applyVisible(BitBtn2, row.refreshConfirm);
    applyEnabled(SpeedButton8, row.factoryButton, online);
    applyEnabled(N19, row.factoryMenu, online);
    applyEnabled(SpeedButton4, row.remoteSave, online);
    applyEnabled(SpeedButton7, row.restart, online);
    applyEnabled(N2, row.openSave, online);
    applyEnabled(N3, row.openSave, online);
    applyEnabled(N4, row.saveAs, online);
    applyVisible(N21, row.readSaveData);
    applyVisible(N22, row.readSaveData);
    applyEnabled(SpeedButton1, row.add, online);
    applyEnabled(SpeedButton6, row.add, online);
    applyEnabled(N9, row.add, online);
    applyEnabled(N10, row.add, online);
    if (row.stopsScramblerLink && FScramblerLinkThreadOn == 1)
        StopScramblerLinkThread();
}

void TForm1::TreeView1Click()
{
    MakeBuiltinPages();
    QTreeWidgetItem *current = TreeView1->currentItem();
    if (!current || TreeView1->topLevelItemCount() == 0)
        return;
    // A unit that does not answer the selection's reads is soon asked nothing more by them: the
    // window is not held for every further read's time-out, and what was not read is told once.
    // The type probes come first and do not count (an older unit need not know them).
    std::optional<TSilentUnitScope> selectionReads;
    try {
        const QString ip = SelectedIp();
        const int port = SelectedPort();
        int t = ProbeDeviceType(ip, port, SelectedType());
        if (ip == g_LastSelectedIp && port == g_LastSelectedPort && t == g_LastSelectedType)
            return;
        // The window's own pages serve every node of their kind: what they kept from the node left
        // behind is forgotten before they show another one (device panels forget in SetDevice).
        if (ip != g_LastSelectedIp || port != g_LastSelectedPort)
            forgetBuiltinPages();
        if (g_LastSelectedType == 16 && FTransMuxPanel)
            FTransMuxPanel->SetActive(false);
        else if (g_LastSelectedType == 17 && FE1AdapterPanel)
            FE1AdapterPanel->SetActive(false);
        // The four-output multiplexer's monitor stops on every selection of another device.
        if (fmMux4Out)
            fmMux4Out->StopMonitor();
        g_LastSelectedIp = ip;
        g_LastSelectedPort = port;
        g_LastSelectedType = t;
        const auto *item = dynamic_cast<const TDevTreeItem *>(current);
        const bool online = item && item->Image() == kImageOnline;

        BitBtn1->setVisible(false);
        BitBtn2->setVisible(false);
        for (int i = 0; i < PageControl1->count(); ++i)
            PageControl1->setTabVisible(i, false);
        if (tabDs3)
            tabDs3->tabDs3Hide();
        // Leaving the scrambler's page ends its link poll (a scrambler node starts a new one).
        StopScramblerLinkThread();

        const int subtype = SelectedSubtype();
        t = ProbeDeviceType(ip, port, t);
        selectionReads.emplace();
        SpeedButton3->setEnabled(true);
        const bool localFiles = t != 0x75 && t != kFreqPointType;
        btnSaveDevCfg->setEnabled(localFiles);
        btnLoadDevCfg->setEnabled(localFiles);
        btnUndo->setEnabled(false);
        btnRedo->setEnabled(false);
        if (t == 0x79) {
            if (TfmDev *undoPanel = FindPanel(0x79)) {
                btnUndo->setEnabled(undoPanel->CanUndo());
                btnRedo->setEnabled(undoPanel->CanRedo());
            }
        }
        if (t != kFreqPointType)
            ListView3->topLevelItem(kRowAddress)->setText(1, ip);
        ListView3->topLevelItem(kRowVersion)->setText(0, QStringLiteral("ORVIK ") + Text(TextId::Version));
        ListView3->topLevelItem(kRowVersion)->setText(1, QStringLiteral("ORVIK ") + ProgramVersionText());
        ListView3->topLevelItem(kRowHardware)->setText(1, QString());
        ListView3->topLevelItem(kRowSoftware)->setText(1, QString());

        applyDispatchRow(t, online);
        TfmDev *shown = nullptr;
        switch (t) {
        case 3:
            ShowQamPage();
            break;
        case 7:
            ListView3->topLevelItem(kRowType)->setText(1, QStringLiteral("DVB-T Modulator"));
            ListView3->topLevelItem(kRowAddress)->setText(0, Text(TextId::IpAddress));
            break;
        case 16:
        case 17: {
            TfmDev *panel = t == 16 ? FTransMuxPanel : FE1AdapterPanel;
            QWidget *sheet = t == 16 ? FTransMuxSheet : FE1AdapterSheet;
            showPage(PageControl1, sheet, true);
            if (panel) {
                panel->SetDevice(ip, port);
                if (online)
                    ShowDeviceVersion();
                panel->SetActive(true);
            }
            break;
        }
        case kFreqPointType:
            SpeedButton3->setEnabled(false);
            for (int row = kRowAddress; row <= kRowSoftware; ++row)
                ListView3->topLevelItem(row)->setText(1, QString());
            ListView3->topLevelItem(kRowAddress)->setText(0, Text(TextId::IpAddress));
            ShowFreqPointPage();
            break;
        default:
            if (QWidget *page = builtinPageFor(PageControl1, t)) {
                // The pages of the oldest kinds.
                showPage(PageControl1, page, true);
                if (t == 4 && fmQpsk) {
                    fmQpsk->SetDeviceIp(ip);
                    if (online)
                        fmQpsk->DevOnline(ip, t);
                    else
                        fmQpsk->DevOffline(ip, t);
                }
                if (t == 1)
                    BitBtn1Click();
                if (t == 2 && tabMux2Out) {
                    tabMux2Out->NodeSelected();
                    tabMux2Out->RadioButton23->setChecked(true);
                    tabMux2Out->RadioButton25->setChecked(true);
                    tabMux2Out->tabMuxShow();
                    if (online)
                        tabMux2Out->BitBtn45Click();
                }
                if ((t == 11 || t == 15) && fmMux4Out)
                    fmMux4Out->ShowNode(ip, online);
                if (t == 13 && fmEnMul) {
                    fmEnMul->SetDeviceIp(ip);
                    // A Get the operator cancelled reads no trees either.
                    if (online && fmEnMul->btnGetClick())
                        fmEnMul->RefreshTrees();
                }
                if (t == 12 && tabTeletextMux) {
                    // The list format comes with the reads of the programs (each a job): until
                    // then it is this unit's no more.
                    tabTeletextMux->TeletextListFormat = pages::kTeleFormatNotRead;
                    tabTeletextMux->RefreshTeletextMuxTab();
                }
                if (t == 9 && Encoder4In1Pages) {
                    // The General page stays current; the channel pages come with it.
                    for (QWidget *channel : Encoder4In1Pages->Channels)
                        showPage(PageControl1, channel, false);
                    Encoder4In1Pages->PaintAllLamps(LampColour::Red);
                    Encoder4In1Pages->Set4In1EncoderDefaults();
                }
                if (t == 8 && tabStandAloneScramble) {
                    StopScramblerLinkThread();
                    tabStandAloneScramble->ShowScramblerNode(ip);
                    FScramblerLinkThread = tabStandAloneScramble->ScramblerLinkPoller();
                    FScramblerLinkThreadOn = tabStandAloneScramble->ScramblerLinkPollRunning() ? 1 : 0;
                }
                if (t == 6 && tabQpskToQam) {
                    tabQpskToQam->ResetProgramState();
                    tabQpskToQam->RefreshQpskToQamTab();
                }
                if (t == 5 && online)
                    Timer1->start();
                if (t == 2 || t == 4 || t == 9 || t == 11 || t == 13 || t == 15) {
                    if (online || t == 9)
                        ShowDeviceVersion();
                }
                TreeView1->setEnabled(true);
            } else {
                shown = showRegisteredPanel(t, ip, online);
            }
            break;
        }
        deactivateCurrentPanel(shown);

        for (int i = 0; i < PageControl1->count(); ++i) {
            if (!PageControl1->isTabVisible(i))
                continue;
            // A frequency point has no entry in the device-type catalogue: its page keeps its own name.
            const QString caption = t == kFreqPointType ? Text(TextId::FreqPoint) : DevClassName(t, subtype);
            PageControl1->setTabText(i, caption);
            ListView3->topLevelItem(kRowType)->setText(1, caption);
            break;
        }
    } catch (const std::exception &) {
        ShowErrorBox(this, QStringLiteral("Choose Error"));
    }
}

} // namespace orvik
