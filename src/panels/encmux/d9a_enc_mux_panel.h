#pragma once

#include "panels/base/tfm_dev.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinding;
class TD99Params;
class TKeptChannels;
class TKeptItem;
class TfmNIT;
class TfrPidFilter;
class TfrmPrgEditing;
class TfrmTransparentTransmit2;
class TRateChart;
class TYesNoShape;

// What distinguishes the SD encoder-multiplexer panels: the type byte, the channel frames and
// their record, the common part of the block and the multiplexer's channel nodes.
struct EncMuxShape {
    int type = 0;
    int channels = 0;
    const TBlockLayout *channelLayout = nullptr;
    const TBlockLayout *commonLayout = nullptr; // rows of the whole block; the records lie first
    QStringList channelNodes;
    // Makes a channel frame; without it the panel makes a TD99Params over channelLayout.
    std::function<TD99Params *(QWidget *parent)> makeFrame;
};

// The SD encoder-multiplexer panel (types 0x9A and 0x9B): the encoder part with a frame per channel
// and the general page over one parameter block, and the multiplex part with the realtime monitor.
// Get reads the block (only a whole, echoed reply counts) and the hidden auto flags; Set checks
// every field of every frame and the general page before its one datagram. The status poll (type,
// alarm lamps, monitor) runs off the GUI thread, and the base timer runs only while the monitor
// page shows.
class TfmEncMux : public TfmDev {
    Q_OBJECT

public:
    TfmEncMux(const EncMuxShape &shape, QWidget *owner = nullptr);
    ~TfmEncMux() override;

    void SetDevice(const QString &ip, int port) override;
    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;

    void btnGetClick();
    void btnSetClick();
    void btnTessalyClick();
    void pgcMulChange(int index);

    // Program control.
    void btnRefreshInputClick(); // the selected input channel's programs
    void btnRefreshOutClick();   // every output channel
    void btnSelectPrgClick();    // the selected input program on
    void btnUnSelectClick();     // the selected output program off
    void btnModifPrgClick();     // edit the selected output program's record (its channel read from the bound unit)
    // Switches one program on or off in the device's table: read whole from the bound unit, one byte
    // changed, written back whole; false (nothing written, one report row) when the table was not read.
    bool SetPrgOnOff(QTreeWidgetItem *programNode, int value);
    // The program dialog of Modify; the window hands its shared one, otherwise the panel makes its own.
    std::function<TfrmPrgEditing *()> ProgramDialog;

    // PID pass-through: the rows of input channels 1..5 (at most 64 each); new rows belong to
    // channel 5 and only their PIDs are typed.
    void btnGetTransparentTransmitTableClick(); // every channel's list; a channel that did not answer keeps its rows
    // Every channel's list that a Get of the bound unit read, empty ones included; the others are left
    // out and named.
    void btnSetTransparentTransmitTableClick();
    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();
    // The NIT frame's send: its packets in one datagram to the panel's device.
    void fmNIT1btnSendClick();
    // The pass-through row dialog; the window hands its shared one, otherwise the panel makes its own.
    std::function<TfrmTransparentTransmit2 *()> PassDialog;
    int PidPassTimeoutMs = 1000;

    const EncMuxShape &shape() const { return m_shape; }
    TBlockBinding *params() const { return m_params; }
    unsigned HardwareVariant() const { return m_variant; }
    bool TimerRunning() const;
    bool PollBusy() const { return *m_pollBusy; }

    // Opens the outside table editor; without it the panel calls the toolbox's.
    std::function<void(const QString &ip, int kind)> OpenTableEditor;
    int AutoFlagsTimeoutMs = 3000;

    std::vector<TD99Params *> Frames; // fmEnParams1..
    QTabWidget *pgcEnMul = nullptr;
    QWidget *tabEn = nullptr;
    QTabWidget *PageControl3 = nullptr;
    QWidget *tabGeneralParams = nullptr;
    QWidget *TabSheet2 = nullptr;
    QTabWidget *pgcMul = nullptr;
    QWidget *TabSheet31 = nullptr; // program control
    QWidget *tabMonitor = nullptr;
    QWidget *TabSheet52 = nullptr; // PID filter
    QWidget *TabSheet35 = nullptr; // PID pass-through
    QWidget *TabSheet34 = nullptr; // NIT
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnTessaly = nullptr;
    QLineEdit *edtCurPrgCount = nullptr;
    QLineEdit *edtCurStream = nullptr;
    QLineEdit *edtMaxStream = nullptr;
    TRateChart *Chart1 = nullptr;
    std::array<TYesNoShape *, 4> AlarmLamps{}; // Shape3..Shape6
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnRefreshInput = nullptr, *btnRefreshOut = nullptr, *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr, *btnModifPrg = nullptr;
    QLineEdit *edtTimeout = nullptr; // seconds
    QTreeWidget *lvTransparentTransmit = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr, *btnSetTransparentTransmitTable = nullptr;
    QPushButton *btnAdd = nullptr, *btnModify = nullptr, *btnDel = nullptr, *btnClear = nullptr;
    TfrPidFilter *frPidFilter1 = nullptr;
    TfmNIT *fmNIT1 = nullptr;

private:
    void buildEncoderPart();
    void buildMultiplexPart();
    void buildProgramControl();
    void buildPidPages();
    bool editPassRow(QTreeWidgetItem *row);
    TfrmTransparentTransmit2 *passDialog();
    // Lists output channel `channel` from a reply read on a job's worker; a table not read whole is
    // noted in `notTaken` and leaves the channel as it was, not read.
    void takeOutput(int channel, const std::optional<QByteArray> &reply, TPrgTablesNotTaken &notTaken);
    TPrgTablesNotTaken tablesNotTaken(const QString &what) const;
    TfrmPrgEditing *programDialog();
    void reportNoReply(const QString &what);

    EncMuxShape m_shape;
    TBlockBinding *m_params = nullptr;
    unsigned m_variant = 0;
    std::unique_ptr<TfrmPrgEditing> m_ownProgramDialog;
    std::unique_ptr<TfrmTransparentTransmit2> m_ownPassDialog;
    // Which input channels' pass-through lists a Get of the bound unit read whole.
    std::unique_ptr<TKeptChannels> m_passReads;
    // The output program list of each channel of the multiplexer, as Refresh Output read it.
    std::vector<TKeptItem *> m_outputs;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

} // namespace orvik
