#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::test::programs {

// Runs `action` on the next modal dialog of type Dialog once it is open (the caller then starts the
// modal loop). It looks at each turn of whatever event loop runs and never blocks one: the dialog
// may open only after an exchange with a fake device that itself runs window events while it waits,
// however long a crowded machine makes that. It gives up when the test that asked ends, or after a
// minute.
template <typename Dialog = QWidget>
void WhenModal(std::function<void(Dialog *)> action)
{
    const ::testing::TestInfo *asker = ::testing::UnitTest::GetInstance()->current_test_info();
    auto *poll = new QTimer(qApp);
    poll->setInterval(2);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, asker, clock, action = std::move(action)] {
        const bool testOver =
            ::testing::UnitTest::GetInstance()->current_test_info() != asker || clock.hasExpired(60000);
        auto *dialog = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        if (!dialog && !testOver)
            return;
        poll->stop();
        poll->deleteLater();
        if (!testOver)
            action(dialog);
    });
    poll->start();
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
