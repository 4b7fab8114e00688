#include "panels/base/tfm_dev.h"

#include "toolbox/widgets/background_failures.h"

#include "editors/core/backup_transfer.h"
#include "panels/base/dev_mange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/image_list.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/wheel_guard.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEvent>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <algorithm>
#include <array>
#include <vector>
#include <memory>

namespace orvik {

namespace {

constexpr int kReplyBufferSize = 1024;
// Room for any datagram a unit sends in answer to a command whose reply is not used.
constexpr std::size_t kAnyReplyRoom = 65536;
constexpr int kCommandTimeoutMs = 3000;
constexpr std::uint8_t kSaveToFlashCommand = 0x09;
constexpr std::uint8_t kRestartCommand = 0x15;
constexpr int kMaxIpLength = 15;
// The status query waits this long; a faster failure is paced to the same rhythm.
constexpr int kLoadPollIntervalMs = 200;

// The read-state line sits in the panel's bottom-left corner, above whatever the panel lays out.
class ReadStatePlacer : public QObject
{
public:
    ReadStatePlacer(QWidget *panel, QLabel *label)
        : QObject(panel)
        , m_label(label)
    {
        panel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place(static_cast<QWidget *>(watched));
        return false;
    }

private:
    void place(const QWidget *panel)
    {
        if (m_label->parentWidget() != panel)
            return; // the sheet holding the panel lays the line out below it
        m_label->adjustSize();
        m_label->move(4, std::max(0, panel->height() - m_label->height() - 2));
        m_label->raise();
    }

    QLabel *m_label;
};

} // namespace

TfmDev::TfmDev(QWidget *owner)
    : QFrame(owner)
{
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(kTimerIntervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    FOnline = false;
    FActive = false;
    FMainInterface = nullptr;
    // The wheel over a control without the focus scrolls the page instead of changing what a Set sends.
    WheelScrollsPage(this);
    m_readState = new QLabel(QStringLiteral("Not read from this device since it was selected."), this);
    m_readState->setObjectName(QStringLiteral("lblReadState"));
    m_readState->setStyleSheet(QStringLiteral("QLabel { color: #8a4b00; background: #fff4d6; padding: 1px 4px; }"));
    m_readState->hide();
    // Wherever it is laid out, the line keeps its room while hidden: showing it moves no control.
    QSizePolicy keepRoom = m_readState->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    m_readState->setSizePolicy(keepRoom);
    new ReadStatePlacer(this, m_readState);
}

TfmDev::~TfmDev() = default;

void TfmDev::Park(TfmDev *panel)
{
    if (!panel)
        return;
    panel->m_parking = true;
    panel->SetDevice(QStringLiteral("127.0.0.1"), 0);
    panel->m_parking = false;
    panel->m_bound = false; // also when an override did not pass the call on
}

void TfmDev::SetDevice(const QString &ip, int port)
{
    // Bound (or parked) before anything below runs: AddressChanged may read the device.
    const bool wasBound = !FDevIp.isEmpty();
    m_bound = !m_parking;
    bool changed = false;
    const QString text = ip.left(kMaxIpLength);
    if (text != FDevIp) {
        FDevIp = text;
        changed = true;
    }
    if (port != FDevPort) {
        FDevPort = port;
        changed = true;
    }
    if (!changed) {
        showReadState();
        return;
    }
    FlushBackgroundFailures();
    ++m_bindings;
    // Before the first binding nothing was read: the controls keep their start state.
    if (wasBound)
        ForgetDevice();
    m_readSinceBinding = false;
    m_unreadParts.clear();
    showReadState();
    AddressChanged(true);
}

void TfmDev::ForgetDevice()
{
    ForgetKeptState(this);
    m_readSinceBinding = false;
    m_unreadParts.clear();
    showReadState();
}

void TfmDev::NoteDeviceRead()
{
    m_readSinceBinding = true;
    showReadState();
}

void TfmDev::NotePartRead(const QString &part, bool read)
{
    if (read) {
        m_unreadParts.removeAll(part);
        NoteDeviceRead();
        return;
    }
    if (!m_unreadParts.contains(part))
        m_unreadParts << part;
    showReadState();
}

void TfmDev::showReadState()
{
    // Said only by a panel that keeps something from its reads, once it is bound: nothing read
    // since the unit was selected, or the parts whose read failed when others came.
    const bool keeps = findChild<TKeptState *>() != nullptr;
    const bool partsUnread = m_readSinceBinding && !m_unreadParts.isEmpty();
    m_readState->setText(partsUnread ? QStringLiteral("Not read from this device: %1.").arg(m_unreadParts.join(QStringLiteral(", ")))
                                     : QStringLiteral("Not read from this device since it was selected."));
    m_readState->setVisible(keeps && (!m_readSinceBinding || partsUnread) && m_bound);
    if (m_readState->isVisible() && m_readState->parentWidget() == this) {
        m_readState->adjustSize();
        m_readState->move(4, std::max(0, height() - m_readState->height() - 2));
        m_readState->raise();
    }
}

QList<QAbstractButton *> TfmDev::DeviceButtons(DeviceButtonRole role) const
{
    QList<QAbstractButton *> buttons;
    for (QAbstractButton *button : findChildren<QAbstractButton *>())
        if (DeviceButtonRoleOf(button) == role)
            buttons << button;
    return buttons;
}

void TfmDev::SetOnline(bool online)
{
    if (online == FOnline)
        return;
    FOnline = online;
    UpdateTimer();
}

void TfmDev::SetActive(bool active)
{
    if (active == FActive)
        return;
    // A panel that is left shows its unit no more: a read or poll still on its way applies nothing
    // and tells nothing, and what its reads left untold is told now, while it is still the cause.
    if (!active) {
        FlushBackgroundFailures();
        ++m_bindings;
    }
    FActive = active;
    UpdateTimer();
}

bool TfmDev::RunConfigTransfer(const QString &caption, std::function<bool(const QString &ip, int port)> transfer,
                               const QString &unitMayHold)
{
    const QString ip = FDevIp;
    const int port = FDevPort;
    auto work = [ip, port, transfer = std::move(transfer)](TDeviceJobState &) { return transfer(ip, port); };
    const TDeviceJobResult<bool> done =
        unitMayHold.isEmpty() ? RunDeviceJob<bool>(this, caption, std::move(work))
                              : RunDeviceJob<bool>(this, caption, TJobWrites{ip, port, QString(), unitMayHold}, std::move(work));
    // A job that did not end by itself (cancelled, refused, dropped) was told by the runner.
    if (done.ending != TDeviceJobEnding::Done)
        NoteTransferCancelled();
    return done && *done;
}

void TfmDev::ReportDeviceFailure(const QString &what) const
{
    ReportExchangeFailure({FDevIp, FDevPort, QString(), QString(), ExchangeFailureKind::NoReply, what});
}

bool TfmDev::LoadDevCfg(const QString &fileName)
{
    m_loadEndTold = false;
    m_loadEndNote.clear();
    // A failed upload leaves the device as it was: there is no restart to wait for. The upload, a
    // datagram a block, runs as a job; a Cancel sends no further block.
    if (!RunConfigTransfer(
            QStringLiteral("Sending the configuration file"),
            [fileName](const QString &ip, int port) { return RestoreConfigFile(fileName, ip, port); },
            QStringLiteral("part of the file")))
        return false;

    // The device restarts with its new configuration: the job asks it who it is until it answers as
    // this panel's type again, or for kLoadWaitSeconds at most. A Cancel ends the wait at once; the
    // file went whole either way. A device that does not come back is told.
    const QString ip = FDevIp;
    const int port = FDevPort;
    const int waitMs = FLoadWaitMs;
    // A Cancel of the wait is told for what it is: the file went whole, and the Local Load's one row
    // says so (the runner tells no cancel of its own).
    const TJobRequestNaming naming(QStringLiteral("Local Load"), QString(), true);
    const TDeviceJobResult<bool> back =
        RunDeviceJob<bool>(this, QStringLiteral("Wait for loading... \rAfter Please get config again."),
                           [probe = IdentityProbe(), ip, port, waitMs](TDeviceJobState &job) {
                               QElapsedTimer clock;
                               clock.start();
                               while (!job.Cancelled()) {
                                   job.Step(int(clock.elapsed() / 1000), std::max(1, waitMs / 1000));
                                   QElapsedTimer attempt;
                                   attempt.start();
                                   if (probe(ip, port))
                                       return true;
                                   if (clock.elapsed() >= waitMs)
                                       return false;
                                   const qint64 rest = kLoadPollIntervalMs - attempt.elapsed();
                                   if (rest > 0)
                                       PauseThread(int(rest));
                               }
                               return false;
                           });
    // A device that did not come back is told by the box, a wait that did not run (refused, or its
    // panel gone) by the job runner; a cancelled wait by the Local Load's row.
    m_loadEndTold = back.ending != TDeviceJobEnding::Cancelled && (!back || !*back);
    if (back.ending == TDeviceJobEnding::Cancelled)
        m_loadEndNote = QStringLiteral("the unit's restart was not waited for");
    if (back && !*back)
        ShowMessageBox(this,
                       QStringLiteral("The configuration file was sent to %1:%2, but the device did not answer "
                                      "within %3 s of its restart.")
                           .arg(ip)
                           .arg(port)
                           .arg(waitMs / 1000),
                       QStringLiteral("Local Load"), QMessageBox::Ok, QMessageBox::Warning);
    return true;
}

bool TfmDev::SaveDevCfg(const QString &fileName)
{
    // The download runs as a job; cancelled, the file stays as it was. A failure says why.
    m_transferFailure.clear();
    auto reason = std::make_shared<QString>();
    const bool done =
        RunConfigTransfer(QStringLiteral("Reading the configuration"), [fileName, reason](const QString &ip, int port) {
            return BackupConfigFile(fileName, ip, port, reason.get()) > 0;
        });
    if (!done && !m_transferCancelled)
        m_transferFailure = *reason; // the job ended: its worker is done with it
    return done;
}

void TfmDev::InitUI() {}
void TfmDev::Reserved1() {}
void TfmDev::Reserved2() {}
void TfmDev::Reserved3() {}

int TfmDev::SendTwoByteCommand(std::uint8_t command, std::uint8_t *reply, int replySize)
{
    // The answer may take seconds: a device job on copies of the address, its progress form with
    // Cancel up meanwhile. The reply is taken only once the job is Done for the unit it began with;
    // any other ending (told by the runner) is no answer and leaves `reply` as it was.
    struct Answer
    {
        int length = -1;
        std::vector<std::uint8_t> bytes;
    };
    const auto exchange = [ip = FDevIp, port = FDevPort, command, size = std::size_t(std::max(replySize, 2))](
                              TDeviceJobState &) {
        Answer answer;
        answer.bytes.assign(size, 0);
        answer.bytes[0] = 0x47;
        answer.bytes[1] = command;
        answer.length = SendRequest(ip, port, answer.bytes, 2, kCommandTimeoutMs);
        return answer;
    };
    const QString action = command == kSaveToFlashCommand ? QStringLiteral("Save")
                           : command == kRestartCommand   ? QStringLiteral("Restart")
                                                          : QStringLiteral("Version");
    const TDeviceJobResult<Answer> answer =
        command == kSaveToFlashCommand || command == kRestartCommand
            ? RunDeviceJob<Answer>(this, action,
                                   TJobWrites{FDevIp, FDevPort, action,
                                              command == kRestartCommand ? QStringLiteral("the restart")
                                                                         : QStringLiteral("the settings saved")},
                                   exchange)
            : RunDeviceJob<Answer>(this, action, exchange);
    if (!answer)
        return -1;
    std::copy_n(answer->bytes.begin(), std::min<std::size_t>(answer->bytes.size(), std::size_t(replySize)), reply);
    return answer->length;
}

void TfmDev::FactorySetting() {}

int TfmDev::Restart()
{
    // The reply is not used: any answer that begins with the echo counts, however long.
    std::vector<std::uint8_t> buffer(kAnyReplyRoom);
    return SendTwoByteCommand(kRestartCommand, buffer.data(), int(buffer.size()));
}

int TfmDev::SaveToFlash()
{
    // The reply is not used: any answer that begins with the echo counts, however long.
    std::vector<std::uint8_t> buffer(kAnyReplyRoom);
    return SendTwoByteCommand(kSaveToFlashCommand, buffer.data(), int(buffer.size()));
}

int TfmDev::GetVersion(int &hardware, int &software)
{
    hardware = 0;
    software = 0;
    std::array<std::uint8_t, kReplyBufferSize> buffer{};
    const int received = SendTwoByteCommand(0x97, buffer.data(), kReplyBufferSize);
    if (received <= 0)
        return received;
    // A reply too short to carry both version bytes is no answer: reading on would return the
    // request's own bytes as versions.
    if (received < 4)
        return -1;
    hardware = buffer[2];
    software = buffer[3];
    return hardware;
}

TfmDev::DeviceProbe TfmDev::IdentityProbe() const
{
    return [type = FDevType](const QString &ip, int port) { return QueryDeviceType(ip, port) == type; };
}

bool TfmDev::IsMyDevice(const QString &ip, int port)
{
    return IdentityProbe()(ip, port);
}

void TfmDev::PollStatus() {}
void TfmDev::SetImageList(TImageList *) {}

void TfmDev::HandImageList(TfmDev *panel, TImageList *images)
{
    if (!panel)
        return;
    panel->FImages = images;
    if (images)
        images->HandTo(panel);
    panel->SetImageList(images);
}

void TfmDev::SaveOnClose() {}
bool TfmDev::Reserved4() { return false; }
bool TfmDev::Reserved5() { return false; }
bool TfmDev::CanUndo() { return false; }
bool TfmDev::CanRedo() { return false; }
void TfmDev::Undo() {}
void TfmDev::Redo() {}
void TfmDev::WentOnline() {}
void TfmDev::WentOffline() {}
void TfmDev::AddressChanged(bool) {}

void TfmDev::UpdateTimer()
{
    // Enabled exactly while active; a running timer keeps its rhythm.
    if (!FActive)
        Timer1->stop();
    else if (!Timer1->isActive())
        Timer1->start();
}

void TfmDev::SetMainInterface(TMainInterface *mainInterface)
{
    FMainInterface = mainInterface;
}

bool TfmDev::IsListedOnline(int type) const
{
    return m_bound && GetDevMange()->Contains(FDevIp, type);
}

bool TfmDev::IsDeviceOnline() const
{
    return IsListedOnline(FDevType);
}

void TfmDev::Timer1Timer()
{
    if (IsDeviceOnline()) {
        PollStatus();
        if (!FOnline) {
            FOnline = true;
            WentOnline();
        }
    } else if (FOnline) {
        FOnline = false;
        WentOffline();
    }
}

} // namespace orvik
