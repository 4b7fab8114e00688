#pragma once

#include <QtWidgets/QApplication>

namespace orvik {

// The console's application object. Its event delivery is the application's default handler of
// conversion errors: a ConversionError that a handler lets escape is shown in a message box
// (ShowConversionError) and the event counts as handled, so bad number input never ends the
// program. Other exceptions are not caught. The window stays alive while it waits for a device
// (TWindowWait).
class ConsoleApplication : public QApplication
{
    Q_OBJECT

public:
    ConsoleApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace orvik
