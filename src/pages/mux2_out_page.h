#pragma once

#include "pages/core/mux2_programs.h"
#include "pages/core/mux2_settings.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_channels.h"
#include "pages/core/mux_nit.h"
#include "pages/core/mux_shared_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {
class TKeptItem;
struct TUnitPart;
class TAboutBox3;
class TAboutBox4;
class TAboutBox5;
class TRateChart;
class TfrPidFilter;
} // namespace orvik

namespace orvik::pages {

struct TMuxNitList;

class TPageHost;

// The two-output multiplexer's page (tree type 2): output bitrate, transport stream id and SDT
// insertion, the realtime monitor on the window's shared monitor timer, and the PID remapping lists
// of the eight input channels.
class TMux2OutPage : public QWidget, public TShowsUnit {
    Q_OBJECT

public:
    static constexpr int kType = 2;

    TMux2OutPage(TPageHost &host, TMuxSharedState &shared, QWidget *parent = nullptr);
    ~TMux2OutPage() override;

    // The node selected in the tree: a job's result is taken only while the page still shows it.
    TShownUnit ShownUnit() const override;

    // The tree selected a node of this page: every value kept from the unit before goes back to its
    // not-read state, so that no Setting writes one unit's values to another.
    void NodeSelected();
    void tabMuxShow();     // the first tab becomes the active one
    void TabSheet32Show(); // bitrate and TS id, for a type-2 node only
    void BitBtn6Click();   // read bitrate
    void BitBtn7Click();   // set bitrate
    void BitBtn8Click();   // read TS id
    void BitBtn9Click();   // set TS id
    void BitBtn18Click();  // read SDT flag
    void BitBtn19Click();  // set SDT flag
    void TabSheet33Show(); // monitor on
    void TabSheet33Hide(); // monitor off
    void Timer2Tick();     // one monitor poll (off the GUI thread)
    void BitBtn16Click();  // PID lists: Refresh
    void BitBtn12Click();  // Add
    void BitBtn15Click();  // Edit
    void BitBtn13Click();  // Delete
    void BitBtn17Click();  // Clear
    void BitBtn14Click();  // Send
    void ListView4ColumnClick();
    void edtOut2MuxTimeoutChange();

    // The channel and program trees.
    void BitBtn3Click();  // Input: the selected input channel's programs
    void BitBtn45Click(); // Output: the output view of every channel
    void BitBtn4Click();  // Select: the selected input program goes to the output
    void BitBtn5Click();  // take the selected output program out
    void BitBtn11Click(); // Edit the selected output program
    // The remote load's read of the output views; the caller emptied the output channel nodes.
    void ReadMuxProgramLists();
    void ClearOutputChannelNodes();
    // After the device's factory setting: nothing is routed.
    void ResetMuxProgramSelection();
    // "Layer1".."Layer3" (level 1..3) of a tree.
    static void ShowTreeLayer(QTreeWidget *tree, int level);

    // The NIT tab.
    void CheckBox1Click(); // "Replace NIT": the list and its buttons
    void BitBtn10Click();  // Add
    void BitBtn84Click();  // Edit
    void BitBtn85Click();  // Delete
    void BitBtn89Click();  // Clear
    void BitBtn86Click();  // Save the list file
    void BitBtn87Click();  // Read a list file
    void BitBtn88Click();  // build and send the NIT
    std::vector<MuxNitRow> NitRows() const;
    // The configuration file of the toolbar's Local Save and Local Load. False when nothing was
    // written, or when the file was refused before anything was sent (told to the operator, except
    // for a file of another kind).
    bool SaveMuxConfigFile(const QString &file);
    bool LoadMuxConfigFile(const QString &file);
    void SetNitRows(const std::vector<MuxNitRow> &rows); // "Send" enabled when there are rows

    // The PID rows as the list holds them; a row whose texts do not convert raises ConversionError.
    std::vector<Mux2PidRow> PidRows() const;
    void SetPidRows(const std::vector<Mux2PidRow> &rows);

    // The "PID Pass" dialog; the window hands its shared one, otherwise the page makes its own.
    std::function<TAboutBox5 *()> PidPassDialog;
    // The program dialog of Edit, the same way.
    std::function<TAboutBox3 *()> ProgramDialog;
    // The "NIT Operate" dialog, the same way.
    std::function<TAboutBox4 *()> NitDialog;
    // The file of a NIT list Save (true) or Read (false); empty when cancelled. Without it the
    // page asks with its own file dialog.
    std::function<QString(bool save)> ChooseNitFile;
    // The short wait between applying the output and reading it back.
    std::function<void(int ms)> Pause;

    Mux2ProgramLists &ChannelPrgLists() { return *m_programs; }
    Mux2SelectionTable PrgSelectionTable{};

    int MuxInputTimeout = 10000; // ms, the input-program read's time-out
    int OutputViewTimeoutMs = kMux2OutputViewTimeoutMs;
    int SelectionTimeoutMs = kMux2SelectionTimeoutMs; // the selection table's write and the apply
    int NitTimeoutMs = kMuxNitTimeoutMs;
    int ConfigReplyTimeoutMs = 30000; // the load's program records and output views
    TMuxSharedState &Shared;

    QTabWidget *PageControl8 = nullptr;
    QWidget *TabSheetChannels = nullptr; // "CH Parameters "
    QWidget *TabSheet32 = nullptr;       // Remote Setting
    QWidget *TabSheet33 = nullptr;       // Realtime Monitor
    QWidget *TabSheet34 = nullptr;       // NIT
    QWidget *TabSheet35 = nullptr;       // PID
    QWidget *TabSheet42 = nullptr;       // PID Filter
    QLineEdit *Edit18 = nullptr;         // bitrate, Mbit/s
    QLineEdit *Edit19 = nullptr;         // TS id
    QRadioButton *RadioButton67 = nullptr; // SDT "Enable"
    QRadioButton *RadioButton68 = nullptr; // SDT "Disable"
    QPushButton *BitBtn6 = nullptr, *BitBtn7 = nullptr, *BitBtn8 = nullptr, *BitBtn9 = nullptr;
    QPushButton *BitBtn18 = nullptr, *BitBtn19 = nullptr;
    QLineEdit *edtMulCurBitRate = nullptr;
    QLineEdit *edtMulCurPrgNum = nullptr;
    QLineEdit *edtMulCurMaxBitRate = nullptr;
    TRateChart *Chart1 = nullptr;
    QTreeWidget *ListView4 = nullptr;
    QPushButton *BitBtn16 = nullptr, *BitBtn12 = nullptr, *BitBtn15 = nullptr, *BitBtn13 = nullptr;
    QPushButton *BitBtn17 = nullptr, *BitBtn14 = nullptr;
    QLineEdit *edtOut2MuxTimeout = nullptr;
    TfrPidFilter *frPidFilter1 = nullptr; // made when its tab is first shown
    QTreeWidget *TreeView2 = nullptr;     // input
    QTreeWidget *TreeView3 = nullptr;     // output
    QPushButton *BitBtn3 = nullptr, *BitBtn4 = nullptr, *BitBtn45 = nullptr, *BitBtn11 = nullptr;
    QPushButton *BitBtn5 = nullptr;
    QRadioButton *RadioButton23 = nullptr, *RadioButton24 = nullptr, *RadioButton26 = nullptr; // input Layer1..3
    QRadioButton *RadioButton25 = nullptr, *RadioButton27 = nullptr, *RadioButton28 = nullptr; // output Layer1..3
    QLineEdit *Edit90 = nullptr, *Edit91 = nullptr, *Edit98 = nullptr, *Edit99 = nullptr;   // input CA
    QLineEdit *Edit88 = nullptr, *Edit89 = nullptr, *Edit100 = nullptr, *Edit101 = nullptr; // output CA
    QTreeWidget *ListView1 = nullptr; // the NIT's transport streams
    QLineEdit *Edit313 = nullptr;     // Net_ID
    QLineEdit *Edit314 = nullptr;     // network name
    QCheckBox *CheckBox1 = nullptr;   // "Replace NIT"
    QPushButton *BitBtn10 = nullptr, *BitBtn84 = nullptr, *BitBtn85 = nullptr, *BitBtn86 = nullptr;
    QPushButton *BitBtn87 = nullptr, *BitBtn89 = nullptr, *BitBtn88 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TUnitPart selectedUnit() const;
    void showMonitor(const std::optional<Mux2Monitor> &monitor);
    void showSettings(const Mux2Settings &settings, bool bitrate, bool tsId);
    bool runPidPass(const QString &channel, const QString &oldPid, const QString &newPid);
    QWidget *buildRemoteSetting();
    QWidget *buildMonitor();
    QWidget *buildPidLists();
    QWidget *buildChannelTrees();
    QWidget *buildNit();
    TAboutBox4 *nitDialog();
    TMuxNitList nitList();
    // Routes a program (1) or takes it out (0): the selection table and the channel's output
    // applied as one job, then the output views read again. False when nothing went whole.
    bool changeSelection(int channel, int program, std::uint8_t routing, const QString &action);
    TAboutBox3 *programDialog();

    TPageHost &m_host;
    QPointer<TMuxSharedState> m_shared; // the window may free it before its pages
    std::unique_ptr<TAboutBox5> m_ownPidPass;
    std::unique_ptr<TAboutBox3> m_ownProgramDialog;
    std::unique_ptr<TAboutBox4> m_ownNitDialog;
    QByteArray m_nitCarried; // the head of the last list file read, written again by Save
    std::unique_ptr<Mux2ProgramLists> m_programs = std::make_unique<Mux2ProgramLists>();
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    // The remapping channels the last Refresh read: Send writes only those.
    TKeptChannels m_pidReads{this, kMux2ChannelCount, QStringLiteral("PID remapping")};
    // Where the Remote Setting values came from: read from the unit, typed or chosen for it, or
    // loaded from a configuration file.
    TKeptItem *m_bitrate = nullptr;
    TKeptItem *m_tsId = nullptr;
    TKeptItem *m_sdt = nullptr;
    // The program list of each channel (part: the channel number), whose routing the selection table
    // carries: filled by the channel's input or output read.
    std::vector<TKeptItem *> m_channelLists;
    // The NIT list, Net_ID and network name: typed (or loaded from a list file) for the selected node,
    // never read from it; Send carries them only to that node, and another node starts empty.
    TKeptItem *m_nit = nullptr;
    bool m_forgettingNit = false;
};

} // namespace orvik::pages
