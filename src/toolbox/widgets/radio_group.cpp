/*
 * Shows a list of choices as radio buttons, where an item's index is both its button id in the
 * exclusive group and its position in the value list. Buttons and values are added and cleared
 * together, so ids run from 0 without gaps.
 */
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

RadioGroup::RadioGroup(QWidget *parent)
    : RadioGroup(QString(), parent)
{
}

RadioGroup::RadioGroup(const QString &title, QWidget *parent)
    : QGroupBox(title, parent)
    , m_group(new QButtonGroup(this))
    , m_layout(new QVBoxLayout(this))
    , m_note(new QLabel(this))
{
    m_note->setObjectName(QStringLiteral("lblNote"));
    m_note->setWordWrap(false);
    m_note->hide();
    m_layout->addWidget(m_note);
    // Moving from item 1 to item 2 toggles both buttons; passing on only the checked one gives a
    // single clicked(). Unchecking the last button gives none.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            emit clicked();
    });
}

void RadioGroup::clear()
{
    const QList<QAbstractButton *> buttons = m_group->buttons();
    for (QAbstractButton *button : buttons) {
        m_group->removeButton(button);
        delete button;
    }
    m_values.clear();
}

void RadioGroup::addItem(const QString &text, int value)
{
    auto *button = new QRadioButton(text, this);
    // The value is appended only afterwards, so count() is still the new item's index: the third
    // item gets id 2.
    m_group->addButton(button, count());
    m_layout->insertWidget(m_layout->indexOf(m_note), button);
    m_values.append(value);
}

void RadioGroup::setNote(const QString &text)
{
    m_note->setText(text);
    m_note->setVisible(!text.isEmpty());
}

QString RadioGroup::note() const
{
    return m_note->text();
}

QString RadioGroup::itemText(int index) const
{
    const QRadioButton *b = button(index);
    return b ? b->text() : QString();
}

int RadioGroup::itemValue(int index) const
{
    // An index out of range gives 0, which an item may also hold as its value.
    return index >= 0 && index < count() ? m_values.at(index) : 0;
}

QRadioButton *RadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_group->button(index));
}

int RadioGroup::itemIndex() const
{
    return m_group->checkedId();
}

void RadioGroup::setItemIndex(int index)
{
    if (index == itemIndex())
        return;
    // An index without a button, such as -1, falls through and clears the selection.
    if (QRadioButton *b = button(index)) {
        b->setChecked(true);
        return;
    }
    // Exclusive groups refuse to uncheck their last button.
    if (QAbstractButton *checked = m_group->checkedButton()) {
        m_group->setExclusive(false);
        checked->setChecked(false);
        m_group->setExclusive(true);
    }
}

} // namespace orvik
