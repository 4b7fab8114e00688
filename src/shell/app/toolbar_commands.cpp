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
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <algorithm>
#include <array>

namespace orvik {

namespace {

constexpr std::uint8_t kRemoteLoad = 0x0A;
constexpr std::uint8_t kRemoteSave = 0x09;
constexpr std::uint8_t kFactorySetting = 0x0B;
constexpr std::uint8_t kRestart = 0x15;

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

QString showDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

TToolbarCommands::TToolbarCommands(TForm1 &window)
    : QObject(&window),
      m_window(window),
      m_chooseFile(showDialog),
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

bool TToolbarCommands::sendAndReceive(std::uint8_t command)
{
    const std::array<std::uint8_t, 2> request{0x47, command};
    std::array<std::uint8_t, 2> reply{};
    // A reply longer than the 2 bytes asked for, or from another address, counts as none.
    return SendRequestEx(m_window.SelectedIp(), m_window.SelectedPort(), request, reply, kReplyTimeoutMs) >= 0;
}

void TToolbarCommands::reportFailure(const QString &action, ExchangeFailureKind kind, const QString &what)
{
    // Named like every failed exchange: the unit, its address, the page shown and the command.
    QString page;
    if (const QTabWidget *pages = m_window.PageControl1; pages && pages->currentIndex() >= 0)
        page = pages->tabText(pages->currentIndex()).remove(QLatin1Char('&')).trimmed();
    ReportExchangeFailure({m_window.SelectedIp(), m_window.SelectedPort(), page, action, kind, what});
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
    if (!ConfirmAreYouSure(&m_window, QStringLiteral("Factory Setting")))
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
    if (!ConfirmAreYouSure(&m_window, QStringLiteral("Restart")))
        return;
    if (!sendAndReceive(kRestart))
        reportFailure(QStringLiteral("Restart"), ExchangeFailureKind::NoReply);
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
    auto reportUnless = [&](bool done, bool cancelled = false) {
        if (done)
            return;
        // A cancelled save leaves the file as it was; a cancelled load may have sent part of it.
        if (cancelled)
            reportFailure(action, ExchangeFailureKind::NotSent,
                          save ? QStringLiteral("cancelled; the file was not changed")
                               : QStringLiteral("cancelled; the unit may hold part of the file"));
        else
            reportFailure(action, ExchangeFailureKind::NoReply, QStringLiteral("failed"));
    };
    auto panelReport = [&](TfmDev *panel, const QString &file) {
        const bool done = panelTransfer(panel, file);
        reportUnless(done, panel->TakeTransferCancelled());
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
    const QString ip = m_window.SelectedIp();
    const int port = m_window.SelectedPort();
    const std::optional<bool> done =
        RunDeviceJob<bool>(&m_window, ConfigTransferCaption(save),
                           [file, ip, port, save](TDeviceJobState &) { return TransferConfigFile(save, file, ip, port); });
    reportUnless(done && *done, !done);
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
    }
    return m_saveDialog;
}

QFileDialog *TToolbarCommands::OpenDialog1()
{
    if (!m_openDialog) {
        m_openDialog = new QFileDialog(&m_window, QStringLiteral("OpenFile"));
        m_openDialog->setObjectName(QStringLiteral("OpenDialog1"));
        m_openDialog->setOption(QFileDialog::DontUseNativeDialog);
        m_openDialog->setAcceptMode(QFileDialog::AcceptOpen);
        m_openDialog->setFileMode(QFileDialog::ExistingFile);
        m_openDialog->setNameFilter(QStringLiteral("*.bin (*.bin)"));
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

QString TToolbarCommands::chooseSaveFile()
{
    QFileDialog *dialog = SaveDialog1();
    dialog->setDirectory(QDir::currentPath());
    SaveDialog1Show();
    return m_chooseFile ? m_chooseFile(*dialog) : QString();
}

QString TToolbarCommands::chooseOpenFile()
{
    QFileDialog *dialog = OpenDialog1();
    dialog->setDirectory(QDir::currentPath());
    OpenDialog1Show();
    return m_chooseFile ? m_chooseFile(*dialog) : QString();
}

} // namespace orvik
