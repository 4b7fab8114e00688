/*
 * Lets frames and panels cooperate through the QObject tree without knowing each other. Forgetting
 * runs downwards, from a root to the states below it, while read notes climb from a frame to the
 * nearest TReadStateOwner. The rest words the refusal messages and stores a control's role as a
 * property on the control itself.
 */
#include "toolbox/widgets/kept_state.h"


#include <QtCore/QVariant>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTabWidget>

#include <utility>

namespace orvik {

namespace {

constexpr char kRoleProperty[] = "orvikDeviceButtonRole";

} // namespace

TKeptState::TKeptState(QObject *owner, std::function<void()> forget)
    : QObject(owner)
    , m_forget(std::move(forget))
{
}

void TKeptState::Forget() const
{
    // An empty std::function would throw when called, so a state without a function is simply
    // passed over.
    if (m_forget)
        m_forget();
}

void ForgetKeptState(QObject *root)
{
    if (!root)
        return;
    if (const auto *own = qobject_cast<const TKeptState *>(root))
        own->Forget();
    // The list is gathered before the first function runs, so a forget function must not delete
    // another state that is still waiting in it.
    for (const TKeptState *state : root->findChildren<TKeptState *>())
        state->Forget();
}

void NoteDeviceRead(QObject *inside)
{
    for (QObject *object = inside; object; object = object->parent()) {
        // TReadStateOwner is not a QObject, so qobject_cast cannot find it; dynamic_cast crosses
        // over to the panel's other base. The return stops at the nearest owner, so an outer panel
        // is not told.
        if (auto *owner = dynamic_cast<TReadStateOwner *>(object)) {
            owner->NoteDeviceRead();
            return;
        }
    }
}

void NotePartRead(QObject *inside, const QString &part, bool read)
{
    for (QObject *object = inside; object; object = object->parent()) {
        if (auto *owner = dynamic_cast<TReadStateOwner *>(object)) {
            owner->NotePartRead(part, read);
            return;
        }
    }
}

QString PageNameOf(const QWidget *control, const QString &fallback)
{
    for (const QWidget *widget = control; widget; widget = widget->parentWidget()) {
        // QTabWidget keeps its pages in an inner QStackedWidget, so a widget is a page when its
        // parent is a stack and its grandparent a tab widget. Climbing from the control meets the
        // innermost page first.
        const auto *stack = qobject_cast<const QStackedWidget *>(widget->parentWidget());
        const auto *tabs = stack ? qobject_cast<const QTabWidget *>(stack->parentWidget()) : nullptr;
        if (!tabs)
            continue;
        // The mnemonic mark is dropped, so "&Output" reads "Output". A page with a blank caption
        // is passed over and the climb goes on to an outer tab.
        const QString caption = tabs->tabText(tabs->indexOf(const_cast<QWidget *>(widget))).remove(QLatin1Char('&'));
        if (!caption.trimmed().isEmpty())
            return caption.trimmed();
    }
    return fallback;
}

namespace {

QString readFirstDevice(const QString &unit)
{
    return unit.isEmpty() ? QStringLiteral("this device") : QStringLiteral("the device at %1").arg(unit);
}

} // namespace

QString ReadFirstMessage(const QString &page, const QString &unit)
{
    return QStringLiteral("Read the device first: %1 was not read from %2 since it was selected, "
                          "so nothing is written.")
        .arg(page, readFirstDevice(unit));
}

QString ReadFirstMessage(const QString &page, const QString &sends, const QString &unit)
{
    // The places follow the sentence, not the parameter list: `sends` is %3 although it comes
    // before `unit`.
    return QStringLiteral("Read the device first: %1 was not read from %2 since it was selected, "
                          "so %3 was not sent.")
        .arg(page, readFirstDevice(unit), sends);
}

QString ReadOrEnterFirstMessage(const QString &what, const QString &enter)
{
    return QStringLiteral("Read the %1 first (Get), or %2. Nothing was sent.").arg(what, enter);
}

DeviceButtonRole DeviceButtonRoleOf(const QAbstractButton *button)
{
    // Merges undeclared with None; use DeclaredRoleOf where that difference matters.
    return DeclaredRoleOf(button).value_or(DeviceButtonRole::None);
}

void DeclareControl(QObject *control, DeviceButtonRole role)
{
    if (control)
        control->setProperty(kRoleProperty, int(role));
}

std::optional<DeviceButtonRole> DeclaredRoleOf(const QObject *control)
{
    if (!control)
        return std::nullopt;
    const QVariant role = control->property(kRoleProperty);
    if (!role.isValid())
        return std::nullopt;
    return DeviceButtonRole(role.toInt());
}

} // namespace orvik
