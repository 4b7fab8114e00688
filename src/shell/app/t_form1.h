#pragma once

#include "toolbox/widgets/image_list.h"
#include "pages/page_host.h"
#include "panels/base/t_dev_infos.h"
#include "panels/base/t_main_interface.h"
#include "shell/core/report_log.h"
#include "shell/monitor/sever_thread.h"
#include "toolbox/settings/shared_timeouts.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/background_failures.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QTabWidget;
class QThread;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class DeviceTreeFile;
struct TDevNodeRecord;
struct TBuiltinPage;
class TfmDev;
class TfmQam;
class TfmQpsk;
class TForm7;
class TTreeEditCommands;
class TTreeMonitorHost;
class TMainWindowSelection;
namespace pages {
class TDs3Page;
class TMux2OutPage;
class TfmMux_4Out;
class TfmEn_Mul;
class TTeletextMuxPage;
class TMuxSharedState;
class TQpskToQamPage;
class TScramblerPage;
class TEncoder4In1Pages;
class TEncoderPage;
}
class SettingsFile;
class ShellSettings;

// What the main window shows of the signed-in operator (status bar).
struct TSignedInUser {
    QString userName;
    QString levelText;
    bool autoSignIn = false;
};

// Window title and logo picture, and the settings that last for the run.
extern QString g_SoftTitle;        // at most 511 characters
extern QString g_SoftImgFilename;  // at most 259 characters

// The main window: device tree, page control with the device pages and panels, Info Box, report
// list, status bar, toolbar and menus. Creating it reads the settings and the device tree and makes
// the built-in and the non-lazy registered panels on hidden tabs; showing it starts the work that
// needs a visible window; closing it saves the tree and the settings.
class TForm1 : public QMainWindow, public TMainInterface, public pages::TPageHost, public TShowsUnit {
    Q_OBJECT

public:
    // When the device panels registered for start-up are made: while the window is made, or one by one
    // once it has been shown (the window is up and answers the operator at once; a panel wanted before
    // its turn is made on the spot, as a panel made on first selection is).
    enum class StartUpPanels { WithTheWindow, AfterShow };

    // dataFolder: where the tree file and the settings file are read and written.
    TForm1(const TSignedInUser &user, const QString &dataFolder, QWidget *parent = nullptr,
           StartUpPanels startUpPanels = StartUpPanels::WithTheWindow);
    ~TForm1() override;
    // Makes every start-up panel and built-in page still waiting for its turn.
    void MakePendingPanels();
    bool PanelsPending() const
    {
        return !m_pendingPanels.empty() || !m_pendingBuiltins.empty() || !m_pendingPages.empty();
    }
    // Makes the built-in pages still waiting for their turn: whatever acts on a page calls it first.
    void MakeBuiltinPages();

    // Selected node (the device tree's current item).
    QString SelectedIp() const override;
    int SelectedType() const;
    int SelectedSubtype() const;
    int SelectedTypeKey() const;
    int SelectedPort() const override;
    // The selected node shows the online image.
    bool SelectedOnline() const override;
    // The selected node, for the device jobs of the pages: a result is applied only while the node
    // the job began with is still selected.
    TShownUnit ShownUnit() const override { return TShownUnit{SelectedIp(), SelectedPort(), 0}; }

    // The signed-in operator, shown in the status bar's first three panels ("User Name: plorv",
    // "User's Authority: Admin", "Auto Register: No") at sign-in and after user administration.
    void ShowSignedInUser(const TSignedInUser &user);
    const TSignedInUser &SignedInUser() const { return m_user; }

    // Writes the tree file and the settings file.
    void SaveTreeAndInfo();
    // The operator changed the tree: a damaged tree file that was kept untouched may now be
    // replaced; the tree is written.
    void TreeChangedByOperator();

    // TMainInterface
    void SetInfoBoxIp(const QString &text) override;
    void Notify(TfmDev *panel, int code, int extra) override;
    void AppendReport(int imageIndex, const QString &source, int type, quint16 subtype,
                      const QString &message) override;
    // The window is the reporter of failed exchanges while it lives.
    void ReportExchangeFailureRow(const TExchangeFailure &failure);
    void AppendUnitReport(int imageIndex, const QString &ip, int port, int type, const QString &message) override;
    // The device node at ip:port in the tree; nullptr when none.
    const TDevNodeRecord *NodeAt(const QString &ip, int port) const;

    // Selection dispatch: turns the selected node into its page or panel.
    void TreeView1Click();
    // Forgets the last dispatched node, so the next dispatch runs in full (after the node changed).
    void ForgetLastSelection();
    void ShowDeviceVersion() override;
    void ShowFreqPointPage();
    // The Refresh and Confirm buttons under the tree: the single-channel encoder's page for a type-1
    // node, the 4-in-1 encoder's pages for any other.
    void BitBtn1Click();
    void BitBtn2Click();
    void ShowQamPage();
    // The registered panel the last dispatch showed, or none.
    TfmDev *CurrentPanel() const { return g_CurrentPanel; }

    // Report list pop-up menu and status bar.
    void N29Click();   // Delete Report
    void N36Click();   // Clear Report
    void N37Click();   // Refresh Report
    void StatusBar1Click();
    bool AlarmSoundOn() const { return m_alarmSound.load(); }
    void SetAlarmSound(bool on);

    // The sign-in dialog whose users the User Setting command administers.
    void SetSignInDialog(TForm7 *signIn);
    // The presence monitor while it runs (from the first show until close).
    TSeverThread *Monitor() const { return FSeverThread; }
    TTreeEditCommands *TreeEditCommands() const { return m_treeEdit; }

    // Handlers.
    void SystemSetting1Click();
    void SpeedButton5Click();
    void N6Click();

    QString DataFolder() const { return m_dataFolder; }
    bool FormCreateCompleted() const { return m_createCompleted; }

    // Designed components.
    QToolBar *CoolBar1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;  // Add Freq Point
    QToolButton *SpeedButton2 = nullptr;  // Delete
    QToolButton *SpeedButton3 = nullptr;  // Remote Load
    QToolButton *SpeedButton4 = nullptr;  // Remote Save
    QToolButton *SpeedButton5 = nullptr;  // Exit
    QToolButton *SpeedButton6 = nullptr;  // Add Equipment
    QToolButton *SpeedButton7 = nullptr;  // Restart
    QToolButton *SpeedButton8 = nullptr;  // Factory Setting
    QToolButton *SpeedButton11 = nullptr; // Modify Property
    QToolButton *btnSaveDevCfg = nullptr;
    QToolButton *btnLoadDevCfg = nullptr;
    QToolButton *btnUndo = nullptr;
    QToolButton *btnRedo = nullptr;
    QWidget *Panel8 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QPushButton *BitBtn1 = nullptr;       // Refresh
    QPushButton *BitBtn2 = nullptr;       // Confirm
    QTabWidget *PageControl1 = nullptr;
    QWidget *tabFreqPoint = nullptr;
    // The device pages of the oldest kinds that are built.
    pages::TEncoderPage *tabEncoder = nullptr;
    pages::TEncoder4In1Pages *Encoder4In1Pages = nullptr; // tabEncoder4in1_General and CH1..CH4
    pages::TDs3Page *tabDs3 = nullptr;
    pages::TQpskToQamPage *tabQpskToQam = nullptr;
    pages::TMux2OutPage *tabMux2Out = nullptr;
    pages::TTeletextMuxPage *tabTeletextMux = nullptr; // made after show: null until then
    // Timer2, the highest monitor rate and the NIT version, shared by the two multiplexer pages.
    pages::TMuxSharedState *MuxShared = nullptr;
    pages::TScramblerPage *tabStandAloneScramble = nullptr;
    QLabel *Image1 = nullptr;
    QWidget *Panel6 = nullptr;
    QWidget *Panel7 = nullptr;
    QTreeWidget *ListView3 = nullptr;     // Info Box
    QTreeWidget *ListView2 = nullptr;     // report list
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    std::array<QLabel *, 5> StatusPanels{};  // user, level, auto sign-in, alarm-sound lamp, version date
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *SystemSetting1 = nullptr;
    QAction *N2 = nullptr;   // Open
    QAction *N3 = nullptr;   // Save
    QAction *N4 = nullptr;   // Save As
    QAction *N9 = nullptr;   // AddFreqPoint
    QAction *N10 = nullptr;  // Add Equipment
    QAction *N19 = nullptr;  // Factory Setting
    QAction *N21 = nullptr;  // Read Data
    QAction *N22 = nullptr;  // Save Data
    QAction *N29 = nullptr;  // Delete Report
    QAction *N36 = nullptr;  // Clear Report
    QAction *N37 = nullptr;  // Refresh Report
    QAction *N6 = nullptr;
    QTimer *Timer1 = nullptr;             // DS3 page poll, 2000 ms (the DS3 page's own timer)
    QTimer *Timer2 = nullptr;             // multiplexer monitor, 500 ms
    QLineEdit *edtOut2MuxTimeout = nullptr;
    QLineEdit *edtText2OutMuxTimeout = nullptr;
    QLineEdit *edtScramblerParseTimeout = nullptr;
    QLineEdit *edt4OutMuxTimeout = nullptr;
    pages::TfmMux_4Out *fmMux4Out = nullptr; // on tabMux4Out; made after show: null until then
    pages::TfmEn_Mul *fmEnMul = nullptr;     // on tabSuperEncoder; made after show: null until then
    TfmQam *fmQam = nullptr;   // on tabQam
    TfmQpsk *fmQpsk = nullptr; // on tabQpsk
    TImageList ImageList1{TImageList::Set::DeviceTree};
    TImageList ImageList2{TImageList::Set::Panels};

    // State.
    QMutex TreeLock;
    TSeverThread *FSeverThread = nullptr;
    QPointer<QThread> FScramblerLinkThread; // the scrambler page's link poller while it runs
    int FScramblerLinkThreadOn = 0;
    TfmDev *FTransMuxPanel = nullptr;
    QWidget *FTransMuxSheet = nullptr;
    TfmDev *FE1AdapterPanel = nullptr;
    QWidget *FE1AdapterSheet = nullptr;
    bool FIsRegistrySave = false;
    int g_2outmux_timeout = 0;
    int g_2outtextmux_timeout = 0;
    int g_ScramblerParseTimeout = 0;
    bool FTeletextPollAllowed = true;
    std::array<quint8, 9> FVersionReply{};

signals:
    // The window has closed and its close sequence has run.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildMenus();
    void buildToolbar();
    void buildBuiltinPages();
    void forgetBuiltinPages();
    int makeBuiltinPage(const TBuiltinPage &row, int index); // returns how many tabs it made
    void makePendingPage();
    void showTimeouts();
    void FormCreate();
    void FormShow();
    void FormClose();
    void StopScramblerLinkThread();
    void ReadRegistrySettings();
    void loadSettingsAndTree();
    void createBuiltinPanels();
    void createRegisteredPanels();
    void makeRegisteredPanel(int index);
    void showLogo(const QString &path);
    void showFileProblem(const QString &message);
    void SettingsChangedByOperator();
    void StartMonitor();
    void StopMonitor();
    void paintAlarmLamp();
    void applyDispatchRow(int t, bool online);
    void deactivateCurrentPanel(TfmDev *shown);
    TfmDev *showRegisteredPanel(int t, const QString &ip, bool online);

    TSignedInUser m_user;
    QString m_dataFolder;
    bool m_shown = false;
    StartUpPanels m_startUpPanels = StartUpPanels::WithTheWindow;
    std::vector<int> m_pendingPanels; // registry indexes of start-up panels not made yet, in order
    struct PendingBuiltinPanel {
        int type;
        QString caption;
        TPanelFactory factory;
    };
    std::vector<PendingBuiltinPanel> m_pendingBuiltins; // built-in panel tabs not made yet, in order
    bool makePendingBuiltin(int type);
    struct PendingBuiltinPage {
        const TBuiltinPage *row;
        QWidget *holder; // the empty tab in the page's place
    };
    std::vector<PendingBuiltinPage> m_pendingPages; // built-in pages not made yet, in order
    QTimer *m_panelMaker = nullptr;
    bool m_closeRan = false;
    bool m_createCompleted = false;
    std::unique_ptr<TMainWindowSelection> m_selection;
    std::unique_ptr<DeviceTreeFile> m_treeFile;
    std::unique_ptr<ShellSettings> m_shellSettings;
    std::unique_ptr<SettingsFile> m_settingsFile;
    std::unique_ptr<TTreeMonitorHost> m_monitorHost;
    TTreeEditCommands *m_treeEdit = nullptr;
    TLogFile m_log;
    TReportList m_reports;  // the report list's rows; ListView2 shows them
    ExchangeFailureReporter m_previousFailureReporter;
    BackgroundPageProvider m_previousPageProvider;
    std::atomic<bool> m_alarmSound{true};

    // The last dispatched node and what it showed.
    QString g_LastSelectedIp;
    int g_LastSelectedPort = -1;
    int g_LastSelectedType = 0;
    TfmDev *g_CurrentPanel = nullptr;
};

// How the main window runs its presence monitor. Tests that drive the window without devices turn the
// monitor off, or give it short waits.
struct TMonitorStartOptions {
    bool startOnShow = true;
    MonitorTimings timings;
};
TMonitorStartOptions &MonitorStartOptions();

// The main window while it exists (the accessors of the selected node read it).
extern TForm1 *Form1;

} // namespace orvik
