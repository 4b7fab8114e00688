#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>

namespace orvik::test::programs {

// Looks for the modal dialog on each pass of the event loop, without waiting inside a pass: a pass
// may run inside the wait of an exchange that comes before the dialog opens.
template <typename Dialog>
void LookForModal(std::function<void(Dialog *)> action, QElapsedTimer since)
{
    QTimer::singleShot(0, qApp, [action = std::move(action), since]() mutable {
        if (QWidget *modal = QApplication::activeModalWidget())
            action(qobject_cast<Dialog *>(modal));
        else if (since.elapsed() < 3000)
            LookForModal(std::move(action), since);
    });
}

// Runs `action` on the next modal dialog once it is open (the caller then starts the modal loop).
template <typename Dialog = QWidget>
void WhenModal(std::function<void(Dialog *)> action)
{
    QElapsedTimer since;
    since.start();
    LookForModal(std::move(action), since);
}

// Types into a line edit as a user would (focus, select all, keys).
inline void TypeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void Press(QAbstractButton *button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

} // namespace orvik::test::programs
