#pragma once

#include "toolbox/tables/conversion_error.h"

#include <utility>

class QWidget;

namespace orvik {

// Shows a conversion error the way the application's handler does: a message box (through the
// message box seam) with the error's text, the application's display name as caption and OK.
void ShowConversionError(const ConversionError &error, QWidget *parent = nullptr);

// Runs one user action (a button's handler, an edit's exit check). A ConversionError raised inside
// ends the action where it stood, is shown, and the console carries on. Returns true when the
// action ran to its end. Handlers that do not guard themselves are caught by ConsoleApplication.
template <typename Action>
bool GuardConversion(Action &&action, QWidget *parent = nullptr)
{
    try {
        std::forward<Action>(action)();
        return true;
    } catch (const ConversionError &error) {
        ShowConversionError(error, parent);
        return false;
    }
}

} // namespace orvik
