/*
 * Moves a progress bar on a one-second timer. Showing the dialog starts the timer and an elapsed
 * clock together, each tick steps the bar and then tests the clock, and closing by either route
 * stops the timer.
 */
#include "shell/dialogs/frm_progress.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

TfrmProgress::TfrmProgress(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_bar(new QProgressBar(this))
    , m_timer(new QTimer(this))
{
    resize(521, 16);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_bar);
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TfrmProgress::Timer1Timer);
}

void TfrmProgress::showEvent(QShowEvent *event)
{
    m_shown.start();
    m_timer->start();
    QDialog::showEvent(event);
}

void TfrmProgress::done(int result)
{
    m_timer->stop();
    QDialog::done(result);
}

void TfrmProgress::Timer1Timer()
{
    const int position = m_bar->value();
    m_bar->setValue(position >= m_bar->maximum() ? 0 : position + 1);
    // The limit is tested only on a tick, so the default 30000 ms closes the dialog on the first
    // tick after that.
    if (m_shown.isValid() && m_shown.elapsed() > m_timeoutMs)
        done(QDialog::Rejected);
}

} // namespace orvik
