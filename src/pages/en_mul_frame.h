#pragma once

#include "pages/core/en_mul_blocks.h"
#include "pages/core/en_mul_link.h"
#include "panels/base/dtv_dev_gui.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"

#include <QtWidgets/QWidget>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {
class TIPEdit;
class TRateChart;
class TYesNoShape;
class TfmNIT;
class TfrPidFilter;
class TfrmPrgEditing;
class TfrmTransparentTransmit2;
} // namespace orvik

namespace orvik::pages {

class TPageHost;
class TfmEnParams;

// The super encoder's frame (tree type 13), inline in the main window's tab: four encoder channels
// and the general output settings, the multiplexer's pages (program control, monitor, PID filter,
// NIT) and the channel alarm lamps. Requests go to the device IP the main window hands over and to
// the port of the node selected in the tree.
class TfmEn_Mul : public QWidget, public DTV_DEV_GUI, public TShowsUnit {
    Q_OBJECT

public:
    explicit TfmEn_Mul(TPageHost &host, QWidget *parent = nullptr);
    ~TfmEn_Mul() override;

    // The node the frame was handed: a job's result is taken only while the frame still shows it.
    TShownUnit ShownUnit() const override;

    // Captions, lists, trees and the first pages (the main window calls it once, when shown).
    void Init();
    void SetDeviceIp(const QString &ip);
    QString DeviceIp() const { return m_deviceIp; }
    // On the GUI thread: the monitor hands these over.
    void DevOnline(const QString &ip, int type) override;
    void DevOffline(const QString &ip, int type) override;
    bool Online() const { return m_online; }
    void ShowAlarms(const QByteArray &reply, const QString &ip);

    // Get: false when its job did not end Done (nothing read was taken).
    bool btnGetClick();
    void btnSetClick();
    // The controls from a general block (the channel frames included).
    void FillFromGeneralBlock(const EncGeneralBlock &block);
    // The general block and the IP output block from the controls; false, after telling the
    // operator why, when a field does not convert or lies past its field.
    bool BuildBlocks(EncGeneralBlock &general, IpOutBlock &ipOut);
    void Timer1Timer();
    void ShowCounters(const EncCounters &counters);
    static int MaxRate();
    static void ResetMaxRateForTest();

    // Program multiplexing: the trees, the selection and the program record. A tree's refresh reads
    // channel after channel as a job (progress form, Cancel); RefreshTrees, the selection's, reads
    // both trees in one job.
    void RefreshInputChannel(QTreeWidgetItem *node);
    void RefreshInputTree();
    void btnRefreshOutClick();
    void RefreshTrees();
    // False, with nothing changed, when the on/off table could not be read.
    bool SetRouting(QTreeWidgetItem *programNode, bool on);
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    // The configuration file of the toolbar's Local Save and Local Load (a device of hardware
    // variant 256 uses the configuration transfer instead). False when nothing was written, or when
    // the file was refused before anything was sent (told to the operator).
    bool SaveConfigFile(const QString &fileName);
    bool LoadConfigFile(const QString &fileName);
    // The PID pass-through page.
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void btnAddClick();
    void btnModifyClick();
    // The program and pass-through row dialogs; the window hands its shared ones, otherwise the
    // frame makes its own.
    std::function<TfrmPrgEditing *()> ProgramDialog;
    std::function<TfrmTransparentTransmit2 *()> PassDialog;
    SuperEncoderLink &Link;

    std::uint16_t HardwareVariant = 0;
    std::array<TfmEnParams *, kEnChannels> fmEnParams{};
    std::array<TYesNoShape *, kEnChannels> Lamps{}; // Shape3..Shape6

    QTabWidget *pgcEnMul = nullptr;
    QWidget *tabEn = nullptr;
    QTabWidget *PageControl3 = nullptr;
    QWidget *tabGeneralParams = nullptr;
    QLineEdit *edtbOutput_stream = nullptr;
    QLineEdit *edtOrgNetworkId = nullptr;
    QLineEdit *edtStreamId = nullptr;
    QRadioButton *rbNitEnable = nullptr, *rbNitDisable = nullptr; // rgNitInsert items 0 and 1
    TIPEdit *ServiceAddress = nullptr;
    TIPEdit *OutAddress = nullptr;
    QLineEdit *edtIpOutPort = nullptr;
    QCheckBox *chkOutEnable = nullptr;
    QCheckBox *chkFilterNullPkt = nullptr;
    QComboBox *cbIp_out_mode = nullptr;
    QComboBox *cbAsi_out_channel = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnTableEditor = nullptr;

    QWidget *TabSheet2 = nullptr;
    QTabWidget *pgcMul = nullptr;
    QWidget *TabSheet31 = nullptr; // program control
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QLineEdit *edtTimeout = nullptr;
    QLabel *lblTimeout = nullptr;
    QPushButton *btnRefreshInput = nullptr, *btnRefreshOut = nullptr, *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr, *btnModifPrg = nullptr;
    QWidget *TabSheet35 = nullptr; // PID pass
    QTreeWidget *lvTransparentTransmit = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr, *btnAdd = nullptr, *btnModify = nullptr;
    QPushButton *btnDel = nullptr, *btnClear = nullptr, *btnSetTransparentTransmitTable = nullptr;
    QWidget *tabMonitor = nullptr;
    QLineEdit *edtCurPrgCount = nullptr, *edtCurStream = nullptr, *edtMaxStream = nullptr;
    TRateChart *Chart1 = nullptr;
    QTimer *Timer1 = nullptr;
    QWidget *TabSheet52 = nullptr;
    TfrPidFilter *frPidFilter1 = nullptr;
    QWidget *TabSheet34 = nullptr;
    TfmNIT *fmNIT1 = nullptr;

private:
    QWidget *buildGeneralPage();
    QWidget *buildProgramControl();
    QWidget *buildMonitor();
    QWidget *buildPidPass();
    bool editPassRow(QTreeWidgetItem *row);
    int inputTimeoutMs();
    // Local Save or Load of the hardware variant with the device's own transfer, as a job; nothing
    // when the unit is another variant (its file is the frame's own).
    std::optional<bool> runTransferVariant(bool save, const QString &fileName);
    // After a load: the input and output trees read again, every channel, as one device job with a
    // step a channel; Cancel, or another unit shown by then, leaves the trees as they were.
    void refreshTreesAsJob(int timeoutMs);
    // A channel's list with how its read ended (nothing: no reply).
    struct ChannelListRead {
        std::optional<PrgTableFault> fault;
        TPrgInfoList list;
    };
    struct TreeReads {
        bool inputsAsked = false;
        bool outputsAsked = false;
        std::vector<int> inputChannels; // the input tree's channel nodes, in tree order
        std::vector<ChannelListRead> inputs;
        std::vector<ChannelListRead> outputs; // channel k + 1
        std::shared_ptr<SuperEncoderLink> link; // the copy the output reads kept their lists in
    };
    // The read part: the input tree's channels (with `inputTimeoutMs`; none when it is negative)
    // and, with `outputs`, the output tree's, as one job whose work holds only copies. Nothing
    // unless the job ended Done for the node it began with.
    std::optional<TreeReads> readTreesAsJob(int inputTimeoutMs, bool outputs);
    // The show part: the channels read whole listed again (the others keep their rows), what was not
    // taken told once a tree, naming `inputAction` and `outputAction`.
    void showTrees(const TreeReads &read, const QString &inputAction, const QString &outputAction);
    void autoClicked();
    void sendNit();
    void paintLamps(const std::array<bool, kEnChannels> &red);
    void pageChanged();
    int port() const;

    TPageHost &m_host;
    QString m_deviceIp;
    TUnitPart boundNode() const;
    void declareControls();
    // Where the general block, the IP output block and the auto flags the controls show were read
    // (Set and a Local Save send or store only what was read from the node they go to).
    TKeptItem *m_generalFrom = nullptr;
    TKeptItem *m_ipOutFrom = nullptr;
    // The output mode and ASI channel read with the IP output block; a list showing no item sends these.
    std::uint8_t m_ipOutModeRead = 255;
    std::uint8_t m_asiChannelRead = 255;
    // The two blocks' bytes as read (or, for the general block, as the file loaded gave them): a Set
    // sends them with only what the operator changed put over them.
    QByteArray m_generalBytes;
    QByteArray m_ipOutBytes;
    TKeptItem *m_autoFrom = nullptr;
    // The pass-through channels the last Get read: Set writes only those.
    TKeptChannels m_passReads{this, kEnMulPrgChannels, QStringLiteral("PID pass-through")};
    // The output channels whose list came whole from the bound node (what Modify Program starts from).
    TKeptChannels m_outputReads{this, int(SuperEncoderLink{}.OutputLists.size()), QStringLiteral("output programs")};
    // Takes an output list read: the channel counts as read when the table came whole, as not read
    // when it came otherwise (noted in `notTaken`), and stays as it was without a reply. True when whole.
    bool takeOutputRead(int channel, const std::optional<PrgTableFault> &fault, TPrgTablesNotTaken &notTaken);
    TPrgTablesNotTaken tablesNotTaken(const QString &action, const QString &what) const;
    std::atomic<bool> m_online{false};
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    std::unique_ptr<TfrmPrgEditing> m_ownProgramDialog;
    std::unique_ptr<TfrmTransparentTransmit2> m_ownPassDialog;
};

} // namespace orvik::pages
