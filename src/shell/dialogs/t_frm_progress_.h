#pragma once

#include "shell/core/job_progress.h"

#include <QtWidgets/QDialog>

#include <cstdint>

class QProgressBar;
class QTimer;

namespace orvik {

// How the job progress dialog ended (the modal result).
enum TJobProgressResult : int {
    kJobProgressOk = 1,     // the device reported the job done
    kJobProgressCancel = 2, // the operator closed the dialog
    kJobProgressNo = 7,     // the device reported failure, or stopped answering
};

// The progress of a job a device runs, polled every 500 ms with 'G' 0xAA while the dialog shows.
// The job counts as failed when the device reports so, or after three polls in a row without a
// readable reply.
class TfrmProgress_ : public QDialog {
    Q_OBJECT

public:
    explicit TfrmProgress_(QWidget *parent = nullptr);

    // Shows the dialog modally and returns how it ended.
    int ShowProgress(std::uint32_t jobId, const QString &ip, int port);

    void Timer1Timer();

    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;

protected:
    void showEvent(QShowEvent *event) override; // FormShow: bar to 0, Timer1 on
    void hideEvent(QHideEvent *event) override; // FormClose: Timer1 off

private:
    std::uint32_t m_jobId = 0;
    QString m_ip;
    int m_port = 0;
    JobProgressPoll m_poll;
};

} // namespace orvik
