#pragma once

#include "launcher/launcher_message.h"

#include <QtCore/QList>

namespace orvik::test {

// Answers the launcher's message boxes for one test and keeps what they said.
class MessageRecorder
{
public:
    MessageRecorder()
        : m_previous(SetLauncherMessageHandler(
              [this](QWidget *, const LauncherMessage &message) { messages.append(message); }))
    {
    }
    ~MessageRecorder() { SetLauncherMessageHandler(m_previous); }
    MessageRecorder(const MessageRecorder &) = delete;
    MessageRecorder &operator=(const MessageRecorder &) = delete;

    QList<LauncherMessage> messages;

private:
    LauncherMessageHandler m_previous;
};

} // namespace orvik::test
