#include "support/test_env.h"

#include "toolbox/widgets/background_failures.h"
#include "toolbox/widgets/console_application.h"

#include <QtCore/QEvent>
#include <QtGui/QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Every test starts with the report memory of a console just started: which tests ran before it in
// the same program (a share of the tests, a filter) changes nothing it sees.
class FreshReportMemory : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo &) override { orvik::ResetBackgroundFailures(); }
};

// Drops the requests that repaint the offscreen screen: a widget's update() or repaint() and a window
// shown or uncovered paint nothing. Under the sanitizers painting the console's windows is a quarter
// of a panel test's processor time, and no test of these programs looks at the screen. A widget
// still paints when asked for its picture (grab, render): that goes to the widget, not the window.
class UnpaintedScreen : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::UpdateRequest:
        case QEvent::UpdateLater:
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    testing::InitGoogleTest(&argc, argv);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    orvik::test::isolateTestEnvironment();
    orvik::ConsoleApplication app(argc, argv);
    // Set per entry (tests/CMakeLists.txt): an entry that checks painting leaves it unset.
    if (const char *unpainted = std::getenv("ORVIK_TEST_UNPAINTED_SCREEN"); unpainted && *unpainted == '1')
        app.installEventFilter(new UnpaintedScreen(&app));
    testing::UnitTest::GetInstance()->listeners().Append(new FreshReportMemory);
    return RUN_ALL_TESTS();
}
