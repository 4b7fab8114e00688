#pragma once

#include "shell/app/t_image_list.h"
#include "shell/app/t_main_interface.h"
#include "toolbox/settings/shared_timeouts.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtWidgets/QMainWindow>

#include <array>
#include <memory>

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
class TfmDev;
class TMainWindowSelection;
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
class TForm1 : public QMainWindow, public TMainInterface {
    Q_OBJECT

public:
    // dataFolder: where the tree file and the settings file are read and written.
    TForm1(const TSignedInUser &user, const QString &dataFolder, QWidget *parent = nullptr);
    ~TForm1() override;

    // Selected node (the device tree's current item).
    QString SelectedIp() const;
    int SelectedType() const;
    int SelectedSubtype() const;
    int SelectedTypeKey() const;
    int SelectedPort() const;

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
    QLabel *Image1 = nullptr;
    QWidget *Panel6 = nullptr;
    QWidget *Panel7 = nullptr;
    QTreeWidget *ListView3 = nullptr;     // Info Box
    QTreeWidget *ListView2 = nullptr;     // report list
    QSplitter *Splitter1 = nullptr;
    QSplitter *Splitter2 = nullptr;
    std::array<QLabel *, 3> StatusPanels{};
    QMenu *PopupMenu1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *SystemSetting1 = nullptr;
    QAction *N6 = nullptr;
    QTimer *Timer1 = nullptr;             // DS3 page poll, 2000 ms
    QTimer *Timer2 = nullptr;             // multiplexer monitor, 500 ms
    QLineEdit *edtOut2MuxTimeout = nullptr;
    QLineEdit *edtText2OutMuxTimeout = nullptr;
    QLineEdit *edtScramblerParseTimeout = nullptr;
    QLineEdit *edt4OutMuxTimeout = nullptr;
    TImageList ImageList1;
    TImageList ImageList2;

    // State.
    QMutex TreeLock;
    QThread *FSeverThread = nullptr;
    QThread *FScramblerLinkThread = nullptr;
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
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void buildMenus();
    void buildToolbar();
    void buildBuiltinPages();
    void FormCreate();
    void FormShow();
    void FormClose();
    void ReadRegistrySettings();
    void loadSettingsAndTree();
    void createBuiltinPanels();
    void createRegisteredPanels();
    void showLogo(const QString &path);
    void showFileProblem(const QString &message);
    void SettingsChangedByOperator();

    TSignedInUser m_user;
    QString m_dataFolder;
    bool m_shown = false;
    bool m_closeRan = false;
    bool m_createCompleted = false;
    std::unique_ptr<TMainWindowSelection> m_selection;
    std::unique_ptr<DeviceTreeFile> m_treeFile;
    std::unique_ptr<ShellSettings> m_shellSettings;
    std::unique_ptr<SettingsFile> m_settingsFile;
};

// The main window while it exists (the accessors of the selected node read it).
extern TForm1 *Form1;

} // namespace orvik
