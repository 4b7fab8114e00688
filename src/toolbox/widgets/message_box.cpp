/*
 * Sends each message box request to one of three ends: the installed answerer, a logged NoButton
 * on the offscreen platform, or a real modal box. A single process-wide slot holds the answerer.
 * MessageBoxRecorder fills that slot when built and puts the former answerer back when destroyed,
 * so nested recorders must end in reverse order of creation.
 */
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDebug>
#include <QtGui/QGuiApplication>

namespace orvik {

namespace {

MessageBoxAnswerer &installedAnswerer()
{
    static MessageBoxAnswerer answerer;
    return answerer;
}

int g_boxesShown = 0;

} // namespace

int MessageBoxesShown()
{
    return g_boxesShown;
}

QMessageBox::StandardButton ShowMessageBox(const MessageBoxRequest &request)
{
    // Counted before the answerer is looked up, so answered and merely logged boxes count as well.
    ++g_boxesShown;
    if (const MessageBoxAnswerer &answerer = installedAnswerer())
        return answerer(request);
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) {
        qWarning().noquote() << "message box with no answerer:" << request.caption << request.text;
        return QMessageBox::NoButton;
    }
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QMessageBox::StandardButton ShowMessageBox(QWidget *parent, const QString &text, const QString &caption,
                                           QMessageBox::StandardButtons buttons, QMessageBox::Icon icon)
{
    return ShowMessageBox(MessageBoxRequest{parent, text, caption, buttons, icon});
}

MessageBoxAnswerer InstallMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    MessageBoxAnswerer previous = std::move(installedAnswerer());
    installedAnswerer() = std::move(answerer);
    return previous;
}

MessageBoxRecorder::MessageBoxRecorder(QMessageBox::StandardButton answer)
    : m_answer(answer)
{
    // The lambda holds this recorder's address, so the object must stay in place until its
    // destructor has replaced the answerer.
    m_previous = InstallMessageBoxAnswerer(
        [this](const MessageBoxRequest &request) { return this->answer(request); });
}

MessageBoxRecorder::~MessageBoxRecorder()
{
    InstallMessageBoxAnswerer(std::move(m_previous));
}

void MessageBoxRecorder::queueAnswers(std::initializer_list<QMessageBox::StandardButton> answers)
{
    // Appended behind answers still waiting, so repeated calls add up.
    m_queued.insert(m_queued.end(), answers.begin(), answers.end());
}

QStringList MessageBoxRecorder::texts() const
{
    QStringList result;
    for (const MessageBoxRequest &request : m_requests)
        result << request.text;
    return result;
}

QMessageBox::StandardButton MessageBoxRecorder::answer(const MessageBoxRequest &request)
{
    m_requests.append(request);
    // With Yes and No queued and Ok standing, three boxes get Yes, No and Ok.
    if (!m_queued.empty()) {
        const QMessageBox::StandardButton next = m_queued.front();
        m_queued.pop_front();
        return next;
    }
    return m_answer;
}

} // namespace orvik
