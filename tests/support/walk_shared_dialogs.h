#pragma once

// The program-wide dialogs in the walk, as the console has them: start-up opens them
// (CreateSharedDialogs), so that a panel's row editor (an Edit, a Modify) shows the one dialog every
// panel and page shares. Each copy of the differential pass meets them fresh, as a console that never
// read the other unit; and a press that showed one is known, so that its control is pressed on a unit
// read whole whether it declares a role or not (a dialog that kept the other unit's value shows there).
// For the tests that link the shell.

#include "shell/app/shared_dialogs.h"
#include "toolbox/widgets/shared_dialog.h"
#include "support/panel_walk.h"

#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <functional>
#include <utility>

namespace orvik::test {

// A dialog the program makes once and shares (SharedDialogRows), by its class.
inline bool IsProgramWideDialog(const QObject *object)
{
    const auto *dialog = qobject_cast<const QDialog *>(object);
    if (!dialog || dialog->parent())
        return false;
    QString name = QString::fromLatin1(dialog->metaObject()->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    for (const TSharedDialogRow &row : SharedDialogRows())
        if (name == QLatin1String(row.className))
            return true;
    return false;
}

// The program-wide dialogs made anew (each is made again on its next use): what a console that never
// read the other unit shows. The dialogs made so far are only let go (freed with the rest at the end),
// so that nothing a dialog started goes with it mid-walk. `afterwards` puts back what the walk installs
// in place of the console's own seams (CreateSharedDialogs installs the console's).
inline void OpenProgramWideDialogsAnew(const std::function<void()> &afterwards = {})
{
    if (!SharedDialogsOpen())
        CreateSharedDialogs();
    for (const TSharedDialogRow &row : SharedDialogRows())
        row.forget();
    if (afterwards)
        afterwards();
}

// While one lives, the names (ControlName) of the controls whose press (ControlPresser, which it
// watches) showed a program-wide dialog.
class ProgramWideDialogOpeners : public QObject
{
public:
    explicit ProgramWideDialogOpeners(ControlPresser &presser)
        : m_presser(presser)
    {
        qApp->installEventFilter(this);
        m_presser.SetPressWatch([this](QObject *control, bool done) {
            if (!done)
                m_shown = false;
            else if (m_shown && control && !m_names.contains(ControlName(control)))
                m_names << ControlName(control);
        });
    }
    ~ProgramWideDialogOpeners() override
    {
        m_presser.SetPressWatch({});
        qApp->removeEventFilter(this);
    }
    ProgramWideDialogOpeners(const ProgramWideDialogOpeners &) = delete;
    ProgramWideDialogOpeners &operator=(const ProgramWideDialogOpeners &) = delete;

    const QStringList &Names() const { return m_names; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && IsProgramWideDialog(watched))
            m_shown = true;
        return QObject::eventFilter(watched, event);
    }

private:
    ControlPresser &m_presser;
    QStringList m_names;
    bool m_shown = false;
};

} // namespace orvik::test
