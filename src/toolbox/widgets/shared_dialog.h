#pragma once

#include <QtWidgets/QDialog>

namespace orvik {

// The program's shared dialogs are open for use between OpenSharedDialogs and CloseSharedDialogs;
// Close frees every dialog made meanwhile, in the opposite order of their making.
void OpenSharedDialogs();
void CloseSharedDialogs();
bool SharedDialogsOpen();
// Keeps a dialog made by TSharedDialog until CloseSharedDialogs; an unnamed dialog takes its class
// name without the leading 'T' as object name. The wheel guard covers it (WheelScrollsPage).
void AdoptSharedDialog(QDialog *dialog, const char *className);

// One program-wide dialog. It is made on its first use while the shared dialogs are open, so
// start-up does not build the dozens of dialogs an operator may never open; it reads as null while
// they are closed, and otherwise behaves as a pointer to it.
template <class Dialog>
class TSharedDialog {
public:
    explicit constexpr TSharedDialog(const char *className)
        : m_className(className)
    {
    }
    TSharedDialog(const TSharedDialog &) = delete;
    TSharedDialog &operator=(const TSharedDialog &) = delete;
    // Puts a dialog of the caller's in its place (null forgets it); the caller keeps ownership.
    TSharedDialog &operator=(Dialog *dialog)
    {
        m_dialog = dialog;
        return *this;
    }

    Dialog *get() const
    {
        if (!m_dialog && SharedDialogsOpen()) {
            m_dialog = new Dialog;
            AdoptSharedDialog(m_dialog, m_className);
        }
        return m_dialog;
    }
    Dialog *operator->() const { return get(); }
    operator Dialog *() const { return get(); }
    bool made() const { return m_dialog != nullptr; }
    void forget() const { m_dialog = nullptr; } // after CloseSharedDialogs has freed it

private:
    const char *m_className;
    mutable Dialog *m_dialog = nullptr;
};

} // namespace orvik
