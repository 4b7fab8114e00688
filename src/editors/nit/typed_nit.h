#pragma once

#include "toolbox/widgets/kept_item.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QWidget;

namespace orvik {

class NitFrameBase;

// The NIT a panel composes on its NIT frame. It is never read from a unit: what the frame holds goes
// to the unit (or to a file) only once the operator typed it, edited its list or loaded a NIT file
// for the unit the panel is bound to now. Binding another unit empties what was composed for the
// one before (the lists, the network's texts and the frame's choices), like any typed value.
//
// It takes over the frame's Save and Read buttons (a save needs what was typed for this unit, a
// file read fills the frame for it) and guards its Set (Require runs before the owner's send), so
// that one line adopts the rule for a frame:
//
//   new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
//
// An owner that sends the NIT by another path than the frame's Set calls Require itself.
class TTypedNit : public QObject
{
    Q_OBJECT

public:
    TTypedNit(QWidget *owner, NitFrameBase *frame, std::function<TUnitPart()> boundUnit, QString page);

    // Whether the frame holds a NIT typed or loaded for the bound unit; else shows why nothing was
    // sent (naming `control`'s page) and returns false.
    bool Require(const QWidget *control) const;

    const TKeptItem *item() const { return m_item; }
    // A check box of the owner's that shapes the NIT it sends: chosen for the unit bound, unticked
    // with the rest when another is bound.
    void AddChoice(QAbstractButton *box) { m_choices.push_back(box); }
    // A list of the owner's that shapes the NIT it sends (where it goes): back on its first row, as a
    // new panel shows it, when another unit is bound.
    void AddChoice(QComboBox *list) { m_lists.push_back(list); }

private:
    QWidget *m_owner;
    NitFrameBase *m_frame;
    std::function<TUnitPart()> m_boundUnit;
    QString m_page;
    TKeptItem *m_item = nullptr;
    bool m_forgetting = false;
    std::vector<QPointer<QAbstractButton>> m_choices;
    std::vector<QPointer<QComboBox>> m_lists;
};

} // namespace orvik
