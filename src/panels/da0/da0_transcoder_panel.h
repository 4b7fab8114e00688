#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/da0_blocks.h"
#include "panels/core/da0_mux.h"
#include "panels/da0/pid_pass_page.h"
#include "panels/mul/mul_helper.h"
#include "panels/mul/mul_interface.h"

#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinder;
class TExtrScrollBar;
class TRateChart;
class TYesNoShape;

// Panel of the H.264-to-MPEG-2 transcoder (device type 0xA0). Get reads the parameter and rate
// blocks (both, or nothing is shown), the audio-track names, the program list and the network
// block; Set writes the kept blocks back with only the shown fields changed, then reads again.
// Reset and Search run a Set with their counter byte raised; Search then follows the device's
// search state for up to 15 s. The status poll lights five lamps and feeds the monitor chart.
//
// The multiplexer page shows per input the programs the device found and those it sends out; the
// panel selects and cancels programs with requests of its own and edits an output program through
// MulHelper. The PID pass-through page keeps, per input channel, the PIDs passed to outputs A and B.
class TfmDA0 : public TfmDev, public MulInterface {
    Q_OBJECT

public:
    explicit TfmDA0(QWidget *owner = nullptr);
    ~TfmDA0() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;
    bool statusBusy() const { return *m_statusBusy; }

    // The search loop's clock and wait (tests drive them; the wait lets window messages run).
    void setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait);

    bool haveBlocks() const { return IsFilledForBound(m_haveBlocks); }

    // MulInterface: every request to the bound address and port.
    int NotifyChannelChanged(std::uint8_t ch) override;
    int RefreshOutput() override;
    QTreeWidgetItem *FindInputPrgNode(int ch, int prg) override;
    bool ReadInputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) override;
    bool ReadOutputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) override;
    bool ReadPrgOnOff(std::span<std::uint8_t> buffer, int &length) override;
    bool WritePrgOnOff(std::span<const std::uint8_t> table) override;
    int SendPrgRecord(const TPrgInfo &program) override;
    void AddPrgNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &name,
                    int number) override;
    void ReportMulFault(const QString &message) override { report(message); }

    MulHelper &mulHelper() { return m_mul; }
    // The PID pass-through page.
    TPidPassPage *pidPass = nullptr;
    // Edits a PID pass-through row: the current entry (null for Add); nothing when cancelled. Tests
    // answer it; by default it is the entry dialog.
    std::function<std::optional<panels::PidPassEntry>(const panels::PidPassEntry *current)> editPassRow;
    const QByteArray &keptParams() const { return m_params; }

    QTabWidget *tabs = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tbsPidTransparentTransport = nullptr;
    QWidget *tabMonitor = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnsearch = nullptr;
    QPushButton *btnreset = nullptr;
    QPushButton *btnSave = nullptr;
    QComboBox *cbav_seq = nullptr;
    QComboBox *cbresolution = nullptr;
    QComboBox *cbaudioSelect = nullptr;
    QComboBox *cbAudioESMode = nullptr;
    TExtrScrollBar *scbvolume = nullptr;
    TExtrScrollBar *scbVideo_stream = nullptr;
    QLabel *lblPrg_count = nullptr;
    QLabel *lblEffective_bitrate = nullptr;
    TRateChart *Chart1 = nullptr;
    TYesNoShape *shpSearchState[4] = {};
    TYesNoShape *shpLine = nullptr;

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;

    // The PID pass-through page's controls.
    QTreeWidget *lvTransparentTransmit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnModify_TT_Table = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr;
    QPushButton *btnSetTransparentTransmitTable = nullptr;

protected:
    void report(const QString &message);

private:
    void showStatus(const QByteArray &block);
    static std::optional<QByteArray> DA0Read(const QString &ip, int port, int command, int size, int timeoutMs);
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
    void btnGetClick();
    void btnSetClick() { setWithCounter(-1); }
    void btnresetClick() { setWithCounter(panels::kTranscoderResetCounterOffset); }
    void btnsearchClick();
    bool setWithCounter(int counterOffset);
    void fillResolution(int hardwareType);
    // Shows the blocks Get read, with what its job read after them (nothing: no answer).
    void showParams(const QByteArray &audioNames, const std::optional<QByteArray> &programs,
                    const std::optional<QByteArray> &network);
    void showAudioTracks(const QByteArray &names);
    void fillProgramSelect(const std::optional<QByteArray> &data);
    void takeNetwork(const std::optional<QByteArray> &network);
    void applyIpOutput();
    void tabMonitorShow();

    // Multiplexer page.
    void buildMuxPage(QWidget *page);
    void InitMux();
    void RenameChannelNodes();
    // Reads one input channel's table as a job and takes it whole; false when the job was not Done
    // (told by the runner; the channel keeps its rows).
    bool RefreshInputNode(QTreeWidgetItem *channelNode);
    // Takes an input channel's gathered table (nothing: none came) into its list and node.
    void takeInputNode(QTreeWidgetItem *channelNode, const std::optional<TGatheredTable> &gathered);
    // Every input channel read again, as a job; false when it was not Done (told by the runner).
    bool RefreshAllInputs();
    // Every output channel read again, as a job; false when it was not Done (told by the runner).
    bool refreshOutputs();
    // The tables of `channels` gathered as a job: by index, nothing for a channel that gave none;
    // nothing at all when the job was not Done.
    std::optional<std::vector<std::optional<TGatheredTable>>> readTablesAsJob(QWidget *owner, const QString &caption,
                                                                               int command,
                                                                               const std::vector<int> &channels,
                                                                               int fits);
    // The datagrams a table of `capacity` bytes and at most `room` datagrams takes.
    static int tableFits(int capacity, int room);
    // The gathering alone, holding only copies (a job's work runs it).
    static std::optional<TGatheredTable> fetchProgramTable(const QString &ip, int port, int command, std::uint8_t ch,
                                                           int fits);
    // A gathered table taken whole into `table`; a count past the room is told. False otherwise.
    bool takeProgramTable(std::uint8_t ch, const std::optional<TGatheredTable> &gathered, int fits, QByteArray &table);
    bool readProgramTable(int command, std::uint8_t ch, QByteArray &table, int capacity, int room);
    bool sendAwaited(const QByteArray &request, int timeoutMs, const QString &what);
    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();

    // PID pass-through page.
    void buildPidPassPage(QWidget *page);
    static bool DA0Write(const QString &ip, int port, int command, const QByteArray &block, int timeoutMs);

    std::unique_ptr<TBlockBinder> m_paramBinder;
    std::unique_ptr<TBlockBinder> m_rateBinder;
    std::unique_ptr<TBlockBinder> m_networkBinder;
    std::unique_ptr<TBlockBinder> m_statusBinder;
    QByteArray m_params;
    QByteArray m_rates;
    QByteArray m_network;
    TKeptItem *m_haveBlocks = nullptr; // the parameter and rate blocks (rebinding empties them)
    TKeptItem *m_networkRead = nullptr;
    bool m_programChosen = false; // the operator picked a program since the last Get
    std::function<qint64()> m_nowMs;
    std::function<void(int)> m_wait;
    MulHelper m_mul;
};

TfmDev *CreateTfmDA0(QWidget *owner);

} // namespace orvik
