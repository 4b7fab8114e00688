#pragma once

#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

namespace orvik {

// Connects the window's button or menu item named `name` (object name) to a command handler (a member
// function of the receiver or a function object living as long as it); a name the window does not
// have binds nothing.
template <class Receiver, class Handler>
void BindCommand(QWidget &window, const char *name, Receiver *receiver, Handler handler)
{
    const QString objectName = QLatin1String(name);
    if (auto *button = window.findChild<QAbstractButton *>(objectName))
        QObject::connect(button, &QAbstractButton::clicked, receiver, handler);
    else if (auto *action = window.findChild<QAction *>(objectName))
        QObject::connect(action, &QAction::triggered, receiver, handler);
}

} // namespace orvik
