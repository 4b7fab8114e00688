#pragma once

#include <QtCore/QString>

#include <functional>

class QWidget;

namespace orvik {

// Every message box of the launcher goes through here, so tests can answer them. The launcher's
// messages only inform: each has one OK button.
enum class LauncherMessageIcon { Warning, Critical };

struct LauncherMessage
{
    LauncherMessageIcon icon = LauncherMessageIcon::Warning;
    QString caption;
    QString text;
};

using LauncherMessageHandler = std::function<void(QWidget *parent, const LauncherMessage &message)>;

// Shows the message modally (parent may be null), or hands it to the installed handler.
void ShowLauncherMessage(QWidget *parent, const LauncherMessage &message);

// Installs a handler in place of the message box and returns the one it replaces; an empty
// handler brings the message box back.
LauncherMessageHandler SetLauncherMessageHandler(LauncherMessageHandler handler);

} // namespace orvik
