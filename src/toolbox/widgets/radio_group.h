#pragma once

#include <QtCore/QList>
#include <QtWidgets/QGroupBox>

class QButtonGroup;
class QLabel;
class QRadioButton;
class QVBoxLayout;

namespace orvik {

// A titled group of radio buttons, one per item, each item carrying its device value as its
// object. clicked() fires whenever the checked item changes, by the operator or by setItemIndex;
// code that selects without running the panel's logic blocks the group's signals (the fillers do).
class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    explicit RadioGroup(QWidget *parent = nullptr);
    explicit RadioGroup(const QString &title, QWidget *parent = nullptr);

    void clear();
    void addItem(const QString &text, int value);

    int count() const { return static_cast<int>(m_values.size()); }
    QString itemText(int index) const;
    int itemValue(int index) const;
    QRadioButton *button(int index) const;

    // The checked item, -1 when none; setItemIndex(-1) unchecks every item.
    int itemIndex() const;
    void setItemIndex(int index);

    // A line below the buttons that tells what none of them shows (a value read that no button
    // holds); an empty text hides it.
    void setNote(const QString &text);
    QString note() const;

signals:
    void clicked();

private:
    QButtonGroup *m_group;
    QVBoxLayout *m_layout;
    QList<int> m_values;
    QLabel *m_note;
};

} // namespace orvik
