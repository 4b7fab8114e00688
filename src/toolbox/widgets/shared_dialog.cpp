#include "toolbox/widgets/shared_dialog.h"

#include "toolbox/widgets/wheel_guard.h"

#include <memory>
#include <vector>

namespace orvik {

namespace {

bool g_sharedDialogsOpen = false;

std::vector<std::unique_ptr<QDialog>> &sharedDialogsMade()
{
    static std::vector<std::unique_ptr<QDialog>> dialogs;
    return dialogs;
}

} // namespace

void OpenSharedDialogs()
{
    g_sharedDialogsOpen = true;
}

void CloseSharedDialogs()
{
    g_sharedDialogsOpen = false;
    auto &dialogs = sharedDialogsMade();
    while (!dialogs.empty())
        dialogs.pop_back();
}

bool SharedDialogsOpen()
{
    return g_sharedDialogsOpen;
}

void AdoptSharedDialog(QDialog *dialog, const char *className)
{
    // The wheel over the dialog's unfocused lists and tab bars scrolls, as over a panel.
    WheelScrollsPage(dialog);
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QLatin1String(className + 1));
    sharedDialogsMade().emplace_back(dialog);
}

} // namespace orvik
