#pragma once

#include <QtWidgets/QApplication>

namespace orvik {

// The console's application object. Its event delivery is the application's default handler of
// conversion errors: a ConversionError that a handler lets escape is shown in a message box
// (ShowConversionError) and the event counts as handled, so bad number input never ends the
// program. Other exceptions are not caught. The window stays alive while it waits for a device
// (TWindowWait). At exit the device work is ended and waited for.
class ConsoleApplication : public QApplication
{
    Q_OBJECT

public:
    ConsoleApplication(int &argc, char **argv);
    // Ends the device work still under way (StopDeviceWork) before the application goes: a worker's
    // reply never reaches an application being destroyed.
    ~ConsoleApplication() override;

    // The longest the exit waits for the device work to end.
    static constexpr int kExitWaitMs = 5000;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace orvik
