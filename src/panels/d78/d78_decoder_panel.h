#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d78_blocks.h"
#include "panels/core/d92_blocks.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QWidget;

namespace orvik {

class D78MuxTrees;
class TBlockBinder;
class TDeviceJobState;
class TExtrScrollBar;
class TLastPicked;
class TProgramCardGrid;
class TYesNoShape;
class TfmD78IsdbMul;
class TfmSpts;
class TfmD78Nit;
class TfmD78PidPass;
class TfmD78IsdbPass;

// Panel of the HD H.264 decoder and receiver (device type 0x78). Get reads the program-selection
// page, the ISDB-T output block, the parameter block, the audio/video block and the output
// interface, then shows them with the side blocks it reads on its way (track and card names,
// status, program list, SI layers, descrambling and output, table periods, network ids). Set checks
// every field of the panel first and sends nothing when one is bad; then it writes the side blocks,
// the ISDB-T output, the parameter block, audio/video and interface blocks and the selection page
// in the device's order, and reads everything again. Reset and Search bump their counter and run
// the whole Set; Search then follows the device's search for up to 15 s.
class TfmD78 : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD78(QWidget *owner = nullptr);
    ~TfmD78() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    // The search loop's clock and wait (tests drive them; the wait lets window messages run).
    void setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait);

    // The timer's poll reads the status off the window's thread, one read at a time.
    bool statusBusy() const { return *m_statusBusy; }
    void ApplyHardwareType(int hardwareType);

    const QByteArray &paramBlock() const { return m_params; }
    const QByteArray &avBlock() const { return m_av; }
    const QByteArray &isdbOutBlock() const { return m_isdbOut; }
    int tvStandard() const { return m_tvStandard; }
    int muxTimeoutMs() const { return m_muxTimeoutMs; }
    D78MuxTrees *muxTrees() const { return m_mux.get(); }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabAv = nullptr;
    QWidget *TabCard = nullptr;
    QWidget *tabPrgSel = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tabBiss = nullptr;
    QWidget *tabParamOut1 = nullptr;

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnsearch = nullptr;
    QPushButton *btnreset = nullptr;
    TYesNoShape *shpSearchState[4] = {};
    TYesNoShape *shpLine = nullptr;

    QComboBox *cbhardwareType = nullptr;
    QComboBox *cbresolution = nullptr;
    QComboBox *cbtv_standard = nullptr;
    QLabel *lblTV_Standard = nullptr;
    QComboBox *cbAudioESMode = nullptr;
    QComboBox *cbav_seq = nullptr;
    QComboBox *cbaudioSelect = nullptr;
    QLineEdit *edtprg_cnt = nullptr;
    QLineEdit *edthardwareType = nullptr;
    QLineEdit *edttunerType = nullptr;
    QProgressBar *ggeSignalStrenth = nullptr;
    QProgressBar *ggeSignalQuality = nullptr;
    QGroupBox *gbA_card_Info = nullptr;
    QGroupBox *gbB_card_Info = nullptr;
    QLabel *lblA_card_status = nullptr;
    QLabel *lblB_card_status = nullptr;
    TExtrScrollBar *scbvolume = nullptr;
    TProgramCardGrid *DrawGrid1 = nullptr;

    // Program selection page.
    QPushButton *btnGetPrgSel = nullptr;
    QPushButton *btnSetPrgSel = nullptr;
    QPushButton *btnParse = nullptr;
    QListWidget *chkbPrgSel = nullptr;
    QRadioButton *rbPassthrough = nullptr;
    QRadioButton *rbMultiplexing = nullptr;

    // Multiplexing page.
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QTreeWidget *tvOut2Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnSelectChaPrg = nullptr;
    QPushButton *btnRefreshCha = nullptr;
    QPushButton *btnRefreshChb = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QLineEdit *edtMuxTimeout = nullptr;

    // Side blocks: output interface, BISS, ISDB-T output.
    QRadioButton *rbASI = nullptr;
    QRadioButton *rbSDI = nullptr;
    QPushButton *btnBissGet = nullptr;
    QPushButton *btnBissSet = nullptr;
    QLineEdit *edtucDescramblerKey = nullptr;
    QLineEdit *edtucSK = nullptr;
    QLabel *lblucSK = nullptr;
    QLineEdit *editSegNumberTotal_out1 = nullptr;
    QPushButton *btnTessaly = nullptr;

    // ISDB-T layer page.
    TfmD78IsdbMul *fmD78IsdbMul1 = nullptr;

    // PID Pass and Transparent pages.
    TfmD78PidPass *pidPass = nullptr;
    TfmD78IsdbPass *isdbPass = nullptr;

    // ISDB NIT page.
    TfmD78Nit *fmD78Nit1 = nullptr;

    // SPTS output page.
    QWidget *tabSpts = nullptr;
    TfmSpts *fmSpts1 = nullptr;

private:
    // The parameter block (signal, types, card states) and the names (card names), as read.
    struct StatusReads {
        std::optional<QByteArray> scratch;
        std::optional<QByteArray> names;
    };
    static StatusReads readStatus(const QString &ip, int port);
    void showStatus(const StatusReads &reads);
    // The program selection page's reads: the list, its flags and the selection block.
    struct SelectionReads
    {
        std::optional<QByteArray> data;
        std::optional<QByteArray> flags;
        std::optional<QByteArray> block;
    };
    // Everything Get reads, in the order it goes: the selection, the ISDB-T output, the parameters,
    // audio and video, the output interface; with the parameters read, the track and card names, the
    // status, the program list and the side blocks.
    struct GetReads
    {
        SelectionReads selection;
        std::optional<QByteArray> isdbOut, params, av, outputInterface;
        std::optional<QByteArray> names;
        StatusReads status;
        std::optional<QByteArray> programList;
        std::optional<QByteArray> siLayers, output, periods, networkIds;
    };
    // The reads run on a job's worker with copies of the address; each is a step of its form, and a
    // Cancel reads nothing more.
    static SelectionReads readSelection(const QString &ip, int port, TDeviceJobState &job, int firstStep, int steps);
    static GetReads readForGet(const QString &ip, int port, TDeviceJobState &job);
    // Shows what the reads gave, on the window's thread once their job was Done.
    void showSelection(const SelectionReads &reads);
    void showAvAndInterface(const GetReads &reads);
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
    void buildParamsPage();
    void buildProgramPages();
    void initProgramPages();
    void btnGetClick();
    void tabSptsShow();
    void btnSetClick();
    // The Set (asked as `action`: Set, Reset or Search), a job with the progress form; with
    // `bumpOffset`, the parameters' counter there goes stepped. True when the job ended by itself and
    // every datagram went.
    bool runSet(const QString &action, int bumpOffset = -1);
    void btnresetClick();
    void btnsearchClick();
    void chkenableIPOutputClick();
    void enableTunerGroups();
    void showParams(const GetReads &reads);
    void showAudioTracks(const std::optional<panels::D78TrackAndCardNames> &names);
    void showProgramList(const std::optional<QByteArray> &data);
    QComboBox *paramCombo(const char *name) const;
    void report(const QString &message);
    void forgetDevice();
    QString ip() const { return GetDeviceIp(); }

    // Program selection page.
    void btnGetPrgSelClick();
    void btnSetPrgSelClick();
    // The selection block from the page's controls over the block read (raises ConversionError for a
    // bad field); empty when the selection was not read from the bound unit.
    QByteArray collectSelectBlock() const;
    // The program selection's datagrams (each program's select or remove, then the selection
    // block); false, telling so, when its last Get did not read it.
    bool appendProgramSelectionSteps(TWriteSteps &steps, const QByteArray &selectBlock);
    void btnParseClick();
    void rbMultiplexingClick();

    // Multiplexing page.
    void btnRefreshInputClick();
    void btnSelectChaPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void edtMuxTimeoutChange();
    // The output (1 for A, 2 for B) whose tree the operator picked in last; 0 when none.
    int pickedOutput() const;

    // Side blocks.
    struct SideBlocks
    {
        QByteArray siLayers, output, periods, networkIds, isdbOut, av;
        int outputInterface = -1; // -1: not read, not sent
    };
    void buildSidePages();
    // Declares what each control of the panel's own pages sends (the frames declare theirs).
    void declareControls();
    void initSidePages();
    // Get's reads of the side blocks, on its worker; `next` steps the job between two reads and says
    // whether to go on.
    static std::optional<QByteArray> readIsdbOut(const QString &ip, int port);
    static void readAvAndInterface(const QString &ip, int port, GetReads &reads, const std::function<bool()> &next);
    static void readSideBlocks(const QString &ip, int port, GetReads &reads, const std::function<bool()> &next);
    void showSideBlocks(const GetReads &reads);
    // The side blocks from their controls (raises ConversionError for a bad field). Blocks whose
    // controls never showed a device read are left empty and not sent.
    SideBlocks collectSideBlocks() const;
    // The datagrams of the side blocks a Set writes before the parameters (SI layers, output
    // settings, table periods, network IDs, ISDB-T output) and after them (audio and video, output
    // interface). `answered`: the unit echoes it; otherwise it counts once it left.
    TWriteStep sideStep(int command, const QByteArray &bytes, int timeoutMs, const QString &name, bool answered,
                        std::function<void()> went = {}) const;
    void appendSideStepsBeforeParams(TWriteSteps &steps, const SideBlocks &blocks);
    void appendSideStepsAfterParams(TWriteSteps &steps, const SideBlocks &blocks);
    void btnBissGetClick();
    void btnBissSetClick();
    void cbucWordModeChange();
    void ApplyTransMode();
    void FillInterleaveLists(int mode);
    void CheckSegmentTotal();
    QComboBox *isdbCombo(const char *name) const;
    int port() const { return GetDevicePort(); }

    std::unique_ptr<TBlockBinder> m_paramBinder;
    std::unique_ptr<TBlockBinder> m_selectBinder;
    std::unique_ptr<D78MuxTrees> m_mux;
    TLastPicked *m_pickedTree = nullptr;
    std::unique_ptr<TBlockBinder> m_avBinder;
    std::unique_ptr<TBlockBinder> m_isdbBinder;
    std::unique_ptr<TBlockBinder> m_siBinder;
    std::unique_ptr<TBlockBinder> m_periodBinder;
    std::unique_ptr<TBlockBinder> m_networkIdBinder;
    std::unique_ptr<TBlockBinder> m_outputBinder;
    std::unique_ptr<TBlockBinder> m_bissBinder;
    // Which side blocks' controls hold what the bound device gave (Set writes only those).
    TKeptItem *m_avRead = nullptr;
    TKeptItem *m_isdbOutRead = nullptr;
    TKeptItem *m_interfaceRead = nullptr;
    std::uint8_t m_interface = 0; // the interface byte read: the pair left as it showed it sends it
    TKeptItem *m_siRead = nullptr;
    TKeptItem *m_periodsRead = nullptr;
    TKeptItem *m_networkIdsRead = nullptr;
    TKeptItem *m_outputRead = nullptr;
    TKeptItem *m_bissRead = nullptr;
    QByteArray m_params;
    QByteArray m_av;
    QByteArray m_isdbOut;
    // The blocks the side pages, the BISS page and the selection page read (empty: not read); a Set
    // checks its values against them, so one past its limits that nobody edited goes back as read.
    QByteArray m_siLayers;
    QByteArray m_output;
    QByteArray m_periods;
    QByteArray m_networkIds;
    QByteArray m_biss;
    QByteArray m_select;
    int m_tvStandard = 0;
    TKeptItem *m_haveParams = nullptr; // the parameter block; rebinding runs forgetDevice
    std::vector<panels::ProgramListEntry> m_programs;
    bool m_avSelectionChanged = false;
    // Whether the selection page's last Get read the list, the flags and the selection block.
    TKeptItem *m_selectionRead = nullptr;
    int m_muxTimeoutMs = 60000;
    std::function<qint64()> m_nowMs;
    std::function<void(int)> m_wait;
};

TfmDev *CreateTfmD78(QWidget *owner);

} // namespace orvik
