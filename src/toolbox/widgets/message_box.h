#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QMessageBox>

#include <deque>
#include <functional>
#include <initializer_list>

class QWidget;

namespace orvik {

// Every message box of the console goes through this one seam. The console shows a real modal
// QMessageBox; a test installs an answerer that records what would have been shown and returns the
// button that the test chose, so no test ever waits on a window.
struct MessageBoxRequest
{
    QWidget *parent = nullptr;
    QString text;
    QString caption;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

using MessageBoxAnswerer = std::function<QMessageBox::StandardButton(const MessageBoxRequest &)>;

// Shows the box modally (or hands it to the installed answerer) and returns the button pressed.
QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest &request);
QMessageBox::StandardButton ShowMessageBox(QWidget *parent, const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                           QMessageBox::Icon icon = QMessageBox::Information);

// How many boxes were asked for since the program started (a failure told by a box needs no
// report row).
int MessageBoxesShown();

// Installs an answerer and returns the one it replaces; an empty answerer brings back real boxes.
// With no answerer on the offscreen platform (the tests) a box is not shown: it is logged as a
// warning and answered NoButton, so a test that forgot its answerer fails instead of hanging.
MessageBoxAnswerer InstallMessageBoxAnswerer(MessageBoxAnswerer answerer);

// Test answerer: while it lives every message box is recorded and answered, first with the queued
// answers in order, then with the standing answer. Restores the previous answerer when it dies.
class MessageBoxRecorder
{
public:
    explicit MessageBoxRecorder(QMessageBox::StandardButton answer = QMessageBox::Ok);
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder &) = delete;
    MessageBoxRecorder &operator=(const MessageBoxRecorder &) = delete;

    void setAnswer(QMessageBox::StandardButton answer) { m_answer = answer; }
    void queueAnswers(std::initializer_list<QMessageBox::StandardButton> answers);

    const QList<MessageBoxRequest> &requests() const { return m_requests; }
    QStringList texts() const;
    qsizetype count() const { return m_requests.size(); }
    QString lastText() const { return m_requests.isEmpty() ? QString() : m_requests.last().text; }
    void clear() { m_requests.clear(); }

private:
    QMessageBox::StandardButton answer(const MessageBoxRequest &request);

    QMessageBox::StandardButton m_answer;
    std::deque<QMessageBox::StandardButton> m_queued;
    QList<MessageBoxRequest> m_requests;
    MessageBoxAnswerer m_previous;
};

} // namespace orvik
