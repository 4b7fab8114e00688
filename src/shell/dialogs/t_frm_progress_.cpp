/*
 * Shows a modal progress bar for one job on a device and polls the device from a timer.
 * ShowProgress stores the job and its target before exec(), because the timer started by showEvent
 * reads them on each tick. Timer1Timer passes every reply or miss to m_poll, whose outcome closes
 * the dialog with the matching result.
 */
#include "shell/dialogs/t_frm_progress_.h"

#include <QtCore/QTimer>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

namespace {
constexpr int kPollIntervalMs = 500;
constexpr int kIpChars = 31;
}

TfrmProgress_::TfrmProgress_(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmProgress_"));
    setWindowTitle(QStringLiteral("Progress"));
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kPollIntervalMs);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    connect(Timer1, &QTimer::timeout, this, &TfrmProgress_::Timer1Timer);
}

int TfrmProgress_::ShowProgress(std::uint32_t jobId, const QString &ip, int port)
{
    m_jobId = jobId;
    m_ip = ip.left(kIpChars);
    m_port = port;
    // Misses counted for an earlier job must not carry over when the dialog is used again.
    m_poll.reset();
    const int result = exec();
    // Closing the dialog by hand yields Rejected, which is 0 and not a TJobProgressResult value,
    // so it is mapped to 2.
    return result == QDialog::Rejected ? kJobProgressCancel : result;
}

void TfrmProgress_::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ProgressBar1->setValue(0);
    Timer1->start();
}

void TfrmProgress_::hideEvent(QHideEvent *event)
{
    Timer1->stop();
    QDialog::hideEvent(event);
}

void TfrmProgress_::Timer1Timer()
{
    const std::optional<TJobProgressReply> reply = QueryJobProgress(m_ip, m_port, m_jobId);
    JobProgressPoll::Outcome outcome = JobProgressPoll::Outcome::Running;
    if (reply) {
        // The limit is applied while the value is still unsigned: 4294967295 becomes 100, where
        // converting first would give a negative number.
        ProgressBar1->setValue(int(std::min<std::uint32_t>(reply->progress, 100)));
        outcome = m_poll.replied(*reply);
    } else {
        outcome = m_poll.missed();
    }
    if (outcome == JobProgressPoll::Outcome::Done)
        done(kJobProgressOk);
    else if (outcome == JobProgressPoll::Outcome::Failed)
        done(kJobProgressNo);
}

} // namespace orvik
