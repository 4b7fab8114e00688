/*
 * Loads the table editor library before creating any window; a failure shows the library's own
 * error text and gives exit code 1, while closing the dialog gives 0.
 */
#include "launcher/kestrun_app.h"

#include "launcher/kestrun_dialog.h"
#include "launcher/launcher_message.h"
#include "launcher/tessaly_library.h"

namespace orvik {

int RunKestrun(TessalyLibrary &tessaly, const QString &libraryPath)
{
    if (!tessaly.load(libraryPath)) {
        ShowLauncherMessage(nullptr, {LauncherMessageIcon::Critical, QString::fromUtf8("系统消息"),
                                      tessaly.errorText()});
        return 1;
    }
    KestrunDialog dialog(tessaly);
    dialog.exec();
    return 0;
}

} // namespace orvik
