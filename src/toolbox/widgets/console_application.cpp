/*
 * Delivers the application's events so that an escaping ConversionError ends in a message box
 * rather than unwinding through the event loop. The destructor body stops device work while the
 * QApplication base still exists.
 */
#include "toolbox/widgets/console_application.h"

#include "toolbox/widgets/background_failures.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/window_wait.h"

#include <QtWidgets/QWidget>

namespace orvik {

ConsoleApplication::ConsoleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    new TWindowWait(this);
    InstallBackgroundFailures(this);
}

ConsoleApplication::~ConsoleApplication()
{
    StopDeviceWork(kExitWaitMs);
}

bool ConsoleApplication::notify(QObject *receiver, QEvent *event)
{
    // Declared outside the try, so both objects are still alive while the catch shows its box.
    const TEventInDelivery delivered(receiver, event);
    const TOperatorAction press(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const ConversionError &error) {
        QWidget *widget = qobject_cast<QWidget *>(receiver);
        ShowConversionError(error, widget ? widget->window() : nullptr);
        return true;
    }
}

} // namespace orvik
