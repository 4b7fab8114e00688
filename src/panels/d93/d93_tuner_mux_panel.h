#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d93_blocks.h"
#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTreeWidget;

namespace orvik {

class TBlockBinding;
class TD93Mul;
class TIPEdit;
class TKeptChannels;
class TLastPicked;
class TPidPassPage;
class TRateChart;
class TYesNoShape;
class TfmAsi;
class TfmDvbc;
class TfmDvbs;
class TfmDvbt;
class TfmNIT;
class TfrPidFilter;

// The four input frames of one tuner; the input kind chooses the one that shows.
struct TD93TunerFrames
{
    TfmDvbc *dvbc = nullptr;
    TfmDvbs *dvbs = nullptr;
    TfmDvbt *dvbt = nullptr;
    TfmAsi *asi = nullptr;
};

// The tuner multiplexer panel (type 0x93): six tuners and two ASI inputs multiplexed into outputs A
// and B. Pages: tuners, program routing, output parameters, PID pass-through, PID filter per
// output, NIT per output and the rate monitor of both outputs.
class TfmD93 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD93(QWidget *owner = nullptr);
    ~TfmD93() override;

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;

    void btnGetClick();
    void btnSetClick();
    void btnRefreshOutputClick();
    void btnSelectChaPrgClick();
    void btnSelectChbPrgClick();
    void btnUnSelectClick();
    void fmNIT1btnSendClick();

    TD93Mul &mul() const { return *m_mul; }
    const QByteArray &tunerBlock() const { return m_tuner; }
    std::uint32_t maxRateA() const { return m_maxRateA; }
    std::uint32_t maxRateB() const { return m_maxRateB; }
    bool pollBusy() const { return *m_pollBusy; }
    const TD93TunerFrames &tunerFrames(int tuner) const { return m_frames[size_t(tuner - 1)]; }

    // The outside PSI/SI table editor (tests put their own here).
    std::function<void(const QString &ip, int kind)> openTableEditor;

    QTabWidget *PageControl1 = nullptr;
    QWidget *tbsTuner = nullptr;
    QWidget *tbsChunnelData = nullptr;
    QWidget *tbsRemoteParameters = nullptr;
    QWidget *tbsPidPass = nullptr;
    QWidget *tbsPidFilter = nullptr;
    QWidget *tbsNitTable = nullptr;
    QWidget *tbsRealTimeData = nullptr;

    QTabWidget *pcTuner = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnGet2 = nullptr;
    QPushButton *btnSet2 = nullptr;

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QTreeWidget *tvOut2Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshCha = nullptr;
    QPushButton *btnRefreshChb = nullptr;
    QPushButton *btnRefreshOutput = nullptr;
    QPushButton *btnSelectChaPrg = nullptr;
    QPushButton *btnSelectChbPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QLabel *lblTimeOut = nullptr;
    QLineEdit *edtMuxTimeout = nullptr;
    QTabBar *TabSet1 = nullptr;                  // IN01 to IN08, shown without function
    std::array<TYesNoShape *, panels::kD93Inputs> lamps{}; // shaTuner1..6, shaASI1, shaASI2

    TIPEdit *pnlout_ip_addrA = nullptr;
    TIPEdit *pnlout_ip_addrB = nullptr;
    TIPEdit *pnlServiceIp = nullptr;
    QPushButton *btnTessaly = nullptr;
    QRadioButton *rbPidMap = nullptr;            // "PID Remapping", shown without function
    QRadioButton *rbPidNotMap = nullptr;

    TPidPassPage *fmPidPass = nullptr;

    QTabBar *TabSet2 = nullptr;                  // OUT01, OUT02
    TfrPidFilter *frPidFilter1 = nullptr;

    TfmNIT *fmNIT1 = nullptr;

    std::array<QLineEdit *, 3> monitorA{};       // programs, rate, largest rate
    std::array<QLineEdit *, 3> monitorB{};
    TRateChart *Chart1 = nullptr;

private:
    struct PollResult;

    void buildTunerPage();
    void buildChannelPage();
    void buildParametersPage();
    void buildPassPage();
    void buildPidFilterPage();
    void buildNitPage();
    void buildMonitorPage();
    void initTexts();

    QTreeWidget *pickedOutputTree() const;
    // Output 1 or 2 read as a job; false when it was not Done (told by the runner).
    bool refreshOutput(int output);
    void selectTo(int output);
    void showInputKinds(const QByteArray &block);
    void showTunerValues();
    void readTunerControls(QByteArray &block) const;
    void applyPoll(const PollResult &result);
    void pidFilterOutputChanged();
    void bindPidFilter(int output);
    void writePidFilter();
    void timeOutChanged(const QString &text);
    void resetChart();
    void forgetTuner();

    std::unique_ptr<TD93Mul> m_mul;
    QByteArray m_tuner;
    std::array<TD93TunerFrames, panels::kD93Tuners> m_frames{};
    TBlockBinding *m_recordA = nullptr;
    TBlockBinding *m_recordB = nullptr;
    TLastPicked *m_pickedTree = nullptr;
    // Where the kept values came from: the tuner block (with the input kinds), the service address,
    // and the program lists the routing commands address programs in.
    TKeptItem *m_tunerRead = nullptr;
    TKeptItem *m_serviceIpRead = nullptr;
    TKeptItem *m_programsRead = nullptr;
    // Which of the 24 program lists came whole from the bound unit (what Modify Program starts from).
    std::unique_ptr<TKeptChannels> m_listReads;
    TKeptItem *m_pidFilterRead = nullptr; // the PID filter table, per output
    int m_pidFilterOutput = 1;
    std::uint32_t m_maxRateA = 0;
    std::uint32_t m_maxRateB = 0;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

TfmDev *CreateTfmD93(QWidget *owner);

} // namespace orvik
