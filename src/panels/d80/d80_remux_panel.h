#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d80_blocks.h"

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace orvik {

class TKeptItem;

class TBlockBinding;
class TfmNIT;
class TransparentTransmitList;
class TIPEdit;
class TRateChart;
class TYesNoShape;
class TfrmPrgEditingV2;

// Panel of the remultiplexer/IP streamer (device type 0x80): nine ASI inputs, one MPTS output and
// up to eight SPTS outputs, on ASI and over IP.
//
// "Multiplexing" page: the input tree (root, nine channel nodes, program nodes with detail rows)
// is read channel by channel from the device's text lists, the output tree (root, program nodes,
// each owning a copy of its record) from the output list. Select puts the selected input program
// into the output, Cancel takes an output program out, Modify edits an output program in the
// program dialog, Parse asks the device to parse an input again. Every refresh keeps the selection
// where it was, or on the last node still there. The multiplexing configuration (PID map, parse
// time-out) is read when the page shows and written when either control changes; a read without a
// reply changes neither control. Every request goes to the bound address and port.
//
// "Status" (input locks and rates, output rate and overflow) and the monitor page (the output
// rate over the last 50 samples) are polled off the GUI thread while they show. "TS
// Configuration", "IP Stream" and "Network" each read one block (Get, and when the page shows)
// and write it back with every byte the page does not show as read (Set, then Get); Set is enabled
// only once Get has read the block from the bound device.
//
// "PID Transparent Transport": the device's pass-through table (up to 256 entries of input port,
// input PID and output PID), read and written whole with the chunked transfer; a read that does
// not deliver the whole table changes nothing. "NIT": the shared NIT frame, whose send button sends
// the NIT's packets (at most 10) to the device in one datagram.
class TfmD80 : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD80(QWidget *owner = nullptr);
    ~TfmD80() override;

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;

    TBlockBinding *tsConfig() const { return m_tsConfig; }
    TBlockBinding *ipStream() const { return m_ipStream; }
    TBlockBinding *network() const { return m_network; }

    // The program dialog of Modify; the panel's own when unset (tests answer it).
    std::function<TfrmPrgEditingV2 *()> ProgramDialog;

    const panels::TD80MuxConfig &muxConfig() const { return m_muxConfig; }

    QTabWidget *pgcEnMul = nullptr;
    QWidget *tabStatus = nullptr;
    QWidget *tabTSConfiguration = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tabPass = nullptr;
    QWidget *tabNit = nullptr;
    QWidget *TabSheet4 = nullptr; // IP Stream
    QWidget *TabSheet5 = nullptr; // Network
    QWidget *tabMonitor = nullptr;

    // "Multiplexing"
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshInputAll = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QPushButton *btnParse = nullptr;
    QPushButton *btnGetMux_config = nullptr;
    QPushButton *btnSetMux_config = nullptr;
    QLabel *lblTimeout = nullptr;
    QLineEdit *edtTimeout = nullptr;
    QCheckBox *chkPIDMap = nullptr;

    // "Status"
    std::array<TYesNoShape *, panels::kD80InputChannels> shpTs_in_lock{};
    std::array<QLabel *, panels::kD80InputChannels> lblIn_bitrate{};
    QLabel *lblOut_bitrate_currentAndOut_bitrate_max = nullptr;
    QLabel *lblOut_bitrate_overflow = nullptr;
    TYesNoShape *shpOut_bitrate_overflow = nullptr;

    // Monitor
    TRateChart *Chart1 = nullptr;
    QLineEdit *edtCurPrgCount = nullptr;
    QLineEdit *edtCurStream = nullptr;
    QLineEdit *edtMaxStream = nullptr;

    // "TS Configuration", "IP Stream", "Network"
    QPushButton *btnTSConfigGet = nullptr;
    QPushButton *btnTSConfigSet = nullptr;
    QPushButton *btnIPStreamGet = nullptr;
    QPushButton *btnIPStreamSet = nullptr;
    QPushButton *btnNetWorkGet = nullptr;
    QPushButton *btnNetWorkSet = nullptr;
    std::array<QCheckBox *, panels::kD80SptsCount> chkmpts_output_en{};
    std::array<QCheckBox *, panels::kD80SptsCount> chkSpts_null_pkt_filter{};

    // "PID Transparent Transport", "NIT"
    TransparentTransmitList *fmTransparentTransmit = nullptr;
    TfmNIT *fmNIT1 = nullptr;

private:
    void buildStatusPage();
    void buildMonitorPage();
    void buildTsConfigPage();
    void buildIpStreamPage();
    void buildNetworkPage();
    void bindSettings();
    void buildPassPage();
    void buildNitPage();
    void initPassAndNitTexts();
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void fmNIT1btnSendClick();
    // Reads the page's block when the page shows on an online, active panel.
    void settingsPageShown(QWidget *page);
    void buildMulPage();
    void buildTrees();

    void btnRefreshInputClick();
    void btnRefreshInputAllClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void btnParseClick();
    void btnGetMux_configClick();
    void btnSetMux_configClick();
    void chkPIDMapClick();
    void edtTimeoutChange();
    void tabChange(int index);

    // Reads one input channel into its node, as a job; false when a list did not parse (the node as
    // it was).
    bool RefreshInputChannel(QTreeWidgetItem *channelNode);
    // Sends one request the unit acts on (a selection, a parse, a record) as a job that writes, on
    // copies, waiting up to `timeoutMs`; false when the job did not end Done (told by the runner).
    bool sendRequestJob(const QString &caption, const QString &action, const QString &mayHold,
                        const QByteArray &request, int timeoutMs = panels::kD80RequestTimeoutMs);
    // Shows one input channel's list as read.
    void takeInputChannel(QTreeWidgetItem *channelNode, const panels::TVeskInputCh &channel);
    TfrmPrgEditingV2 *programDialog();

    panels::TD80MuxConfig m_muxConfig;
    TKeptItem *m_muxConfigRead = nullptr; // m_muxConfig as read, and from which device
    // The pass-through table shown: read from the bound device or typed for it (Add, Modify).
    TKeptItem *m_passKept = nullptr;
    TBlockBinding *m_tsConfig = nullptr;
    TBlockBinding *m_ipStream = nullptr;
    TBlockBinding *m_network = nullptr;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    std::unique_ptr<TfrmPrgEditingV2> m_ownProgramDialog;
};

// Tree node tests and accessors of the multiplexing page. The accessors give -1 for a node that
// fails their test.
bool D80IsInputChNode(const QTreeWidgetItem *node);
bool D80IsInputPrgNode(const QTreeWidgetItem *node);
bool D80IsOutputPrgNode(const QTreeWidgetItem *node);
int D80InputChNumber(const QTreeWidgetItem *node);
qint64 D80InputPrgId(const QTreeWidgetItem *node);
qint64 D80OutputPrgHandle(const QTreeWidgetItem *node);
qint64 D80OutputPrgNumber(const QTreeWidgetItem *node);
// The record an output program node owns; null for any other node.
const panels::TD80Program *D80OutputProgram(const QTreeWidgetItem *node);

TfmDev *CreateTfmD80(QWidget *owner);

} // namespace orvik
