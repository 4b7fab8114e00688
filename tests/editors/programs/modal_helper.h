#pragma once

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>

namespace orvik::test::programs {

// Runs `action` on the next modal dialog once it is open (the caller then starts the modal loop).
template <typename Dialog = QWidget>
void WhenModal(std::function<void(Dialog *)> action)
{
    QTimer::singleShot(0, qApp, [action = std::move(action)] {
        if (!QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 3000))
            return;
        action(qobject_cast<Dialog *>(QApplication::activeModalWidget()));
    });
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
