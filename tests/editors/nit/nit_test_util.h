#pragma once

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>

#include <functional>

namespace orvik::test {

// Runs `body`; when a modal dialog of type Dialog opens meanwhile, `act` gets it (and must close
// it). Returns whether such a dialog opened.
template <class Dialog>
bool WithModal(const std::function<void(Dialog *)> &act, const std::function<void()> &body)
{
    bool seen = false;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, &timer, [&] {
        if (auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget())) {
            timer.stop();
            seen = true;
            act(d);
        }
    });
    timer.start();
    body();
    timer.stop();
    return seen;
}

inline QByteArray Hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

} // namespace orvik::test
