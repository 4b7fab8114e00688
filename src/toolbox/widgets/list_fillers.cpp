#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/row_position.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QLabel>
#include <QtCore/QEvent>

#include <limits>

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

namespace {

constexpr const char *kNotedValue = "orvikNotedValue";
constexpr const char *kOwnToolTip = "orvikOwnToolTip";
constexpr const char *kNoteWatched = "orvikNoteWatched";

void keepNoted(QWidget *list, const std::optional<int> &value)
{
    list->setProperty(kNotedValue, value ? QVariant(*value) : QVariant());
}

// A list widget or radio group tells its note as its tooltip; its own comes back afterwards.
void noteAsToolTip(QWidget *list, const std::optional<int> &value)
{
    const QVariant own = list->property(kOwnToolTip);
    if (value) {
        if (!own.isValid())
            list->setProperty(kOwnToolTip, list->toolTip());
        list->setToolTip(UnlistedValueText(*value));
    } else if (own.isValid()) {
        list->setToolTip(own.toString());
        list->setProperty(kOwnToolTip, QVariant());
    }
    keepNoted(list, value);
}

// The operator's pick of a row takes the note away (once per list).
template <typename List, typename Signal>
void watchPicks(List *list, Signal changed)
{
    if (list->property(kNoteWatched).toBool())
        return;
    list->setProperty(kNoteWatched, true);
    QObject::connect(list, changed, list, [list] {
        const int index = Selected(list);
        if (index >= 0 && index < Count(list) && Noted(list))
            Note(list, std::nullopt);
    });
}

} // namespace

void Note(QComboBox *list, const std::optional<int> &value)
{
    if (!value && !Noted(list))
        return;
    // A combo box with no row selected selects its first row when its placeholder is emptied: the
    // row shown (none, or the one selected) stays as it was, and no handler hears of it.
    const int index = list->currentIndex();
    {
        const QSignalBlocker quiet(list);
        list->setPlaceholderText(value ? UnlistedValueText(*value) : QString());
        if (list->currentIndex() != index)
            list->setCurrentIndex(index);
        // The box is as wide as its widest text, the note counted. A combo box measures its texts
        // once (when first shown) and again only on a change of style: told one, it measures the
        // note in or out, and its layout gives it the room.
        QEvent measureAgain(QEvent::StyleChange);
        QCoreApplication::sendEvent(list, &measureAgain);
        list->updateGeometry();
    }
    keepNoted(list, value);
    if (value)
        watchPicks(list, &QComboBox::currentIndexChanged);
}

void Note(QListWidget *list, const std::optional<int> &value)
{
    if (!value && !Noted(list))
        return;
    noteAsToolTip(list, value);
    if (value)
        watchPicks(list, &QListWidget::currentRowChanged);
}

void Note(RadioGroup *list, const std::optional<int> &value)
{
    if (!value && !Noted(list))
        return;
    noteAsToolTip(list, value);
    // Said on the page too, below the buttons, as a list says it in its box.
    list->setNote(value ? UnlistedValueText(*value) : QString());
    if (value)
        watchPicks(list, &RadioGroup::clicked);
}

std::optional<int> Noted(const QWidget *list)
{
    const QVariant value = list ? list->property(kNotedValue) : QVariant();
    return value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
}

} // namespace items

QString UnlistedValueText(qint64 value)
{
    return QStringLiteral("%1: not one of this list's values").arg(value);
}

namespace {

// The line after the controls in `box` that tells a value none of them shows: made the first time
// one is told (`made` says so), none before.
QLabel *noteLine(QWidget *box, bool make, bool *made)
{
    *made = false;
    if (!box || !box->layout())
        return nullptr;
    auto *line = box->findChild<QLabel *>(QStringLiteral("lblNote"), Qt::FindDirectChildrenOnly);
    if (!line && make) {
        line = new QLabel(box);
        line->setObjectName(QStringLiteral("lblNote"));
        box->layout()->addWidget(line);
        *made = true;
    }
    return line;
}

void tell(QLabel *line, const std::optional<qint64> &value)
{
    line->setText(value ? UnlistedValueText(*value) : QString());
    line->setVisible(value.has_value());
}

} // namespace

void NoteNoButton(QButtonGroup *group, const std::optional<qint64> &value)
{
    const QList<QAbstractButton *> buttons = group->buttons();
    bool made = false;
    QLabel *line = noteLine(buttons.isEmpty() ? nullptr : buttons.first()->parentWidget(), value.has_value(), &made);
    if (!line)
        return;
    if (made)
        QObject::connect(group, &QButtonGroup::idClicked, line, [line] { line->hide(); });
    tell(line, value);
}

void NoteNoPosition(QAbstractSlider *slider, const std::optional<qint64> &value)
{
    bool made = false;
    QLabel *line = noteLine(slider->parentWidget(), value.has_value(), &made);
    if (!line)
        return;
    if (made)
        QObject::connect(slider, &QAbstractSlider::actionTriggered, line, [line] { line->hide(); });
    tell(line, value);
}

bool CheckButtonOrTell(QButtonGroup *group, qint64 value, bool quiet)
{
    const bool idRange = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
    if (QAbstractButton *button = idRange && value != -1 ? group->button(int(value)) : nullptr) {
        const QSignalBlocker blocker(quiet ? button : nullptr);
        button->setChecked(true);
        NoteNoButton(group, std::nullopt);
        return true;
    }
    NoteNoButton(group, value);
    // An exclusive group refuses to uncheck its last checked button.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    for (QAbstractButton *button : group->buttons())
        button->setChecked(false);
    group->setExclusive(exclusive);
    return false;
}

int ListWidthTelling(TextValueTable rows, int value)
{
    QComboBox list;
    FillStringsTable(&list, rows);
    list.setCurrentIndex(-1);
    list.setPlaceholderText(UnlistedValueText(value));
    return list.sizeHint().width();
}

std::optional<int> ShownValue(const QObject *list)
{
    const QVariant value = list ? list->property("orvikShownValue") : QVariant();
    return value.isValid() ? std::optional<int>(value.toInt()) : std::nullopt;
}

void SetShownValue(QObject *list, const std::optional<int> &value)
{
    list->setProperty("orvikShownValue", value ? QVariant(*value) : QVariant());
}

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

void SelectRowOrTell(QComboBox *list, int position, std::optional<int> none)
{
    const QSignalBlocker quiet(list);
    const bool listed = position >= 0 && position < list->count();
    list->setCurrentIndex(listed ? position : -1);
    items::Note(list, listed || position == none ? std::nullopt : std::optional<int>(position));
}

} // namespace orvik
