/*
 * Shows a launcher message in a modal box, unless a handler is installed, which then receives the
 * message instead.
 */
#include "launcher/launcher_message.h"

#include <QtWidgets/QMessageBox>

#include <utility>

namespace orvik {

namespace {

LauncherMessageHandler &installedHandler()
{
    // Built on first use, so it is ready whenever it is called; it starts empty, which selects the
    // message box.
    static LauncherMessageHandler handler;
    return handler;
}

} // namespace

void ShowLauncherMessage(QWidget *parent, const LauncherMessage &message)
{
    if (const LauncherMessageHandler &handler = installedHandler()) {
        handler(parent, message);
        return;
    }
    const QMessageBox::Icon icon =
        message.icon == LauncherMessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning;
    QMessageBox box(icon, message.caption, message.text, QMessageBox::Ok, parent);
    box.exec();
}

LauncherMessageHandler SetLauncherMessageHandler(LauncherMessageHandler handler)
{
    // Returning the previous handler lets the caller put it back afterwards.
    return std::exchange(installedHandler(), std::move(handler));
}

} // namespace orvik
