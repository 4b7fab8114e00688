#pragma once

#include <QtCore/QElapsedTimer>
#include <QtWidgets/QDialog>

class QProgressBar;
class QTimer;

namespace orvik {

// A borderless progress bar shown modally while a long job runs. It steps once a second, starting
// again at 0 after its maximum, and closes itself once its time-out has passed, unless the job
// closes it first.
class TfrmProgress : public QDialog {
    Q_OBJECT

public:
    static constexpr int kDefaultTimeoutMs = 30000;

    explicit TfrmProgress(QWidget *parent = nullptr);

    void SetTimeoutMs(int ms) { m_timeoutMs = ms; }
    int TimeoutMs() const { return m_timeoutMs; }
    QProgressBar *ProgressBar1() const { return m_bar; }
    QTimer *Timer1() const { return m_timer; }

    // One step of the timer (also what a tick does).
    void Timer1Timer();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    QProgressBar *m_bar;
    QTimer *m_timer;
    int m_timeoutMs = kDefaultTimeoutMs;
    QElapsedTimer m_shown;
};

} // namespace orvik
