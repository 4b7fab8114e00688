#pragma once

// Shared by the start-up benchmark's two sides: both stop at the same moment of their event loop.

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

namespace orvik::bench {

// Sizes of the main window on both sides.
inline constexpr int kWindowWidth = 1024;
inline constexpr int kWindowHeight = 720;

// At the first moment the event loop is about to wait (everything posted at start-up handled, the
// shown window painted), closes `window` and leaves the loop.
inline void CloseAtFirstIdle(QWidget *window)
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    auto *once = new QObject(dispatcher);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, once, [once, window] {
        once->deleteLater();
        QTimer::singleShot(0, window, [window] {
            window->close();
            QCoreApplication::quit();
        });
    });
}

} // namespace orvik::bench
