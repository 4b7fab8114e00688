#include "toolbox/widgets/list_fillers.h"

namespace orvik {

namespace items {

void Clear(QComboBox *list) { list->clear(); }
void Clear(QListWidget *list) { list->clear(); }
void Clear(RadioGroup *list) { list->clear(); }

void Add(QComboBox *list, const QString &text, int value) { list->addItem(text, value); }

void Add(QListWidget *list, const QString &text, int value)
{
    auto *item = new QListWidgetItem(text, list);
    item->setData(Qt::UserRole, value);
}

void Add(RadioGroup *list, const QString &text, int value) { list->addItem(text, value); }

int Count(const QComboBox *list) { return list->count(); }
int Count(const QListWidget *list) { return list->count(); }
int Count(const RadioGroup *list) { return list->count(); }

int Value(const QComboBox *list, int index) { return list->itemData(index).toInt(); }
int Value(const QListWidget *list, int index) { return list->item(index)->data(Qt::UserRole).toInt(); }
int Value(const RadioGroup *list, int index) { return list->itemValue(index); }

int Selected(const QComboBox *list) { return list->currentIndex(); }
int Selected(const QListWidget *list) { return list->currentRow(); }
int Selected(const RadioGroup *list) { return list->itemIndex(); }

void Select(QComboBox *list, int index) { list->setCurrentIndex(index); }
void Select(QListWidget *list, int index) { list->setCurrentRow(index); }
void Select(RadioGroup *list, int index) { list->setItemIndex(index); }

} // namespace items

namespace {

constexpr char kShownValue[] = "orvikShownValue";

} // namespace

std::optional<int> ShownValue(const QObject *list)
{
    const QVariant value = list->property(kShownValue);
    if (!value.isValid())
        return std::nullopt;
    return value.toInt();
}

void SetShownValue(QObject *list, int value) { list->setProperty(kShownValue, value); }

namespace {

template <typename List>
void refill(List *list, std::span<const ValueText> pairs)
{
    // The panel's click logic must not run for the filler's own selection of the first item.
    const QSignalBlocker blocker(list);
    items::Clear(list);
    for (const ValueText &pair : pairs)
        items::Add(list, pair.text, pair.value);
    items::Select(list, 0);
}

} // namespace

void FillComboPairs(QComboBox *combo, std::span<const ValueText> pairs) { refill(combo, pairs); }

void FillRadioGroupPairs(RadioGroup *group, std::span<const ValueText> pairs) { refill(group, pairs); }

} // namespace orvik
