#pragma once

#include "toolbox/widgets/device_job.h"
#include "pages/core/scrambler_blocks.h"
#include "pages/core/scrambler_link.h"
#include "pages/core/scrambler_programs.h"

#include <QtCore/QThread>
#include <QtWidgets/QWidget>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

class QCheckBox;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {
class TKeptItem;
struct TUnitPart;
class TAboutBox10;
class TfrmCA_SectionForm;
class TfrmPmtSec;
class TYesNoShape;
} // namespace orvik

namespace orvik::pages {

class TPageHost;

// Polls the link status every second on a thread of its own; each result is handed to `show` on
// the GUI thread (with the channel whose tab was shown). Stop() ends it at once, also in its wait.
class TScramblerLinkPoller : public QThread {
    Q_OBJECT

public:
    using Show = std::function<void(const std::optional<ScramblerLinkStatus> &, int channel)>;
    TScramblerLinkPoller(QString ip, int port, int channel, Show show);
    ~TScramblerLinkPoller() override;

    void SetChannel(int channel) { m_channel = channel; }
    void Stop();

protected:
    void run() override;

private:
    const QString m_ip;
    const int m_port;
    std::atomic<int> m_channel;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_wake;
    Show m_show;
};

// The controls of one CA channel: the channel's property tab and its column of the program panel.
struct TScramblerChannelControls
{
    QLineEdit *EcmgIp = nullptr;
    QLineEdit *EcmgPort = nullptr;
    QLineEdit *EcmgRebundIp = nullptr;
    QLineEdit *EcmgRebundPort = nullptr;
    QLineEdit *EmmPid = nullptr;
    QLineEdit *EmmgTcpPort = nullptr;
    QLineEdit *EmmgUdpPort = nullptr;
    QLineEdit *SuperCasId = nullptr;
    QComboBox *EmmgCommType = nullptr;
    QLineEdit *EcmChId = nullptr;
    QCheckBox *Enable = nullptr;
    QComboBox *AcIndex = nullptr;
    QLineEdit *EcmPid = nullptr;
    QComboBox *ProtocolVersion = nullptr;
};

// The stand-alone scrambler's page (tree type 8): four CA channels talking to their ECM and EMM
// generators, the basic properties, and the ECM PID and AC index of each program slot, all kept in
// one configuration block that is read from the device and written back by Confirm.
class TScramblerPage : public QWidget, public TShowsUnit {
    Q_OBJECT

public:
    // The node selected in the device tree: a device job's result is applied only while it is still
    // the one the job began with.
    TShownUnit ShownUnit() const override;
    TScramblerPage(TPageHost &host, QWidget *parent = nullptr);
    ~TScramblerPage() override;

    // ---- Refresh, link status, AC table ----
    // Empties the page and, for an online node, reads it again as a job (progress form, Cancel) and
    // then the device's versions, and starts the link poller; a cancelled read shows nothing and
    // starts neither. An offline node: only the protocol versions are read.
    void RefreshScramblerTab();
    // A type-8 node was selected: lamps red, poll stopped, program slot 0, its address shown, the
    // tree's root reset, then RefreshScramblerTab under the hourglass.
    void ShowScramblerNode(const QString &ip);
    // "Refresh": every read, on a worker while the progress form is up, whether or not the node is
    // online; starts no poller.
    void BitBtn24Click();
    // One link-status exchange and its display.
    void PollScramblerLinkStatus();
    void StartScramblerLinkPoll();
    // Tells the poller to stop and waits for it (bounded).
    void StopScramblerLinkPoll();
    bool ScramblerLinkPollRunning() const { return m_poller != nullptr; }
    QThread *ScramblerLinkPoller() const { return m_poller; }
    void ReadScramblerAcTable();
    void SendScramblerAcTable();
    void BitBtn23Click(); // AC Table
    // The settings file: the device's block and AC table recorded (false, with a message, when the
    // save was abandoned: the previous file stays), and replayed to the device (false, with a
    // message and nothing sent, for a file that holds anything but the page's own records).
    bool SaveScramblerConfigFile(const QString &path, const QString &ip);
    bool LoadScramblerConfigFile(const QString &path, const QString &ip);
    // The AC table dialog: the program's shared one when it exists, else the page's own.
    TAboutBox10 *AcTableDialog();

    // Reads the block; only a reply that identifies the device changes the page.
    void GetScramblerConfig();
    void GetScramblerProtocolVersions();
    void SetScramblerProtocolVersions();
    void BitBtn21Click(); // Confirm

    // The program slot the program panel edits; shows its ECM PIDs and AC indices.
    void SelectScramblerProgram(int slot);
    int ScramblerSelectedProgram() const { return m_selectedProgram; }
    int ScramblerChannelCount() const { return m_channelCount; }
    const ScramblerBlock &Block() const { return m_block; }
    // The scrambled-stream masks Confirm writes (kept by the program tree).
    std::array<std::uint8_t, kScramblerSlots> &WorkingMasks() { return m_masks; }

    // ---- Program tree ----
    // Reads the device's program list into the tree ('G' 0x40 0x02).
    void ReadScramblerProgramList();
    // "Parse Prg": the device parses its input; the exchanges run on a worker while the progress
    // form is up, the tree and the block are shown on this thread when they are done.
    void BitBtn22Click();
    bool ParseRunning() const { return m_parseRunning; }
    void SetScramblerParseTimeout(int ms);
    // The masks of the program nodes from their stream marks (slots without a node keep theirs).
    void CollectScrambleMasks();
    // Program check boxes (and masks) from the stream marks.
    void UpdateProgramCheckStates();
    void SetProgramScrambled(QTreeWidgetItem *program, bool scrambled);
    static bool IsNodeChecked(const QTreeWidgetItem *node);
    void SetNodeChecked(QTreeWidgetItem *node, bool checked);
    // Program node k (nullptr past the last).
    QTreeWidgetItem *ProgramNode(int k) const;
    static bool IsStreamScrambled(const QTreeWidgetItem *row);
    void TreeView4Click(QTreeWidgetItem *node);
    void pmiScramblerCatClick();
    void pmiScramblerPmtClick();

    QTabWidget *PageControl10 = nullptr;
    std::array<TScramblerChannelControls, kScramblerChannels> Channels{};
    QLineEdit *Edit45 = nullptr;  // program name
    QLineEdit *Edit38 = nullptr;  // the node's IP address
    QLineEdit *edtScramblerOutputStream = nullptr;
    QLineEdit *edtCryptoPeriod = nullptr;
    QPushButton *BitBtn21 = nullptr; // Confirm
    QLineEdit *edtScramblerParseTimeout = nullptr; // the program parse's time-out (s), from the settings
    QTreeWidget *TreeView4 = nullptr;
    QTreeWidgetItem *ScramblerRoot = nullptr;
    QPushButton *BitBtn22 = nullptr; // Parse Prg
    QPushButton *BitBtn23 = nullptr; // AC Table
    QPushButton *BitBtn24 = nullptr; // Refresh
    QPushButton *btnScramblerSiEdit = nullptr;
    TYesNoShape *shpEcmg1 = nullptr;
    TYesNoShape *shpEmmg1 = nullptr;
    QLabel *Label155 = nullptr; // "ECMG1".."ECMG4"
    QLabel *Label258 = nullptr; // "EMMG1".."EMMG4"
    QLabel *Label49 = nullptr;       // where the progress form is put
    QMenu *pmScrambler = nullptr;
    QAction *pmiScramblerCat = nullptr;
    QAction *pmiScramblerPmt = nullptr;
    // The section editors; the main window hands over its shared ones, else the page makes its own.
    TfrmPmtSec *PmtEditor = nullptr;
    TfrmCA_SectionForm *CatEditor = nullptr;

private:
    void BindScramblerControls();
    void showChannels();
    void activateClicked(int channel);
    void emmgModeChanged(int channel);
    void channelTabShown(int channel);
    void ipExit(QLineEdit *edit);
    void portExit(QLineEdit *edit);
    void pidExit(ScramblerPidEdit kind, int channel, QLineEdit *edit);
    void superCasExit(QLineEdit *edit);
    void ecmChIdExit(QLineEdit *edit);
    void acIndexChanged(int channel);
    bool exitGuard();
    void applyConfig(const std::optional<ScramblerConfigRead> &read);
    void applyProtocolVersions(const std::optional<std::array<std::uint8_t, kScramblerChannels>> &versions);
    void clearPrograms();
    void buildProgramTree(const std::vector<ScramblerProgram> &programs, bool parsed);
    void showMasksInTree();
    void setStreamMark(QTreeWidgetItem *row, bool scrambled);
    std::uint8_t marksOf(const QTreeWidgetItem *program) const;
    // Notes the marks the tree shows now as shown from the block (not the operator's).
    void noteMarksShown();
    void treeItemChanged(QTreeWidgetItem *item, int column);
    void treeContextMenu(const QPoint &at);
    bool refuseSlotPastBlock(int k);
    void showLinkStatus(const std::optional<ScramblerLinkStatus> &status, int channel);
    void applyAcTable(const ScramblerAcTableRead &read);
    void setAcIndexNames(const QStringList &names);
    void runDeviceJob(bool parse);
    TUnitPart selectedUnit() const;

protected:
    void hideEvent(QHideEvent *event) override;

private:

    TPageHost &m_host;
    ScramblerBlock m_block;
    std::array<std::uint8_t, kScramblerSlots> m_masks{};
    std::array<std::uint8_t, kScramblerSlots> m_marksShown{}; // bit j: stream j marked as shown
    int m_channelCount = 0;
    int m_selectedProgram = 0;
    // Where the configuration block, the protocol versions and the AC table came from: Confirm and the
    // AC table's send write only what a read of the selected node gave.
    TKeptItem *m_config = nullptr;
    TKeptItem *m_versions = nullptr;
    TKeptItem *m_acTable = nullptr;
    QList<AcTableRow> m_acRows; // the AC table's rows as read, which AC Table shows in its dialog
    bool m_inExitCheck = false;
    bool m_treeUpdating = false;
    bool m_parseRunning = false;
    TScramblerLinkPoller *m_poller = nullptr;
    TAboutBox10 *m_ownAcDialog = nullptr;
    int m_parseTimeoutMs = 10000;
};

} // namespace orvik::pages
