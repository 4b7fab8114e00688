#pragma once

// What a widget shows its operator, as lines a test compares before and after an action: the rows
// of its trees and lists (with their depth and check state), the texts of its edits and choice
// lists, and its check boxes and radio buttons. A job whose result is dropped leaves it unchanged.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>

#include <functional>

namespace orvik::test {

inline QStringList ShownState(const QWidget *root)
{
    QStringList lines;
    for (const QTreeWidget *tree : root->findChildren<QTreeWidget *>()) {
        const std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item, int depth) {
            QStringList cells;
            for (int c = 0; c < item->columnCount(); ++c)
                cells << item->text(c);
            lines << QStringLiteral("%1 %2%3").arg(tree->objectName(), QString(depth, QLatin1Char('.')),
                                                  cells.join(QLatin1Char('|')));
            for (int i = 0; i < item->childCount(); ++i)
                walk(item->child(i), depth + 1);
        };
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            walk(tree->topLevelItem(i), 0);
    }
    for (const QListWidget *list : root->findChildren<QListWidget *>())
        for (int i = 0; i < list->count(); ++i)
            lines << QStringLiteral("%1 %2 %3").arg(list->objectName(), list->item(i)->text()).arg(int(list->item(i)->checkState()));
    for (const QLineEdit *edit : root->findChildren<QLineEdit *>())
        lines << edit->objectName() + QLatin1Char('=') + edit->text();
    for (const QComboBox *combo : root->findChildren<QComboBox *>())
        lines << combo->objectName() + QLatin1Char('=') + combo->currentText();
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isCheckable())
            lines << button->objectName() + QLatin1Char('=') + QString::number(int(button->isChecked()));
    return lines;
}

// What a widget shows its operator, a line a control: edits, choice lists (with their count), spin
// boxes, check boxes and radio buttons, labels, and the rows of its trees (first column, with depth).
inline QStringList ShownLines(const QWidget *root)
{
    QStringList lines;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        const QString name = w->objectName() + QLatin1Char('=');
        if (const auto *edit = qobject_cast<const QLineEdit *>(w))
            lines << name + edit->text();
        else if (const auto *combo = qobject_cast<const QComboBox *>(w))
            lines << name + combo->currentText() + QLatin1Char('/') + QString::number(combo->count());
        else if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            lines << name + spin->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && button->isCheckable())
            lines << name + QString::number(int(button->isChecked()));
        else if (const auto *label = qobject_cast<const QLabel *>(w))
            lines << name + label->text();
        else if (const auto *tree = qobject_cast<const QTreeWidget *>(w)) {
            const std::function<void(const QTreeWidgetItem *, const QString &)> walk = [&](const QTreeWidgetItem *item,
                                                                                          const QString &depth) {
                lines << name + depth + item->text(0);
                for (int i = 0; i < item->childCount(); ++i)
                    walk(item->child(i), depth + QLatin1Char('.'));
            };
            for (int i = 0; i < tree->topLevelItemCount(); ++i)
                walk(tree->topLevelItem(i), QString());
        }
    }
    return lines;
}

} // namespace orvik::test
