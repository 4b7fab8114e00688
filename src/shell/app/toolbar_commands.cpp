#include "shell/app/toolbar_commands.h"
#include "pages/en_mul_frame.h"

#include "editors/core/backup_transfer.h"
#include "pages/ds3_page.h"
#include "pages/encoder_4in1_pages.h"
#include "pages/encoder_page.h"
#include "pages/mux2_out_page.h"
#include "pages/qpsk_to_qam_page.h"
#include "pages/scrambler_page.h"
#include "pages/teletext_mux_page.h"
#include "panels/d3/d3_qam_modulator_frame.h"
#include "panels/d4/d4_qpsk_modulator_frame.h"
#include "shell/app/panel_table.h"
#include "shell/app/command_binding.h"
#include "shell/app/shell_messages.h"
#include "shell/app/t_form1.h"
#include "panels/base/tfm_dev.h"
#include "shell/core/device_tree.h"
#include "shell/core/device_tree_file.h"
#include "shell/core/report_log.h"
#include "shell/core/settings_file.h"
#include "shell/core/user_accounts.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSortFilterProxyModel>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtGui/QFileSystemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <array>
#include <vector>

namespace orvik {

namespace {

constexpr std::uint8_t kRemoteLoad = 0x0A;
constexpr std::uint8_t kRemoteSave = 0x09;
constexpr std::uint8_t kFactorySetting = 0x0B;
constexpr std::uint8_t kRestart = 0x15;
// Room for any datagram a unit sends in answer to a command whose reply is not used.
constexpr std::size_t kAnyReplyRoom = 65536;

// Device kinds whose pages live in the main window itself.
constexpr int kTypeEncoder = 1;
constexpr int kTypeMux2Out = 2;
constexpr int kTypeSuperEncoder = 13;
constexpr int kTypeQam = 3;
constexpr int kTypeQpsk = 4;
constexpr int kTypeDs3 = 5;
constexpr int kTypeQpskToQam = 6;
constexpr int kTypeScrambler = 8;
constexpr int kTypeEncoder4In1 = 9;
constexpr int kTypeMux4Out = 11;
constexpr int kTypeTeletextMux = 12;
constexpr int kTypeTransMux = 16;
constexpr int kTypeFreqPoint = TDevNodeRecord::kFreqPointType;

// Kinds that keep no configuration in the device's memory, and frequency points.
constexpr std::array kNoRemoteSave{1, 7, 9, 10, 15, 100};
// Kinds whose Factory Setting is the shell's request alone (their page's own step, where they have
// one, is a refresh of the page); for the others a registered panel's FactorySetting follows.
constexpr std::array kFactoryRequestOnly{2, 3, 4, 9, 11, 12, 13, 16, 17};

template <std::size_t N>
bool contains(const std::array<int, N> &types, int type)
{
    return std::find(types.begin(), types.end(), type) != types.end();
}

// The hourglass for as long as it lives.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// The file dialogs' lists without the console's own files: they are no unit's configuration.
class TNoConsoleFiles : public QSortFilterProxyModel
{
public:
    TNoConsoleFiles(const TToolbarCommands &commands, QObject *parent)
        : QSortFilterProxyModel(parent), m_commands(commands)
    {
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex &parent) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (!files)
            return true;
        const QFileInfo info = files->fileInfo(files->index(row, 0, parent));
        return info.isDir() || !m_commands.IsConsoleFile(info.absoluteFilePath());
    }

private:
    const TToolbarCommands &m_commands;
};

// Local Save adds the extension the open dialog lists to a name typed without one.
QString WithBinExtension(const QString &file)
{
    if (file.isEmpty() || !QFileInfo(file).suffix().isEmpty())
        return file;
    return file + QStringLiteral(".bin");
}

} // namespace

TToolbarCommands::TToolbarCommands(TForm1 &window)
    : QObject(&window),
      m_window(window),
      m_chooseFile(ShowFileDialog),
      m_pause([](int ms) { PauseThread(ms); })
{
    setObjectName(QStringLiteral("ToolbarCommands"));
    for (const char *name : {"SpeedButton3", "N2"})
        bind(name, &TToolbarCommands::SpeedButton3Click);
    for (const char *name : {"SpeedButton4", "N3", "N4"})
        bind(name, &TToolbarCommands::SpeedButton4Click);
    for (const char *name : {"SpeedButton8", "N19"})
        bind(name, &TToolbarCommands::SpeedButton8Click);
    bind("SpeedButton7", &TToolbarCommands::SpeedButton7Click);
    bind("btnSaveDevCfg", &TToolbarCommands::btnSaveDevCfgClick);
    bind("btnLoadDevCfg", &TToolbarCommands::btnLoadDevCfgClick);
    bind("btnUndo", &TToolbarCommands::btnUndoClick);
    bind("btnRedo", &TToolbarCommands::btnRedoClick);
}

void TToolbarCommands::bind(const char *name, void (TToolbarCommands::*handler)())
{
    // Commands act on the built-in pages too: a page still waiting for its turn is made first.
    BindCommand(m_window, name, this, [this, handler] {
        m_window.MakeBuiltinPages();
        (this->*handler)();
    });
}

bool TToolbarCommands::nodeSelected() const
{
    return m_window.SelectedTypeKey() != -1;
}

bool TToolbarCommands::sendOnly(std::uint8_t command)
{
    const std::array<std::uint8_t, 2> request{0x47, command};
    return SendDatagram(m_window.SelectedIp(), m_window.SelectedPort(), request);
}

bool TToolbarCommands::sendAndReceive(std::uint8_t command, ExchangeFailureKind *failed)
{
    const std::array<std::uint8_t, 2> request{0x47, command};
    // Nothing of the reply is used: any reply from the unit that begins with the echo ('G' and the
    // command) answers, whatever follows it. One from another address, or another reply, does not.
    std::vector<std::uint8_t> reply(kAnyReplyRoom);
    const TLinkReply got =
        ExchangeOnce(m_window.SelectedIp(), m_window.SelectedPort(), request, reply, kReplyTimeoutMs, HeaderEcho(request));
    if (failed)
        *failed = LinkFailureKind(got.outcome);
    return got.answered();
}

void TToolbarCommands::reportFailure(const QString &action, ExchangeFailureKind kind, const QString &what)
{
    // Named like every failed exchange: the unit, its address, the page shown and the command.
    QString page;
    if (const QTabWidget *pages = m_window.PageControl1; pages && pages->currentIndex() >= 0)
        page = pages->tabText(pages->currentIndex()).remove(QLatin1Char('&')).trimmed();
    ReportExchangeFailure({m_window.SelectedIp(), m_window.SelectedPort(), page, action, kind, what});
}

void TToolbarCommands::reportLoaded(const QString &ip, int port, const QString &file, const QString &note)
{
    const TDevNodeRecord *node = m_window.NodeAt(ip, port);
    QString page;
    if (const QTabWidget *pages = m_window.PageControl1; pages && pages->currentIndex() >= 0)
        page = pages->tabText(pages->currentIndex()).remove(QLatin1Char('&')).trimmed();
    TExchangeFailure told{ip, port, page, QStringLiteral("Local Load"), ExchangeFailureKind::NotApplied};
    told.detail = QStringLiteral("%1 loaded whole").arg(QDir::toNativeSeparators(file));
    if (!note.isEmpty())
        told.detail += QStringLiteral("; ") + note;
    m_window.AppendUnitReport(kImageOnline, ip, port, node ? node->type : 0,
                              ExchangeFailureMessage(told, node ? node->nameText() : QString()));
}

QString TToolbarCommands::unitTitle(const QString &action) const
{
    // The question keeps its words; its title says which unit the command goes to, as its rows do.
    const TDevNodeRecord *node = NodeRecord(m_window.TreeView1->currentItem());
    if (!node || node->isFreqPoint())
        return action;
    const QString name = node->nameText().trimmed();
    return QStringLiteral("%1 - %2%3:%4")
        .arg(action, name.isEmpty() ? QString() : name + QLatin1Char(' '), m_window.SelectedIp())
        .arg(m_window.SelectedPort());
}

void TToolbarCommands::pause(int ms)
{
    if (m_pause)
        m_pause(ms);
}

TfmDev *TToolbarCommands::bindToSelection(TfmDev *panel)
{
    // The panel acts on the selected node, whatever the monitor or the last dispatch bound it to.
    if (panel)
        panel->SetDevice(m_window.SelectedIp(), m_window.SelectedPort());
    return panel;
}

TfmDev *TToolbarCommands::boundPanel(int type)
{
    return bindToSelection(FindPanel(type));
}

void TToolbarCommands::SpeedButton3Click()
{
    if (!nodeSelected()) {
        ShowMessageBox(&m_window, QStringLiteral("Please Choose Equipment"), QString(), QMessageBox::Ok,
                       QMessageBox::Information);
        return;
    }
    const int type = m_window.SelectedType();
    if (type == kTypeDs3 && m_window.Timer1)
        m_window.Timer1->stop();
    if (!sendAndReceive(kRemoteLoad))
        return;
    if (type == kTypeMux2Out && m_window.tabMux2Out) {
        m_window.tabMux2Out->ClearOutputChannelNodes();
        m_window.tabMux2Out->ReadMuxProgramLists();
    }
    if (type == kTypeTeletextMux && m_window.tabTeletextMux) {
        m_window.tabTeletextMux->ClearOutputChannelNodes();
        m_window.tabTeletextMux->ReadTeletextMuxPrograms();
    }
    if (type == kTypeScrambler && m_window.tabStandAloneScramble)
        m_window.tabStandAloneScramble->BitBtn24Click();
    if (type == kTypeQpskToQam && m_window.tabQpskToQam) {
        m_window.tabQpskToQam->RefreshQpskToQamTab();
        m_window.tabQpskToQam->BitBtn36Click();
    }
    // The DS3 page waits a moment before it refreshes.
    if (type == kTypeDs3) {
        pause(kDs3RefreshPauseMs);
        if (m_window.tabDs3)
            m_window.tabDs3->BitBtn25Click();
    }
}

void TToolbarCommands::SpeedButton4Click()
{
    if (!nodeSelected())
        return;
    if (contains(kNoRemoteSave, m_window.SelectedType()))
        return;
    QToolButton *button = m_window.SpeedButton4;
    if (button)
        button->setEnabled(false);
    {
        WaitCursor hourglass;
        if (sendOnly(kRemoteSave))
            pause(kRemoteSavePauseMs);
        else
            reportFailure(QStringLiteral("Remote Save"), ExchangeFailureKind::NotSent);
    }
    if (button)
        button->setEnabled(true);
}

void TToolbarCommands::SpeedButton8Click()
{
    if (!nodeSelected())
        return;
    if (!ConfirmAreYouSure(&m_window, unitTitle(QStringLiteral("Factory Setting"))))
        return;
    const int type = m_window.SelectedType();
    // The single-channel encoder takes its factory values from its page, not from a request.
    if (type == kTypeEncoder) {
        if (m_window.tabEncoder) {
            m_window.tabEncoder->SetEncoderDefaults();
            m_window.BitBtn2Click();
        }
        return;
    }
    if (type == kTypeFreqPoint)
        return;
    // The QPSK frame sends its reset and waits for the device itself, without holding the window.
    if (type == kTypeQpsk) {
        if (m_window.fmQpsk) {
            m_window.fmQpsk->SetDeviceIp(m_window.SelectedIp());
            m_window.fmQpsk->FactoryReset();
        }
        return;
    }
    // The shell sends the request once, whatever the kind; a registered panel is told only after
    // the device has had its time to reset.
    if (!sendOnly(kFactorySetting)) {
        reportFailure(QStringLiteral("Factory Setting"), ExchangeFailureKind::NotSent);
        return;
    }
    pause(kFactorySettingPauseMs);
    if (type == kTypeMux2Out && m_window.tabMux2Out) {
        m_window.tabMux2Out->ResetMuxProgramSelection();
        return;
    }
    if (type == kTypeQam && m_window.fmQam) {
        m_window.fmQam->SetDeviceIp(m_window.SelectedIp());
        m_window.fmQam->BitBtn34Click();
        return;
    }
    if (type == kTypeEncoder4In1) {
        m_window.BitBtn1Click(); // the 4-in-1 pages show what the device reset to
        return;
    }
    if (contains(kFactoryRequestOnly, type))
        return;
    if (TfmDev *panel = boundPanel(type))
        panel->FactorySetting();
}

void TToolbarCommands::SpeedButton7Click()
{
    if (!nodeSelected())
        return;
    if (!ConfirmAreYouSure(&m_window, unitTitle(QStringLiteral("Restart"))))
        return;
    ExchangeFailureKind failed = ExchangeFailureKind::NoReply;
    if (!sendAndReceive(kRestart, &failed))
        reportFailure(QStringLiteral("Restart"), failed);
}

void TToolbarCommands::btnSaveDevCfgClick()
{
    transferDevCfg(true);
}

void TToolbarCommands::btnLoadDevCfgClick()
{
    transferDevCfg(false);
}

void TToolbarCommands::transferDevCfg(bool save)
{
    const int type = m_window.SelectedTypeKey();
    if (type == -1)
        return;
    auto chooseFile = [&] { return save ? chooseSaveFile() : chooseOpenFile(); };
    auto panelTransfer = [&](TfmDev *panel, const QString &file) {
        return save ? bindToSelection(panel)->SaveDevCfg(file) : bindToSelection(panel)->LoadDevCfg(file);
    };
    const QString action = save ? QStringLiteral("Local Save") : QStringLiteral("Local Load");
    // The jobs of the transfer tell their ending (a Cancel, a refusal) once, named after the
    // operator's request; a job that sends says what the unit may hold, a read of a save that the
    // file was not changed. A failure is told here, with its reason when the transfer gave one.
    const TJobRequestNaming naming(action, save ? QStringLiteral("the file was not changed") : QString());
    auto reportUnless = [&](bool done, bool toldByTheJob = false, const QString &reason = QString()) {
        if (!done && !toldByTheJob)
            reportFailure(action, ExchangeFailureKind::NoReply,
                          reason.isEmpty() ? QStringLiteral("failed") : QStringLiteral("failed: ") + reason);
    };
    // A Local Load that took the file whole says so once, unless its end was told already.
    const QString ip = m_window.SelectedIp();
    const int port = m_window.SelectedPort();
    // One row for the transfer, with the icon of what happened: none when the panel or a job told
    // its end already.
    auto panelReport = [&](TfmDev *panel, const QString &file) {
        const bool done = panelTransfer(panel, file);
        const bool cancelled = panel->TakeTransferCancelled();
        const bool endTold = !save && panel->TakeLoadEndTold();
        const QString note = save ? QString() : panel->TakeLoadEndNote();
        reportUnless(done, cancelled || endTold, panel->TakeTransferFailure());
        if (done && !save && !endTold)
            reportLoaded(ip, port, file, note);
    };
    if (TfmDev *panel = FindPanel(type)) {
        const QString file = chooseFile();
        if (!file.isEmpty())
            panelReport(panel, file);
        return;
    }
    if (type == kTypeQam) {
        TfmQam *qam = m_window.fmQam;
        const QString file = qam ? chooseFile() : QString();
        if (file.isEmpty())
            return;
        qam->SetDeviceIp(m_window.SelectedIp());
        if (save)
            qam->SaveConfigFile(file);
        else
            qam->LoadConfigFile(file);
        return;
    }
    // The stand-alone scrambler's file records the device's answers; a load replays them and the
    // page reads the device again.
    if (type == kTypeScrambler && m_window.tabStandAloneScramble) {
        pages::TScramblerPage *page = m_window.tabStandAloneScramble;
        const QString file = chooseFile();
        if (file.isEmpty())
            return;
        if (save)
            page->SaveScramblerConfigFile(file, m_window.SelectedIp());
        else if (page->LoadScramblerConfigFile(file, m_window.SelectedIp()))
            page->BitBtn24Click();
        return;
    }
    // The encoder pages keep the raw block in their own files.
    if (type == kTypeEncoder && m_window.tabEncoder) {
        const QString file = chooseFile();
        if (!file.isEmpty())
            save ? m_window.tabEncoder->SaveEncoderFile(file) : m_window.tabEncoder->LoadEncoderFile(file);
        return;
    }
    if (type == kTypeMux2Out && m_window.tabMux2Out) {
        const QString file = chooseFile();
        if (!file.isEmpty())
            save ? m_window.tabMux2Out->SaveMuxConfigFile(file) : m_window.tabMux2Out->LoadMuxConfigFile(file);
        return;
    }
    // The super encoder writes its own configuration file (or the device's transfer for its
    // hardware variant 256).
    if (type == kTypeSuperEncoder && m_window.fmEnMul) {
        const QString file = chooseFile();
        if (file.isEmpty())
            return;
        m_window.fmEnMul->SetDeviceIp(m_window.SelectedIp());
        save ? m_window.fmEnMul->SaveConfigFile(file) : m_window.fmEnMul->LoadConfigFile(file);
        return;
    }
    if (type == kTypeEncoder4In1 && m_window.Encoder4In1Pages) {
        const QString file = chooseFile();
        if (!file.isEmpty())
            save ? m_window.Encoder4In1Pages->SaveEncoder4In1File(file)
                 : m_window.Encoder4In1Pages->LoadEncoder4In1File(file);
        return;
    }
    // Of the other kinds with pages in the main window, only these keep their file with the device's
    // own backup transfer; the others' page files are not built in this console.
    if (type != kTypeMux4Out && type != kTypeTeletextMux && type != kTypeTransMux)
        return;
    const QString file = chooseFile();
    if (file.isEmpty())
        return;
    if (type == kTypeTransMux) {
        if (m_window.FTransMuxPanel)
            panelReport(m_window.FTransMuxPanel, file);
        return;
    }
    // The backup transfer waits on the unit block by block: a job with the progress form, which a
    // Cancel stops before its next datagram. Its result belongs to the node selected when it began.
    // The job's worker writes the reason; it is read only once the job has ended.
    auto reason = std::make_shared<QString>();
    auto transfer = [file, ip, port, save, reason](TDeviceJobState &) {
        return TransferConfigFile(save, file, ip, port, reason.get());
    };
    const TDeviceJobResult<bool> done =
        save ? RunDeviceJob<bool>(&m_window, ConfigTransferCaption(save), std::move(transfer))
             : RunDeviceJob<bool>(&m_window, ConfigTransferCaption(save),
                                  TJobWrites{ip, port, QString(), QStringLiteral("part of the file")}, std::move(transfer));
    reportUnless(done && *done, done.ending != TDeviceJobEnding::Done, done ? *reason : QString());
    if (done && *done && !save)
        reportLoaded(ip, port, file);
}

void TToolbarCommands::btnUndoClick()
{
    const int type = m_window.SelectedTypeKey();
    if (type == -1)
        return;
    if (TfmDev *panel = boundPanel(type))
        panel->Undo();
}

void TToolbarCommands::btnRedoClick()
{
    const int type = m_window.SelectedTypeKey();
    if (type == -1)
        return;
    if (TfmDev *panel = boundPanel(type))
        panel->Redo();
}

QFileDialog *TToolbarCommands::SaveDialog1()
{
    if (!m_saveDialog) {
        m_saveDialog = new QFileDialog(&m_window, QStringLiteral("SaveFile"));
        m_saveDialog->setObjectName(QStringLiteral("SaveDialog1"));
        m_saveDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_saveDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_saveDialog->setFileMode(QFileDialog::AnyFile);
        m_saveDialog->setNameFilter(QStringLiteral("bin (*.bin)"));
        m_saveDialog->setDefaultSuffix(QStringLiteral("bin"));
        m_saveDialog->setProxyModel(new TNoConsoleFiles(*this, m_saveDialog));
    }
    return m_saveDialog;
}

QFileDialog *TToolbarCommands::OpenDialog1()
{
    if (!m_openDialog) {
        // A name typed without ".bin" is taken with it where that file exists, as Local Save adds it.
        m_openDialog = new TSuffixOpenDialog(&m_window, QStringLiteral("OpenFile"), QStringLiteral("bin"));
        m_openDialog->setObjectName(QStringLiteral("OpenDialog1"));
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setNameFilter(QStringLiteral("*.bin (*.bin)"));
        m_openDialog->setProxyModel(new TNoConsoleFiles(*this, m_openDialog));
    }
    return m_openDialog;
}

void TToolbarCommands::SaveDialog1Show()
{
    SaveDialog1()->setLabelText(QFileDialog::Accept, QStringLiteral("Save"));
    SaveDialog1()->setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
}

void TToolbarCommands::OpenDialog1Show()
{
    OpenDialog1()->setLabelText(QFileDialog::Accept, QStringLiteral("Open"));
    OpenDialog1()->setLabelText(QFileDialog::Reject, QStringLiteral("Cancel"));
}

QString TToolbarCommands::ShowFileDialog(QFileDialog &dialog)
{
    const int answer = dialog.exec();
    // A list the dialog left open would take the next clicks, a Cancel among them.
    CloseLeftPopups(dialog);
    if (answer != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

bool TToolbarCommands::IsConsoleFile(const QString &path) const
{
    const QFileInfo file(path);
    const QString folder = m_window.DataFolder().isEmpty() ? QDir::currentPath() : m_window.DataFolder();
    if (QFileInfo(file.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        return false;
    const QStringList ownFiles{QString::fromLatin1(kSettingsFileName), QString::fromLatin1(kUserFileName),
                               QString::fromLatin1(kTreeFileName), QString::fromLatin1(kOldTreeFileName),
                               QFileInfo(TLogFile::PathIn(folder)).fileName()};
    return ownFiles.contains(file.fileName(), Qt::CaseInsensitive);
}

QString TToolbarCommands::chooseSaveFile()
{
    QFileDialog *dialog = SaveDialog1();
    dialog->setDirectory(QDir::currentPath());
    SaveDialog1Show();
    const QString file = WithBinExtension(m_chooseFile ? m_chooseFile(*dialog) : QString());
    return refuseConsoleFile(file, true);
}

QString TToolbarCommands::chooseOpenFile()
{
    QFileDialog *dialog = OpenDialog1();
    dialog->setDirectory(QDir::currentPath());
    OpenDialog1Show();
    return refuseConsoleFile(m_chooseFile ? m_chooseFile(*dialog) : QString(), false);
}

QString TToolbarCommands::refuseConsoleFile(const QString &file, bool save)
{
    if (file.isEmpty() || !IsConsoleFile(file))
        return file;
    // A unit's image over the console's settings would lose them; the console's file sent to a
    // unit as its configuration would be taken as one.
    ShowMessageBox(&m_window,
                   QStringLiteral("%1 is a file of the console itself; it is %2.")
                       .arg(QDir::toNativeSeparators(file),
                            save ? QStringLiteral("not replaced by a unit's configuration")
                                 : QStringLiteral("never sent to a unit")),
                   save ? QStringLiteral("Local Save") : QStringLiteral("Local Load"), QMessageBox::Ok,
                   QMessageBox::Warning);
    return QString();
}

} // namespace orvik
