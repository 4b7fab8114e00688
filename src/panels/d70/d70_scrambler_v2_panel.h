#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/ac_table.h"
#include "panels/core/d70_blocks.h"
#include "panels/core/d70_reads.h"
#include "panels/core/d70_writes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinder;
class TDeviceJobState;
class TYesNoShape;

// The program parse's time-out in milliseconds, shared by every ScramblerV2 panel: the parse
// time-out edit (seconds) times 1000.
extern int ScramblerV2ParseTimeout;

// Panel of the ScramblerV2 (device type 0x70): four SimulCrypt CA channels with their ECMG and
// EMMG links, the per-program ECM PIDs, ECM ids and AC indexes, the scrambled components of each
// input program, the AC table, the output bit rate and crypto period, and each channel's ECMG
// protocol version. Every request goes to the bound address and port.
//
// Activation reads everything (TYPE8). Confirm is enabled once the configuration block and the four
// ECM id tables have come whole from the bound device; it checks every field, then sends the block
// in fragments, the protocol versions and the four ECM id tables as a device job.
class TfmD70 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD70(QWidget *owner = nullptr);
    ~TfmD70() override;

    void SetDevice(const QString &ip, int port) override;
    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void SetImageList(TImageList *images) override;
    // The link status poll of the base timer: it waits for the reply without holding the window.
    void PollStatus() override;

    // Activation: every control back to its start, then the reads (all of them while the device is
    // online, else the protocol versions).
    void TYPE8();
    // AC table set from the AC table list into the device and the four selectors.
    void DataAC();

    // The component marks: image 4 = scrambled, 6 = clear. A program's mask byte has bit k for its
    // component k (k = 0 to 7); programs past the 256th have no mask.
    // The masks as read with only the components the operator marked or cleared put over them.
    void CollectComponentMasks();
    void ApplyComponentMasks();
    void UpdateProgramChecks();
    void SetChildChecked(QTreeWidgetItem *node, bool checked);
    static void SetNodeChecked(QTreeWidgetItem *node, bool checked);
    static bool GetNodeChecked(const QTreeWidgetItem *node);
    static int NodeImage(const QTreeWidgetItem *node);
    // A click on a node of the program tree: select a program, or mark a component.
    void TreeView4Click(QTreeWidgetItem *node);
    // The Space key on the selected program: clear its marks when any is set, else mark them all.
    void ToggleProgramMarks();
    // The context menu's items for the selected node (CAT always, PMT unless the root is selected).
    void PreparePopup();

    // One link status poll that waits for its reply: the input rate in the tree's root and the lamps
    // of the channel whose tab is shown; no reply turns both lamps red.
    void PollLinkStatus();

    const panels::D70Config &Config() const { return m_config; }
    const panels::D70EcmIdTable &EcmIds(int channel) const { return m_ecmIds[std::size_t(channel)]; }
    int CurrentProgram() const { return m_program; }

    struct ChannelControls
    {
        QLineEdit *ecmgIp = nullptr;
        QLineEdit *ecmgPort = nullptr;
        QLineEdit *emmPid = nullptr;
        QLineEdit *emmgTcpPort = nullptr;
        QLineEdit *emmgUdpPort = nullptr;
        QLineEdit *superCasId = nullptr;
        QComboBox *commType = nullptr;
        QLineEdit *ecmChId = nullptr;
        QCheckBox *enable = nullptr;
        QComboBox *acIndex = nullptr;
        QLineEdit *ecmPid = nullptr;
        QLineEdit *ecmId = nullptr;
        QComboBox *protocolVersion = nullptr;
    };
    std::array<ChannelControls, panels::kD70Channels> Channels{};

    QTabWidget *pgc = nullptr;
    QTreeWidget *TreeView4 = nullptr;
    QLineEdit *Edit38 = nullptr;
    QLineEdit *Edit45 = nullptr;
    QLineEdit *edtScramblerOutputStream = nullptr;
    QLineEdit *edtCryptoPeriod = nullptr;
    QLineEdit *edtScramblerParseTimeout = nullptr;
    TYesNoShape *shpEcmg1 = nullptr;
    TYesNoShape *shpEmmg1 = nullptr;
    QLabel *Label155 = nullptr;
    QLabel *Label258 = nullptr;
    QLabel *Label49 = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnParsePrg = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnTableAC = nullptr;
    QMenu *pmScrambler = nullptr;

protected:
    void btnConfirmClick();
    void btnRefreshClick();
    void btnTessalyClick();
    void btnTableACClick();
    void btnParsePrgClick();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void acIndexChange(int channel);
    void edtScramblerParseTimeoutChange();

private:
    void buildForm();
    void setLamps(bool ecmgUp, bool emmgUp);
    void clearAcSelectors();
    void addAcSelectorItem(const QString &name);
    void showConfigNotRead(); // the zero configuration shown, Confirm off
    void showConfig();
    panels::D70Config collectConfig();
    std::array<std::uint8_t, 4> collectProtocolVersions() const;
    QTreeWidgetItem *root() const;
    void buildTreeMenu();
    // The reads of activation, Refresh and the parse run as one device job each (progress form,
    // Cancel before the next datagram). A cancelled job changes nothing; a failed read leaves what it
    // would have replaced and is reported, naming the page and `action`. False unless all came.
    panels::D70ReadPlan readPlan() const;
    bool runReads(const panels::D70ReadPlan &plan, const QString &caption, const QString &action);
    void showReads(const panels::D70ReadPlan &plan, const panels::D70Reads &reads);
    // Confirm and the AC table set run as a device job each, the same way: what the job did, nothing
    // when it did not end (its runner told why). A Cancel says the unit may hold `mayHold`.
    std::optional<panels::D70Writes> runWrites(const QString &caption, const QString &action, const QString &mayHold,
                   std::function<panels::D70Writes(TDeviceJobState &job)> write);
    // The program tree's nodes from a whole program-list (or parse) reply's data.
    void showPrograms(const QByteArray &data, bool parsed);
    void showAcTable(const QByteArray &image);
    void showProgram(int program);
    void showAcIndexes(int program);
    void showAcIndexesAgain();
    void treeItemChanged(QTreeWidgetItem *node, int column);
    void bindChannelChecks();
    void applyExit(QLineEdit *edit, const std::function<panels::ScramblerExit(const QString &)> &check,
                   const std::function<void(std::uint16_t)> &store);
    void ecmIdExit(int channel, QLineEdit *edit);
    void enableChange(int channel, bool checked);
    void enableClick(int channel, bool checked);
    void commTypeChange(int channel);
    void tabShow(int tab);
    void showLinkStatus(const std::optional<panels::D70LinkStatus> &status);
    void endLinkPoll();
    void setMark(QTreeWidgetItem *node, int image);
    static std::uint8_t marksOf(const QTreeWidgetItem *program);
    // Notes the marks the tree shows now as shown from the masks (not the operator's).
    void noteMarksShown();

    std::unique_ptr<TBlockBinder> m_binder;
    panels::D70Config m_config;
    std::array<panels::D70EcmIdTable, panels::kD70Channels> m_ecmIds{};
    std::array<std::uint8_t, panels::kD70Programs> m_masks{};
    std::array<std::uint8_t, panels::kD70Programs> m_marksShown{}; // bit k: component k marked as shown
    int m_program = 0;
    // Set while the panel itself changes check boxes, so only the operator's changes act.
    bool m_treeQuiet = false;
    struct LinkPoll;
    std::unique_ptr<LinkPoll> m_linkPoll;
    bool m_initialised = false;
    TKeptItem *m_configRead = nullptr; // the configuration and every ECM id table, as read
    TKeptItem *m_acRead = nullptr;     // the AC table read whole from the bound unit
    QList<AcTableRow> m_acRows;        // its rows, which AC Table shows in the program's one AC dialog
    TKeptItem *m_versionsFrom = nullptr; // the protocol versions shown: read from the unit or chosen for it
};

TfmDev *CreateTfmD70(QWidget *owner);

} // namespace orvik
