#include "launcher/kestrun_app.h"
#include "launcher/program_icon.h"
#include "launcher/tessaly_library.h"

#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    // The table editor stays loaded until the application object and every window are gone.
    orvik::TessalyLibrary tessaly;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrun"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QApplication::setWindowIcon(orvik::KestrunIcon());
    return orvik::RunKestrun(tessaly, orvik::TessalyLibrary::defaultPath());
}
