#pragma once

#include "pages/core/mux4_engine.h"
#include "pages/mux4_trees.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"

#include <map>

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {
class TAboutBox13;
class TRateChart;
class TfmNIT;
class TfrmTransparentTransmit;
} // namespace orvik

namespace orvik::pages {

class TPageHost;

// Program counts and rates of the two outputs (kbit/s), as one monitor tick reads them.
struct Mux4Counters {
    int programsA = 0;
    int programsB = 0;
    int rateA = 0;
    int rateB = 0;
};
// 47 10 00 00: counts at bytes 2 and 3, rates from the 16-bit words at bytes 4 and 6 (188-byte
// packets per 128); a missing or short reply counts as zeros.
Mux4Counters ParseMux4Counters(QByteArrayView reply);

// The four-output multiplexer's frame (tree types 11 and 15), inline in the main window's tab:
// channel data (program trees and routing), output parameters, PID pass-through, the realtime
// monitor and the NIT. Requests go to the device IP the main window hands over and to the port of
// the node selected in the tree.
class TfmMux_4Out : public QWidget, public TShowsUnit {
    Q_OBJECT

public:
    explicit TfmMux_4Out(TPageHost &host, QWidget *parent = nullptr);
    ~TfmMux_4Out() override;

    // The node the frame was handed: a job's result is taken only while the frame still shows it.
    TShownUnit ShownUnit() const override;

    // The main window's entry points, in the order of a selection.
    void StopMonitor();
    void InitTrees();
    void SetCaptions();
    void SetDeviceIp(const QString &ip);
    bool DeviceOnline = false;
    void ShowChannelData();
    // Both output trees read again in one job (TwoOutMuxEngine::RefreshOutputs).
    void RefreshOutputTrees();
    // A node of this kind selected in the tree: the steps above in their order, the output trees read
    // only for an online node.
    void ShowNode(const QString &ip, bool online);

    TwoOutMuxEngine *Engine() const { return m_engine; }

    // The program dialog of Modify Program and the pass-through row dialog; the window hands its
    // shared ones, otherwise the frame makes its own.
    std::function<TAboutBox13 *()> ProgramDialog;
    std::function<TfrmTransparentTransmit *()> PidPassDialog;

    // The largest rates the monitor has seen in this run of the program (kbit/s).
    static int MaxRateA();
    static int MaxRateB();
    static void ResetMaxRatesForTest();

    // Output parameters: one Get and Set per item, the PID remapping, and the page's read on show
    // (its items read in row order as one job, the boxes filled once it is Done).
    void GetParam(Mux4Item item);
    void SetParam(Mux4Item item);
    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    void tbsRemoteParametersShow();
    QPushButton *GetButton(Mux4Item item) const;
    QPushButton *SetButton(Mux4Item item) const;

    // PID pass-through page. Get reads channel after channel as a job (progress form, Cancel).
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void btnAddClick();
    void btnModify_TT_TableClick();
    void btnDeleteClick();
    void btnClearClick();
    Mux4PidPassTable PassRows() const;

    // Monitor.
    void Timer1Timer();
    void ShowCounters(const Mux4Counters &counters);

    QTabWidget *PageControl1 = nullptr;
    QWidget *tbsChunnelData = nullptr;
    QWidget *tbsRemoteParameters = nullptr;
    QWidget *tbsPidTransparentTransport = nullptr;
    QWidget *tbsRealTimeData = nullptr;
    QWidget *tbsNitTable = nullptr;

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QTreeWidget *tvOut2Program = nullptr;
    QPushButton *btnRefreshInput = nullptr, *btnRefreshOutput = nullptr, *btnRefreshCha = nullptr;
    QPushButton *btnRefreshChb = nullptr, *btnSelectChaPrg = nullptr, *btnSelectChbPrg = nullptr;
    QPushButton *btnUnSelect = nullptr, *btnModifPrg = nullptr;
    QLineEdit *edtMuxTimeout = nullptr;
    QLabel *lblTimeOut = nullptr;

    QLineEdit *edtbOutput_stream_A = nullptr, *edtbOutput_stream_B = nullptr;
    QLineEdit *edtStreamId_A = nullptr, *edtStreamId_B = nullptr;
    QRadioButton *rbSDT_InsertA = nullptr, *rbSDT_InsertADisable = nullptr;
    QRadioButton *rbSDT_InsertB = nullptr, *rbSDT_InsertBDisable = nullptr;
    QRadioButton *rbChA_NitInsertEn = nullptr, *rbChA_NitInsertDi = nullptr;
    QRadioButton *rbChB_NitInsertEn = nullptr, *rbChB_NitInsertDi = nullptr;
    QLineEdit *edtTableSendInterval = nullptr;
    QLineEdit *edtOrg_net_id_a = nullptr, *edtOrg_net_id_b = nullptr;
    QRadioButton *rbPidMap = nullptr, *rbPidNotMap = nullptr;
    QPushButton *btnPidMappingGet = nullptr, *btnPidMappingSet = nullptr;
    QPushButton *btnTableEditor = nullptr;

    QTreeWidget *lvTransparentTransmit = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr, *btnAdd = nullptr, *btnModify_TT_Table = nullptr;
    QPushButton *btnDelete = nullptr, *btnClear = nullptr, *btnSetTransparentTransmitTable = nullptr;

    QLineEdit *edtCurPrgCount1 = nullptr, *edtCurStream1 = nullptr, *edtMaxStream1 = nullptr;
    QLineEdit *edtCurPrgCount2 = nullptr, *edtCurStream2 = nullptr, *edtMaxStream2 = nullptr;
    TRateChart *Chart1 = nullptr;
    QTimer *Timer1 = nullptr;

    TfmNIT *fmNIT1 = nullptr;

private:
    QWidget *buildChannelData();
    QWidget *buildRemoteParameters();
    QWidget *buildPidPass();
    QWidget *buildMonitor();
    void pageChanged();
    // Selecting another node: what was read from the node before is forgotten (TKeptState).
    void forgetReadValues();
    int port() const;
    QString ip() const;
    // The selected node as the unit a kept value comes from.
    TUnitPart unit() const;
    bool editPassRow(QTreeWidgetItem *row);
    TfrmTransparentTransmit *passDialog();
    // What a Get of one item brought: its value, or its flag; nothing when no reply carried it.
    struct ParamRead {
        Mux4Item item{};
        std::optional<std::int32_t> value;
        std::optional<bool> flag;
    };
    // The item's read (any thread: it holds only the address) and its showing (this thread).
    static ParamRead readParam(const QString &ip, int port, Mux4Item item);
    void showParam(const ParamRead &read);
    TAboutBox13 *programDialog();

    TPageHost &m_host;
    QPointer<TwoOutMuxEngine> m_engine;
    QString m_deviceIp;
    int m_devicePort = 0;
    // The pass-through channels the last Get read: Set writes only those.
    TKeptChannels m_passReads{this, kMux4Channels, QStringLiteral("PID Pass")};
    // Where each output parameter and the PID remapping choice came from: read from the selected
    // node, or typed or chosen for it. A Set of one that was not sends nothing.
    std::map<Mux4Item, TKeptItem *> m_params;
    TKeptItem *m_pidMapping = nullptr;
    std::unique_ptr<TfrmTransparentTransmit> m_ownPassDialog;
    std::unique_ptr<TAboutBox13> m_ownProgramDialog;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

} // namespace orvik::pages
