#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QAbstractButton;
class QWidget;

namespace orvik {

// What a frame keeps from reads of its bound device: a block, a list, a selection or on/off table, a
// "have read" flag. The frame makes one TKeptState as its child with the function that brings the
// state back to how it was before the first read (and shows that). When the device panel that holds
// the frame is bound to another device it runs every TKeptState inside it (ForgetKeptState), so a
// frame made anywhere under the panel forgets without the panel knowing about it.
//
//   new TKeptState(this, [this] { m_tunerKept.clear(); showTuners(QByteArray(200, '\0')); });
class TKeptState : public QObject
{
    Q_OBJECT

public:
    TKeptState(QObject *owner, std::function<void()> forget);
    void Forget() const;

private:
    std::function<void()> m_forget;
};

// Runs every TKeptState under root (root's own included).
void ForgetKeptState(QObject *root);

// The panel base: told when something inside it read its bound device.
class TReadStateOwner
{
public:
    virtual ~TReadStateOwner() = default;
    virtual void NoteDeviceRead() = 0;
    // A part of the unit (a block, a table: `part` names it) was read (`read`), or its read failed
    // and left it not read since the unit was selected.
    virtual void NotePartRead(const QString &part, bool read) = 0;
};

// Tells the nearest TReadStateOwner above `inside` (itself included) that the device was read. A
// frame outside any panel has nobody to tell.
void NoteDeviceRead(QObject *inside);
// The same for one part of the unit: a failed read of it keeps it in the panel's "not read" line,
// also when other parts were read; a read of it takes it out (and counts as a read of the device).
void NotePartRead(QObject *inside, const QString &part, bool read);

// The name of the page a control lives on, for messages: the caption of the innermost tab that
// holds it, else `fallback`.
QString PageNameOf(const QWidget *control, const QString &fallback);

// The message of a write refused because the page was not read from the bound device; `unit` is
// its address ("10.0.0.7:5000"), or empty where the caller does not know it.
QString ReadFirstMessage(const QString &page, const QString &unit = QString());
// The same for a press that sends something else (a command to a unit whose page must be read
// first): names what the press would have sent ("the DPD command").
QString ReadFirstMessage(const QString &page, const QString &sends, const QString &unit);
// The message of a one-value Set refused because its control was emptied when the panel was bound
// to another device and neither a Get nor the operator has filled it since: "Read the <what> first
// (Get), or <enter>. Nothing was sent." (`enter`: "type one", "choose one").
QString ReadOrEnterFirstMessage(const QString &what, const QString &enter);

// What a control does to its device, declared on the control (a button, check box, radio button, or a
// menu or context-menu action) as a dynamic property: a walk over a panel finds its readers and
// writers by this, never by its caption. The kit declares the Get and Set buttons it owns; a panel
// declares its own handlers' controls, or None to keep one out. A control that sends nothing needs
// no declaration.
enum class DeviceButtonRole { None, Reads, Writes };
void DeclareControl(QObject *control, DeviceButtonRole role);
// The declared role, or nullopt when the control declared nothing.
std::optional<DeviceButtonRole> DeclaredRoleOf(const QObject *control);
// The declared role of a button; None when it declared nothing, whatever its caption says.
DeviceButtonRole DeviceButtonRoleOf(const QAbstractButton *button);

} // namespace orvik
