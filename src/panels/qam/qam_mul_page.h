#pragma once

#include "panels/core/d4f_mux_blocks.h"
#include "panels/core/qam_mux_blocks.h"
#include "panels/qam/qam_card_subpages.h"

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/image_tree_item.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QPoint;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QAction;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinder;
class TLastPicked;
class TBlockBinding;
class TfmDev;
class TfmNIT;
class TfmScramblerPage;
class TfmTransparentTransmit;
class TIPEdit;
class TYesNoShape;
struct TBlockRequests;
struct TTransparentTransmitItem;

// One copy of the multiplex page: what the types that share it change.
struct TQamMulProfile {
    panels::TMuxExchange exchange;
    int channelNodes = 12;      // input channel nodes "CH1".. built by the set-up
    bool inputServiceType = true; // program nodes show the service type (canonical record layout)
    const char *muxTabCaption = "Mux";
    int passInputs = 12;          // inputs read by the pass-through Get
    const char *passRange = "1..12"; // the entry editor's input range
    const char *passInputCaption = nullptr; // the entry editor's input caption; null keeps the editor's
    bool modeAndEit = false;          // 0x4A: multiplexing mode, EIT switch and EIT progress
    bool bitrateAndService = false;   // 0x4D: output bitrate and the service address block
    // The first design (0x86, 0x90, 0x4C): an output mode group instead of the scrambler tab and
    // the output address, the 16-byte parameter block, the parse time-out read at each parse.
    bool firstDesign = false;
    bool sourceRows = false;          // 0x86: three input rows, each bound to a source channel
    bool outputModeRead = true;       // 0x4C: the output mode is only written
    bool pidMappingOnParams = false;  // 0x90: the PID mapping switch travels with the parameters
    bool passClearDeletes = true;     // 0x86: "Clear" only empties the list
    bool passShowGets = true;         // 0x90, 0x4C: showing the pass-through tab reads nothing
    const char *channelPrefix = "CH";
    const char *nitCaption = "NIT";
    // 0x4F: the inputs are the IP inputs the device keeps per output channel (added, modified and
    // deleted here, shown with their rates), the input requests carry the output channel, and the
    // output settings, BAT flag, pass-through input and virtual channel tables are the page's too.
    bool ipInputs = false;
};
TQamMulProfile QamMulProfile(int type);

// The multiplex page of a card page's "Mux" tab: the input tree (the programs of each input of the
// card, each followed by the output channels it is multiplexed into) and the output tree (the
// programs of the chosen output channel), with select, unselect, parse and modify, and the PID
// mapping switch of the output channel. Requests go to the address the card page hands over.
class TfmQamMul : public QFrame, public TQamMuxPage
{
    Q_OBJECT

public:
    TfmQamMul(QWidget *parent, const TQamMulProfile &profile);
    ~TfmQamMul() override;

    // TQamMuxPage
    QWidget *widget() override { return this; }
    void InitUI(TfmDev *owner) override;
    void SetAddress(TAddressGetters address) override { m_address = std::move(address); }
    void SetCard(int card) override;
    void SetOutCh(int outCh) override;
    void Refresh() override;
    void RefreshScrambler() override;
    void GetParams() override;
    void GetPassThrough() override;
    void RefreshScramblerStatus() override;
    void SetImages(TImageList *) override {}

    // Reads the programs of the input nodes (of the source rows on the first design) as a job;
    // false when the job was not Done (told by the runner: nothing was taken).
    bool RefreshInputs();

    // 0x4A: the number of inputs the panel found and their enable flags (byte k: input k + 1, all
    // enabled when empty). The pass-through Get reads that many inputs, its entry editor shows the
    // range, and the input tree gets one channel node per input, image 7 when enabled, 3 when not.
    void SetInputCount(int count, std::span<const std::uint8_t> enabled);
    int inputCount() const { return m_profile.passInputs; }
    static constexpr int kNodeImageRole = TImageTreeItem::kImageRole; // the node's image index

    // ---- 0x4F ----
    // The periodic refresh: on the Mux tab the input rates and the overflow lamp (read off the GUI
    // thread, one read at a time for all pages of the type), on the scrambler tab its link status.
    void RefreshStatus() override;
    // The level-1 nodes from the device's IP input list, with their programs, read as a job; false
    // when the job was not Done.
    bool RebuildInputTree();
    // The input selection as the input tree (nodes without programs).
    void BuildSelectedInputTree() override;
    // The time-out the card page read from the device, shown without sending it back.
    void ShowTimeout(const QString &seconds) override;
    void ShowVariantControls(const TVariantControls &shown) override;
    // Edits a virtual channel table read from the device; sends it back after OK.
    void EditVct(bool cable);
    // A read of the rates is under way.
    static bool RatesPending();
    // The 0-based position of an IP input node (level 1); -1 for any other node.
    static int IpInputPosition(const QTreeWidgetItem *node);
    static constexpr int kIpInputRole = 0x0100 + 41; // Qt::UserRole + 41

    QPushButton *btnAddIpAndPort = nullptr;
    QPushButton *btnDelIp = nullptr;
    QPushButton *btnModifIp = nullptr;
    QLabel *lblOutTotal = nullptr;
    TYesNoShape *shpOverflow = nullptr;
    QComboBox *cbMap_num = nullptr;
    QCheckBox *chkIs_bat_channel = nullptr;
    QPushButton *btnTvct = nullptr;
    QPushButton *btnCvct = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *muiAddIpAndPort = nullptr;
    QAction *muiModifIp = nullptr;
    QAction *muiDel = nullptr;
    QWidget *tabInputSelect = nullptr;
    QPushButton *btnInputSelectGet = nullptr;
    QPushButton *btnInputSelectSet = nullptr;
    QListWidget *lstInSelect = nullptr;
    QRadioButton *chkIPScrambled = nullptr;
    QRadioButton *rbTransparentIP = nullptr;
    QLineEdit *edtScramblerOutputStream2 = nullptr;
    QCheckBox *chkPCR_Correction = nullptr;
    QGroupBox *gbVCT = nullptr;
    QRadioButton *rbATSC_T = nullptr;
    QRadioButton *rbATSCC = nullptr;
    QCheckBox *chkFilterNullPkt = nullptr;

    int card() const { return m_card; }
    int outCh() const { return m_outCh; }
    int parseTimeoutMs() const { return m_parseTimeoutMs; }
    const TQamMulProfile &profile() const { return m_profile; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabMul = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QTreeWidget *tvOut = nullptr;
    QPushButton *btnSel = nullptr;
    QPushButton *btnUnSel = nullptr;
    QPushButton *btnRefreashInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnParse = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QLineEdit *edtTimeout = nullptr;
    QLabel *lblTotal = nullptr;
    QGroupBox *gbPidMapping = nullptr;
    QRadioButton *rbPidMap = nullptr;
    QRadioButton *rbPidNotMap = nullptr;
    QCheckBox *chkMul_ = nullptr;
    // First design: the output mode of the output channel.
    QGroupBox *gbChOut = nullptr;
    QRadioButton *rbMultiplexing = nullptr;
    // 0x86: the source box of each input row (cbChSel01..03) and "Bind Source CH".
    std::array<QComboBox *, 3> cbChSel{};
    QPushButton *Button1 = nullptr;

    // 0x86 source binding: the source channel of each input row (1..14; above 14: none), or
    // nothing when the device did not answer.
    std::optional<std::array<int, 3>> QuerySourceBinding();
    void BindSources(const std::array<int, 3> &sources);
    bool ParseSource(int source);
    // 1..3 for a node under the first, second or third input row, else 0.
    int InputRowOf(const QTreeWidgetItem *node) const;
    // Keeps each source box over its row's caption, hidden while the row is not wholly in view.
    void TreeView1CustomDraw();

    QWidget *tabScrambler = nullptr;
    QWidget *tabTransparentTransmit = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabNit = nullptr;
    TfmTransparentTransmit *fmTransparentTransmit1 = nullptr;
    QPushButton *btnGetParams = nullptr;
    QPushButton *btnSetParams = nullptr;
    QGroupBox *gbTS_ID = nullptr;
    QLabel *lblTS_ID = nullptr;
    QLineEdit *edtStreamId = nullptr;
    QGroupBox *gbSDT = nullptr;
    QRadioButton *rbSDT_Send = nullptr;
    QRadioButton *rbSDT_Not_Send = nullptr;
    QGroupBox *rgNitInsert = nullptr;
    QRadioButton *rbNitInsertEn = nullptr;
    QRadioButton *rbNitInsertDi = nullptr;
    QLabel *lblTeleOrgNetworkId = nullptr;
    QLineEdit *edtOrgNetworkId = nullptr;
    QGroupBox *gbOutIpAddr = nullptr;
    QWidget *pnlOut_ip_addr = nullptr;
    TIPEdit *edtOut_ip_addr = nullptr;
    QLineEdit *edtOut_port = nullptr;
    QCheckBox *chkout_ip_enable = nullptr;
    // 0x4A only.
    QLabel *lblEIT_Info = nullptr;
    QRadioButton *rbPassthrough = nullptr;
    QRadioButton *chkMultiplexing = nullptr;
    QGroupBox *gbEit_switch = nullptr;
    QRadioButton *rbEitOpen = nullptr;
    QRadioButton *rbEitClose = nullptr;
    // 0x4D only.
    QGroupBox *gbOutputStream = nullptr;
    QLineEdit *edtScramblerOutputStream = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    TIPEdit *edtService_ip = nullptr;
    TIPEdit *edtMask = nullptr;
    TIPEdit *edtGateway = nullptr;
    std::array<QLineEdit *, 6> edtMacs{};

    // The scrambler page and the NIT frame are made on first use (the card pages stand at start-up).
    TfmScramblerPage *scramblerPage();
    TfmNIT *nitFrame();
    TBlockBinding *tsParams() const { return m_tsParams; }

protected:
    QString ip() const;
    int port() const;
    TfmDev *owner() const { return m_owner; }

private:
    void buildMuxTab();
    // Whether `item` was read from the unit and output channel the page is bound to now; if not,
    // tells the operator, naming the page of `control`.
    bool readForOutCh(const TKeptItem *item, const QWidget *control) const;
    void btnRefreashInputClick();
    void btnRefreshOutClick();
    // The reads of the two buttons, each a job: false when it was not Done (told by the runner).
    bool refreshInputTree();
    bool refreshOutput();
    void btnSelClick();
    void btnUnSelClick();
    void btnParseClick();
    void edtTimeoutExit();
    void btnModifPrgClick();
    void chkMul_Click();
    void sendPidMapping(int timeoutMs);
    void showPidMapping(std::uint8_t value);
    void showOutputMode(std::uint8_t value);
    bool editProgram(TMuxPrgRecord &record);
    void buildOtherTabs();
    void buildParamsTab();
    TBlockRequests tsParamsRequests() const;
    void tabShown(int index);
    // The datagram of a pass-through entry to this output channel, sent on copies when called: true
    // once the unit echoed it.
    std::function<bool()> passEntrySend(std::uint8_t command, const TTransparentTransmitItem &item) const;
    void sendPassEntry(std::uint8_t command, const TTransparentTransmitItem &item);
    void passGetClick();
    void passAddClick();
    void passModifyClick();
    void passDeleteClick();
    void passClearClick();
    bool editPassItem(TTransparentTransmitItem &item);
    void btnGetParamsClick();
    void btnSetParamsClick();
    void fmNIT1btnSendClick();
    void buildTypeParams(QGridLayout *layout);
    // What a job's work reads of one input: its program list, then each program's output channels.
    struct TInputRead
    {
        std::vector<TMuxPrgRecord> records;
        std::vector<panels::TPrgOutMap> maps;
    };
    static std::optional<TInputRead> readInput(const panels::TMuxExchange &x, const QString &ip, int port, int card,
                                               int input, int outCh);
    // Shows an input's programs as read; the node of a program list not read whole keeps its rows.
    void takeInput(QTreeWidgetItem *channelNode, const TInputRead &read);
    // What a job's work reads of one source row: each program's record and whether it is selected
    // (nothing when that query was not answered).
    struct TSourceProgram
    {
        TMuxPrgRecord record;
        std::optional<std::uint8_t> selected;
    };
    void takeSourceRow(int row, const std::vector<TSourceProgram> &programs);
    void buildSourceBoxes();
    void setTypeCaptions();
    int boxValue(int row) const;
    // Reloads the programs of the source rows `rows` as a job; false when it was not Done.
    bool reloadSourceRows(const std::vector<int> &rows);
    void cbChSelChange(int row);
    void cbChSelClick(int row);
    bool Button1Click();
    void selectByRow();
    void parsePickedSource();
    void showBinding();
    // What Get on the parameters tab reads, each part nothing when it did not come.
    struct TParamsRead
    {
        std::optional<std::uint8_t> pidMap;
        BlockExchangeResult tsResult = BlockExchangeResult::NotSent;
        QByteArray tsBlock;
        std::vector<std::optional<std::uint32_t>> ipSettings; // 0x4F: its five output settings in turn
        std::optional<std::uint8_t> mode, eit;
        std::optional<std::uint32_t> bitrateRaw;
        int serviceLength = -1;
        std::array<std::uint8_t, 20> service{};
    };
    void takeTypeParams(const TParamsRead &read);
    void refreshEitProgress();
    // 0x4F
    void buildIpInputControls(QHBoxLayout *buttons);
    void buildIpParams(QGridLayout *layout);
    void buildInputSelectTab();
    void setIpInputCaptions();
    void refreshIpOutCh();
    void takeIpParams(const TParamsRead &read);
    void addIpParamSteps(std::uint32_t bitrateKbps, TWriteSteps &steps);
    std::optional<panels::TIpInputEntry> readIpInputEntry(int entry);
    bool writeIpInputs(const QString &caption, const QString &action, const QString &mayHold,
                       std::function<void(const QString &ip, int port)> write);
    void btnAddIpAndPortClick();
    void btnModifIpClick();
    void btnDelIpClick();
    void TreeView1Change();
    void TreeView1ContextMenu(const QPoint &at);
    void cbMap_numChange();
    void chkIs_bat_channelClick();
    void btnInputSelectGetClick();
    void btnInputSelectSetClick();
    void lstInSelectClickCheck(QListWidgetItem *item);

    TQamMulProfile m_profile;
    TAddressGetters m_address;
    TfmDev *m_owner = nullptr;
    int m_card = 0;
    int m_outCh = 0;
    int m_parseTimeoutMs = 60000;
    bool m_showingPidMapping = false;
    TBlockBinding *m_tsParams = nullptr;
    TfmScramblerPage *m_scrambler = nullptr;
    TfmNIT *m_nit = nullptr;
    std::unique_ptr<TBlockBinder> m_bitrate; // 0x4D
    std::unique_ptr<TBlockBinder> m_service; // 0x4D
    QByteArray m_bitrateRead;                // the last output bitrate read, of m_bitrateReadFrom
    TUnitPart m_bitrateReadFrom;
    QByteArray m_serviceKept;                // the last service block read (its reserved bytes go back)
    // Where the service block was read ("output N"); Set writes it only to that device and output channel.
    TKeptItem *m_serviceFrom = new TKeptItem(this, QStringLiteral("service address"));
    TUnitPart serviceUnit() const;
    // Where the PID mapping switch, the output mode (first design), the source binding (0x86) and the
    // pass-through list of an output channel were read: each goes back, or an entry of the list is
    // deleted, only on the unit, card and output channel it was read from (outChUnit).
    TKeptItem *m_pidMapFrom = nullptr;
    std::uint8_t m_pidMapRead = 0; // the PID mapping byte last shown: the switch left as it showed it sends it
    TKeptItem *m_outModeFrom = nullptr;
    TKeptItem *m_bindingFrom = nullptr;
    // The source binding as m_bindingFrom read it (cleared with it): a box showing no row, for a
    // source no item carries, goes back as read.
    std::array<int, 3> m_bindingRead{};
    TLastPicked *m_pickedSource = nullptr; // the source box Parse acts on
    TKeptItem *m_passFrom = new TKeptItem(this, QStringLiteral("transparent transport pass list"));
    // 0x4F: the BAT flag, the output settings of the Parameters tab and the input selection list.
    TKeptItem *m_batFrom = new TKeptItem(this, QStringLiteral("BAT channel flag"));
    TKeptItem *m_ipParamsFrom = new TKeptItem(this, QStringLiteral("output settings"));
    // The output settings' words as read (IP output mode, PCR correction, VCT kind, null packet filter):
    // a switch left as the read showed it sends its word read.
    std::array<std::uint32_t, 4> m_ipParamsRead{};
    TKeptItem *m_inSelectFrom = nullptr;
    // The input selection bytes read, one an input: an input left as the read showed it goes back as read.
    std::vector<std::uint8_t> m_inSelectRead;
    // 0x4F: the pass-through list (the IP inputs of the output channel it was read for) and the
    // multiplex time-out (read by the panel at activation, or typed): a choice or the edit's exit
    // writes only to the unit they came from.
    TKeptItem *m_passInputFrom = nullptr;
    TKeptItem *m_timeoutFrom = nullptr;
    int m_passInputShown = 0;
    // 0x4A: the multiplexing mode and EIT switch; 0x4D: the output bitrate. Each goes with the
    // parameters only once read for the output channel or chosen by the operator.
    TKeptItem *m_modeFrom = new TKeptItem(this, QStringLiteral("multiplexing mode"));
    TKeptItem *m_eitFrom = new TKeptItem(this, QStringLiteral("EIT switch"));
    TKeptItem *m_bitrateFrom = new TKeptItem(this, QStringLiteral("output bitrate"));
    // The unit and output channel a switch, a binding or a pass-through entry goes to.
    TUnitPart outChUnit() const;
    // Declares every control of the page that sends, and the read requests the page sends by hand.
    void declareDeviceControls();
    // A switch pressed on an output channel whose switch was not read, or a switch of a unit no longer
    // bound: it shows neither value (nothing was sent).
    void unsetSwitch(QRadioButton *first, QRadioButton *second);
    // Deletes `row` of the pass-through list on the device and from the list (checked by the caller).
    void deletePassRow(QTreeWidgetItem *row);
    QString m_passRangeText;                 // set with the input count; else the profile's range
    bool m_checkingInputs = false;           // the input list is being filled or corrected
};

// The page of the card pages of types 0x91, 0x4A and 0x4D.
TQamMuxPage *MakeQamMulPage91(QWidget *parent);
TQamMuxPage *MakeQamMulPage4A(QWidget *parent);
TQamMuxPage *MakeQamMulPage4D(QWidget *parent);
TQamMuxPage *MakeQamMulPage4F(QWidget *parent);
// The first design's pages of types 0x86, 0x90 and 0x4C.
TQamMuxPage *MakeQamMulPage86(QWidget *parent);
TQamMuxPage *MakeQamMulPage90(QWidget *parent);
TQamMuxPage *MakeQamMulPage4C(QWidget *parent);

} // namespace orvik
