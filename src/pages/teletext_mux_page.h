#pragma once

#include "toolbox/widgets/device_job.h"
#include "pages/core/mux_shared_state.h"
#include "pages/core/teletext_programs.h"
#include "pages/core/teletext_mux_settings.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/widgets/kept_channels.h"
#include "pages/core/teletext_nit.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <initializer_list>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {
class TKeptItem;
struct TUnitPart;
class TAboutBox13;
class TAboutBox4;
class TAboutBox5;
class TfmSparePrg;
class TRateChart;
} // namespace orvik

namespace orvik::pages {

struct TMuxNitList;

class TPageHost;

// The teletext multiplexer's page (tree type 12): output bitrate, TS id, SDT, PID mapping,
// original network id, data-service ports and table intervals, the realtime monitor on the
// window's shared monitor timer, and the PID pass-through lists of the eight channels.
class TTeletextMuxPage : public QWidget, public TShowsUnit {
    Q_OBJECT

public:
    // The node selected in the device tree: a device job's result is applied only while it is still
    // the one the job began with.
    TShownUnit ShownUnit() const override;
    static constexpr int kType = 12;

    TTeletextMuxPage(TPageHost &host, TMuxSharedState &shared, QWidget *parent = nullptr);
    ~TTeletextMuxPage() override;

    // Fills the four port lists (first row selected) and the four interval lists (none selected).
    void InitTeletextMuxPortLists();
    // A type-12 node was selected: the page's values start again.
    void RefreshTeletextMuxTab();

    void TabSheet48Show(); // stream parameters, then SDT, for an online node
    void BitBtn62Click();  // read TS id
    void BitBtn63Click();  // set TS id
    void BitBtn64Click();  // read bitrate
    void BitBtn65Click();  // set bitrate
    void BitBtn66Click();  // read SDT
    void BitBtn67Click();  // set SDT
    void btnForceVideoOptGetClick();
    void btnForceVideoOptSetClick();
    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    void btnTeleOrgNetworkIdGetClick();
    void btnTeleOrgNetworkIdSetClick();
    void btnTeleTextDataServicePortsClick(); // read ports
    void btnDataServicePortsClick();         // set ports
    void btnTeleMuxIntervalGetClick();
    void btnTeleMuxIntervalSetClick();
    void TableEditorClick();
    void Edit114Exit();
    void Edit115Exit();
    void TabSheet49Show(); // monitor on
    void TabSheet49Hide(); // monitor off
    void Timer2Tick();     // one monitor poll (off the GUI thread)
    void BitBtn79Click();  // PID pass: Refresh
    void BitBtn75Click();  // Add
    void BitBtn78Click();  // Edit
    void BitBtn76Click();  // Delete
    void BitBtn80Click();  // Clear
    void BitBtn77Click();  // Send

    // The channel and program trees.
    void BitBtn58Click();             // "Input Ch": the selected input channel, beside the progress form
    void btnD47WholeRefreshClick();   // "Input": every input channel in turn
    void BitBtn57Click();             // "Select": the selected input program goes to the output
    void BitBtn60Click();             // "Delete": the selected output program leaves the output
    void BitBtn61Click();             // " Output": the eight output channels
    void btnD47ChRefreshClick();      // "Refreash Ch": the selected output channel
    void BitBtn59Click();             // "Edit" the selected output program
    void btnModifCAClick();           // the selected output channel's CA list
    void TreeView8Click();
    void TreeView9Click();
    // Routes (flag 1) or unroutes (flag 0) a program node and tells the device which node follows.
    void RouteTeletextProgram(int flag, QTreeWidgetItem *node);
    // The outputs, the device version, then every input channel; the remote load's read.
    void ReadTeletextMuxPrograms();
    void ClearOutputChannelNodes();
    // The program node of channel n whose program index is p, else null.
    static QTreeWidgetItem *TeleFindPrgNode(const QTreeWidget *tree, int n, int p);
    bool InputReadRunning() const { return m_inputRunning; }
    bool TeletextMuxIdle() const { return m_idle; }
    TeleProgramLists &Programs() { return *m_programs; }

    // The program-list format of the device (0, 1 or 2), from its status.
    int TeletextListFormat = 2;
    // Told when an input read starts (false) and ends (true); the window stops polling the node meanwhile.
    std::function<void(bool idle)> IdleChanged;
    // The program dialog of Edit; the window hands its shared one, otherwise the page makes its own.
    std::function<TAboutBox13 *()> ProgramDialog;
    // The short waits between the routing steps.
    std::function<void(int ms)> Pause;
    int OutputTimeoutMs = kTeleOutputTimeoutMs;       // an output channel's read
    int SelectionTimeoutMs = kTeleSelectionTimeoutMs; // the selection table and the apply

    // The NIT sheet.
    void CheckBox9Click();  // "Replace NIT": the list and its buttons
    void CheckBox10Click(); // the private descriptor's group
    void BitBtn69Click();   // Add
    void BitBtn70Click();   // Edit
    void BitBtn71Click();   // Delete
    void BitBtn74Click();   // Clear
    void BitBtn72Click();   // Save the list file
    void BitBtn73Click();   // Read a list file
    void BitBtn68Click();   // build and send the NIT
    bool Edit121Exit();     // false (told) for an empty or odd text
    bool Edit122Exit();
    void ResetNitSheet();
    std::vector<MuxNitRow> NitRows() const;
    void SetNitRows(const std::vector<MuxNitRow> &rows); // "Send" enabled when there are rows

    // The "NIT Operate" dialog; the window hands its shared one, otherwise the page makes its own.
    std::function<TAboutBox4 *()> NitDialog;
    // The file of a NIT list Save (true) or Read (false); empty when cancelled. Without it the
    // page asks with its own file dialog.
    std::function<QString(bool save)> ChooseNitFile;
    int NitTimeoutMs = kMuxNitTimeoutMs;

    // The PID rows as the list holds them; a row whose texts do not convert raises ConversionError.
    std::vector<Mux2PidRow> PidRows() const;
    void SetPidRows(const std::vector<Mux2PidRow> &rows);

    // The "PID Pass" dialog; the window hands its shared one, otherwise the page makes its own.
    std::function<TAboutBox5 *()> PidPassDialog;
    // Opens the outside table editor; without it the page calls the toolbox's.
    std::function<void(const QString &ip, int kind)> OpenTableEditor;

    int TeletextMuxTimeout = 20000; // ms, the input-channel reads' time-out
    TMuxSharedState &Shared;

    QTabWidget *PageControl13 = nullptr;
    QWidget *TabSheet47 = nullptr; // "CH Parameters "
    QWidget *TabSheet48 = nullptr; // Remote Setting
    QWidget *TabSheet49 = nullptr; // Realtime Monitor
    QWidget *TabSheet50 = nullptr; // NITParameters
    QWidget *TabSheet51 = nullptr; // PID Pass
    QWidget *TabSheet1 = nullptr;  // Prg Backup, hidden
    TfmSparePrg *fmSparePrg1 = nullptr;
    QLineEdit *edtText2OutMuxTimeout = nullptr;
    QTreeWidget *TreeView8 = nullptr; // input
    QTreeWidget *TreeView9 = nullptr; // output
    QPushButton *BitBtn58 = nullptr, *btnD47WholeRefresh = nullptr, *BitBtn57 = nullptr, *BitBtn61 = nullptr;
    QPushButton *btnD47ChRefresh = nullptr, *BitBtn59 = nullptr, *BitBtn60 = nullptr, *btnModifCA = nullptr;
    QTreeWidget *lvInCa = nullptr, *lvOutCa = nullptr;
    QRadioButton *RadioButton85 = nullptr, *RadioButton86 = nullptr, *RadioButton87 = nullptr; // input Layer1..3
    QRadioButton *RadioButton88 = nullptr, *RadioButton89 = nullptr, *RadioButton90 = nullptr; // output Layer1..3
    QLabel *Label48 = nullptr; // where the progress form is put
    QLineEdit *Edit114 = nullptr; // TS id
    QLineEdit *Edit115 = nullptr; // bitrate, Mbit/s
    QPushButton *BitBtn62 = nullptr, *BitBtn63 = nullptr, *BitBtn64 = nullptr, *BitBtn65 = nullptr;
    QRadioButton *RadioButton91 = nullptr, *RadioButton92 = nullptr; // SDT Enable / Disable
    QPushButton *BitBtn66 = nullptr, *BitBtn67 = nullptr;
    QGroupBox *gbForceVideoOpt = nullptr;
    QRadioButton *rbForceVideoOptP1 = nullptr, *rbForceVideoOptP0 = nullptr;
    QPushButton *btnForceVideoOptGet = nullptr, *btnForceVideoOptSet = nullptr;
    QRadioButton *rbPidMap = nullptr, *rbPidNotMap = nullptr;
    QPushButton *btnPidMappingGet = nullptr, *btnPidMappingSet = nullptr;
    QLineEdit *edtTeleOrgNetworkId = nullptr;
    QPushButton *btnTeleOrgNetworkIdGet = nullptr, *btnTeleOrgNetworkIdSet = nullptr;
    QComboBox *cbDataBroadcastPort = nullptr, *cbEPGPorts = nullptr, *cbNitSrcPort = nullptr, *cbBatPort = nullptr;
    QPushButton *btnTeleTextDataServicePorts = nullptr, *btnDataServicePorts = nullptr;
    QComboBox *cbBasicTimeUnit = nullptr, *cbPatInterval = nullptr, *cbPmtInterval = nullptr, *cbSdtInterval = nullptr;
    QPushButton *btnTeleMuxIntervalGet = nullptr, *btnTeleMuxIntervalSet = nullptr;
    QPushButton *btnTableEditor = nullptr;
    QLineEdit *Edit116 = nullptr, *Edit117 = nullptr, *Edit118 = nullptr; // rate, programs, highest rate
    TRateChart *Chart2 = nullptr;
    QTreeWidget *ListView8 = nullptr; // the NIT's transport streams
    QCheckBox *CheckBox9 = nullptr;   // "Replace NIT"
    QPushButton *BitBtn69 = nullptr, *BitBtn70 = nullptr, *BitBtn71 = nullptr, *BitBtn72 = nullptr;
    QPushButton *BitBtn73 = nullptr, *BitBtn74 = nullptr, *BitBtn68 = nullptr;
    QLineEdit *Edit119 = nullptr;     // Net_ID
    QLineEdit *Edit120 = nullptr;     // network name
    QCheckBox *CheckBox10 = nullptr;  // "Add private description     "
    QGroupBox *GroupBox58 = nullptr;
    QLineEdit *Edit122 = nullptr;     // private descriptor tag, hexadecimal
    QLineEdit *Edit121 = nullptr;     // private descriptor data, hexadecimal
    QTreeWidget *ListView9 = nullptr;
    QPushButton *BitBtn75 = nullptr, *BitBtn76 = nullptr, *BitBtn77 = nullptr, *BitBtn78 = nullptr;
    QPushButton *BitBtn79 = nullptr, *BitBtn80 = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool readOutputChannels(const QString &action);
    TUnitPart selectedUnit() const;
    void keepRemoteSetting();
    void buildRemoteSetting();
    void buildMonitor();
    void buildPidPass();
    void buildNit();
    void buildChannelTrees();
    void startInputRead(int channel);
    void finishInputRead(int channel, int format, const std::optional<QByteArray> &reply);
    bool routeRefused(QTreeWidgetItem *node);
    void pause(int ms);
    void setIdle(bool idle);
    TAboutBox13 *programDialog();
    TAboutBox4 *nitDialog();
    TMuxNitList nitList();
    void showMonitor(const std::optional<Mux2Monitor> &monitor);
    TAboutBox5 *pidPassDialog();
    bool runPidPass(const QString &channel, const QString &oldPid, const QString &newPid);

    TPageHost &m_host;
    QPointer<TMuxSharedState> m_shared; // the window may free it before its pages
    std::unique_ptr<TAboutBox5> m_ownPidPass;
    std::unique_ptr<TAboutBox4> m_ownNitDialog;
    std::unique_ptr<TAboutBox13> m_ownProgramDialog;
    std::unique_ptr<TeleProgramLists> m_programs = std::make_unique<TeleProgramLists>();
    std::vector<int> m_inputQueue; // channels "Input" still has to read
    bool m_inputRunning = false;
    bool m_idle = true;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    // The remapping channels the last Refresh read: Send writes only those.
    TKeptChannels m_pidReads{this, kTeleChannelCount, QStringLiteral("PID remapping")};
    // Where the Remote Setting values came from: read from the selected unit, or typed or chosen for it.
    TKeptItem *m_tsId = nullptr;
    TKeptItem *m_bitrate = nullptr;
    TKeptItem *m_sdt = nullptr;
    TKeptItem *m_forceVideo = nullptr;
    TKeptItem *m_pidMapping = nullptr;
    TKeptItem *m_orgNetworkId = nullptr;
    TKeptItem *m_ports = nullptr;
    TKeptItem *m_intervals = nullptr;
    // The port and interval bytes last read from the selected unit; a list that shows no row sends its own.
    TeleFourBytes m_portsRead{};
    // The SDT flag, the PID mapping byte and the force-video byte as read: a pair left as the read
    // showed it sends its byte read.
    std::uint8_t m_sdtRead = 0;
    std::uint8_t m_pidMappingRead = 0;
    std::uint8_t m_forceVideoRead = 0;
    TeleFourBytes m_intervalsRead{};
    // The port and interval lists the operator chose a row in since the node was selected.
    QSet<const QComboBox *> m_chosenLists;
    // The output program list of each channel (part: the channel number), whose routing the
    // selection table carries: filled by the channel's output read.
    std::vector<TKeptItem *> m_outputLists;
    void requireOutputs(std::initializer_list<int> channels, const QWidget *control) const;
    // Takes an output channel's table only whole (its read mark with it; a table not whole keeps
    // the list and clears the mark) and lists what the channel holds.
    PrgTableFault takeOutputTable(int channel, int format, const QByteArray &reply);
};

} // namespace orvik::pages
