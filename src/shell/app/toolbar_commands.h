#pragma once

#include "toolbox/transport/exchange_report.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <cstdint>
#include <functional>

class QFileDialog;

namespace orvik {

class TForm1;
class TfmDev;

// The main window's device commands on the selected node, whatever its kind: Remote Load ('G' 0x0A),
// Remote Save (0x09), Factory Setting (0x0B), Restart (0x15), Local Save and Local Load of the
// device's configuration file, and Undo/Redo of a panel's last change. Each command goes to the
// address and port of the selected node and acts on the node's stored type: the oldest kinds get
// their page's follow-up, registered panels the matching panel operation. Everything runs on the
// GUI thread, which blocks for the exchanges and the pauses.
class TToolbarCommands : public QObject {
    Q_OBJECT

public:
    // Asks a file dialog for a file name; empty when the operator cancelled.
    using FileChooser = std::function<QString(QFileDialog &dialog)>;
    // Blocks the calling thread for the given milliseconds.
    using Pause = std::function<void(int ms)>;

    // Binds the commands to the window's toolbar buttons and menu items.
    explicit TToolbarCommands(TForm1 &window);

    // By default the dialog is shown modally (ShowFileDialog); a chooser may answer without showing it.
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }
    // Shows the dialog modally and closes what it left open (the name completer's list); the file
    // chosen, empty when the operator cancelled.
    static QString ShowFileDialog(QFileDialog &dialog);
    // True for a file the console keeps in its data folder (settings, users, device tree, log):
    // never a unit's configuration file.
    bool IsConsoleFile(const QString &path) const;
    // By default a real wait.
    void SetPause(Pause pause) { m_pause = std::move(pause); }

    // Commands, named after the window's handlers.
    void SpeedButton3Click();   // Remote Load (menu Open)
    void SpeedButton4Click();   // Remote Save (menus Save, Save As)
    void SpeedButton8Click();   // Factory Setting
    void SpeedButton7Click();   // Restart
    void btnSaveDevCfgClick();  // Local Save
    void btnLoadDevCfgClick();  // Local Load
    void btnUndoClick();
    void btnRedoClick();

    // Button texts of the two file dialogs.
    void OpenDialog1Show();
    void SaveDialog1Show();

    // The file dialogs, made on first use.
    QFileDialog *SaveDialog1();
    QFileDialog *OpenDialog1();

    // Pauses after the requests that get no reply.
    static constexpr int kRemoteSavePauseMs = 1000;
    static constexpr int kFactorySettingPauseMs = 5000;
    static constexpr int kDs3RefreshPauseMs = 500;
    // Time-out of the requests that wait for their 2-byte reply.
    static constexpr int kReplyTimeoutMs = 500;

private:
    void bind(const char *name, void (TToolbarCommands::*handler)());
    bool nodeSelected() const;
    // The title of a command's question: the command and the unit it goes to.
    QString unitTitle(const QString &action) const;
    // Sends 'G' command to the selected node and closes at once; false when it could not go out.
    bool sendOnly(std::uint8_t command);
    // Sends 47 <command> and waits for the unit's answer; `failed` (optional) gets what befell it.
    bool sendAndReceive(std::uint8_t command, ExchangeFailureKind *failed = nullptr);
    void reportFailure(const QString &action, ExchangeFailureKind kind, const QString &what = QString());
    // The one row telling that a Local Load to ip:port ended with the file taken whole.
    void reportLoaded(const QString &ip, int port, const QString &file, const QString &note = QString());
    void pause(int ms);
    // The registered panel of the type, bound to the selected node; none when there is none.
    TfmDev *boundPanel(int type);
    TfmDev *bindToSelection(TfmDev *panel);
    // Local Save (save) or Local Load of the selected device's configuration file.
    void transferDevCfg(bool save);
    QString chooseSaveFile();
    QString chooseOpenFile();
    // The file, or nothing (told by a message box) when it is the console's own.
    QString refuseConsoleFile(const QString &file, bool save);

    TForm1 &m_window;
    QFileDialog *m_saveDialog = nullptr;
    QFileDialog *m_openDialog = nullptr;
    FileChooser m_chooseFile;
    Pause m_pause;
};

} // namespace orvik
