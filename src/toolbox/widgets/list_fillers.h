#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QLatin1String>
#include <QtCore/QString>
#include <QtWidgets/QAbstractSlider>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

// Choice lists whose items carry a device value as their object: combo boxes, list widgets and
// radio groups. A value read from a device selects the item that carries it; when no item does, the
// list shows no row (never another row's value), and whoever collects the list gives back the value
// read for it: SelectedObject(list, valueRead). The selected item's object is the value to send.

namespace orvik {

// The item lists the fillers work on; each kind keeps the value in its own item data.
namespace items {
void Clear(QComboBox *list);
void Clear(QListWidget *list);
void Clear(RadioGroup *list);
void Add(QComboBox *list, const QString &text, int value);
void Add(QListWidget *list, const QString &text, int value);
void Add(RadioGroup *list, const QString &text, int value);
int Count(const QComboBox *list);
int Count(const QListWidget *list);
int Count(const RadioGroup *list);
int Value(const QComboBox *list, int index);
int Value(const QListWidget *list, int index);
int Value(const RadioGroup *list, int index);
int Selected(const QComboBox *list);
int Selected(const QListWidget *list);
int Selected(const RadioGroup *list);
void Select(QComboBox *list, int index);
void Select(QListWidget *list, int index);
void Select(RadioGroup *list, int index);
// Tells, or stops telling, the value the list shows no row for: a combo box as its placeholder
// (seen only while no row is selected), a list widget as its tooltip (its own tooltip comes back once
// the note goes), a radio group as its tooltip and on the page below its buttons (RadioGroup::setNote). The operator's pick of a row takes the note away.
void Note(QComboBox *list, const std::optional<int> &value);
void Note(QListWidget *list, const std::optional<int> &value);
void Note(RadioGroup *list, const std::optional<int> &value);
// The value noted, if any.
std::optional<int> Noted(const QWidget *list);
} // namespace items

// What a list that shows no row for a value says of it: "7: not one of this list's values".
QString UnlistedValueText(qint64 value);

// The width a list with these rows asks for while it tells `value` in its box (a value no row
// holds): for lists laid out in fixed columns, whose column must hold the note whole.
int ListWidthTelling(TextValueTable rows, int value);

// A hand-made group of radio buttons (a QButtonGroup whose ids are the values) that shows no button
// for the value read: says so on the page, in a line after the buttons in their box ("7: not one of
// this list's values"); none takes the line away, and so does the operator's click on a button.
void NoteNoButton(QButtonGroup *group, const std::optional<qint64> &value);

// A slider whose positions stand for device codes, shown a value read that no position stands for:
// it cannot show no position, so a line after it in its own box tells the value ("9: not one of this
// list's values") while the field keeps it as read; none takes the line away, and so does the
// operator's move of the slider. The slider lives alone in its box.
void NoteNoPosition(QAbstractSlider *slider, const std::optional<qint64> &value);

// Loads a device value into a hand-made group whose button ids are the values: checks the button of
// the value (with the button's signals blocked when `quiet`), or, when no button has it, checks none
// and says so below the buttons (NoteNoButton), so no other button stands for the unit's setting and
// whoever collects the group gives back the value read. True when a button holds the value.
bool CheckButtonOrTell(QButtonGroup *group, qint64 value, bool quiet = false);

// The value a list was last shown from a device (SelectByObject), also while the operator's pick or
// no row shows; none for a list never shown one, or shown no row since (ShowNoRow).
std::optional<int> ShownValue(const QObject *list);
void SetShownValue(QObject *list, const std::optional<int> &value);

template <typename List>
concept ValueItemList = requires(List *list, const List *constList) {
    items::Clear(list);
    items::Add(list, QString(), 0);
    items::Count(constList);
    items::Value(constList, 0);
    items::Note(list, std::optional<int>());
};

// Clears the list and adds the rows in order, each with its value as the item's object.
template <ValueItemList List>
void FillStringsTable(List *list, TextValueTable rows)
{
    items::Clear(list);
    for (const TTextValue &row : rows)
        items::Add(list, QString::fromUtf8(row.text), row.value);
}

// The index of the first item whose object is the value; -1 when none has it.
template <ValueItemList List>
int IndexOfObject(const List *list, int value)
{
    for (int i = 0; i < items::Count(list); ++i) {
        if (items::Value(list, i) == value)
            return i;
    }
    return -1;
}

// The value a list stands for before a refill: its selected row's (the value read, or the
// operator's pick), else the value read that no row held and that it notes (a list shown a read value
// before its rows came, see SelectByObject); none for a list showing no row and noting nothing.
template <ValueItemList List>
std::optional<int> HeldValue(const List *list)
{
    const int index = items::Selected(list);
    if (index >= 0 && index < items::Count(list))
        return items::Value(list, index);
    if (const std::optional<int> noted = items::Noted(list))
        return noted;
    return ShownValue(list);
}

// After a refill: the held value shows where the new rows carry it; a pick the new rows lack gives
// way to the value read where they carry that; else the list shows no row and notes the value read
// (or the value held, with none read), which is what whoever collects it gives back. A list that held
// none keeps what the fill chose.
template <ValueItemList List>
void ReselectHeld(List *list, std::optional<int> held)
{
    if (!held)
        return;
    const QSignalBlocker quiet(list);
    int index = IndexOfObject(list, *held);
    const std::optional<int> read = ShownValue(list);
    if (index < 0 && read)
        index = IndexOfObject(list, *read);
    items::Select(list, index);
    items::Note(list, index < 0 ? (read ? read : held) : std::nullopt);
}

// Refills a list that follows a variant, mode or standard: the rows in order, the list's signals
// blocked, and the value it stands for (HeldValue) stays selected where the new rows carry it. A list
// whose value the new rows lack shows no row and notes the value it lost; one that showed no row and
// noted nothing shows no row; only a list filled for the first time shows its first row. A refill
// after a read, or after the operator's pick, never puts another row in place of the value read or
// typed.
template <ValueItemList List>
void RefillKeepingValue(List *list, TextValueTable rows)
{
    const QSignalBlocker quiet(list);
    const bool firstFill = items::Count(list) == 0;
    const std::optional<int> held = HeldValue(list);
    FillStringsTable(list, rows);
    if (held) {
        ReselectHeld(list, held);
        return;
    }
    items::Select(list, firstFill && items::Count(list) > 0 ? 0 : -1);
    items::Note(list, std::nullopt);
}

// Refills a list on the operator's own choice of what its rows depend on (a standard, annex or mode
// picked): the rows in order, the list's signals blocked, the first row selected and no value noted.
// The value read belongs to the rows the unit had, so it gives way; it stays the list's ShownValue.
template <ValueItemList List>
void RefillFirstRow(List *list, TextValueTable rows)
{
    const QSignalBlocker quiet(list);
    FillStringsTable(list, rows);
    items::Select(list, items::Count(list) > 0 ? 0 : -1);
    items::Note(list, std::nullopt);
}

// Adds one item with the value as its object.
template <ValueItemList List>
void AddStringObject(List *list, const QString &text, int value)
{
    items::Add(list, text, value);
}

// Loads a device value into a choice: selects the item that carries it, or no row when none does,
// with the list's signals blocked, so the panel's click logic does not run. A list showing no row
// says which value it is ("7: not one of this list's values"), so an empty box never hides the
// unit's setting, and collects as the value read: SelectedObject(list, valueRead).
template <ValueItemList List>
void SelectByObject(List *list, int value)
{
    const QSignalBlocker blocker(list);
    const int index = IndexOfObject(list, value);
    items::Select(list, index);
    items::Note(list, index < 0 ? std::optional<int>(value) : std::nullopt);
    SetShownValue(list, value);
}

// Shows no row, and no note: the list holds no value (not read, or forgotten).
template <ValueItemList List>
void ShowNoRow(List *list)
{
    items::Select(list, -1);
    items::Note(list, std::nullopt);
    SetShownValue(list, std::nullopt);
}

// After a handler selected a device value by hand (setCurrentIndex(findData(value))): notes the
// value when the list shows no row for it, else clears the note.
template <ValueItemList List>
void NoteUnlistedValue(List *list, int value)
{
    const int index = items::Selected(list);
    const bool shows = index >= 0 && index < items::Count(list);
    items::Note(list, shows ? std::nullopt : std::optional<int>(value));
}

// The object of the selected item, or noneValue when nothing is selected: the value read for a list
// shown from a device value, else the field's none (0xFF for byte fields, 0xFFFF for 16-bit fields,
// 0xFFFFFFFF for 32-bit fields).
template <ValueItemList List>
qint64 SelectedObject(const List *list, qint64 noneValue)
{
    const int index = items::Selected(list);
    return index >= 0 && index < items::Count(list) ? items::Value(list, index) : noneValue;
}

// A (value, text) pair of the fixed-arity fillers below.
struct ValueText
{
    int value;
    QString text;
};

// Combo: clears, adds the pairs in order, selects item 0 with signals blocked.
void FillComboPairs(QComboBox *combo, std::span<const ValueText> pairs);
// Radio group: the same.
void FillRadioGroupPairs(RadioGroup *group, std::span<const ValueText> pairs);

// Strings: only appends the pairs, no clearing, no selection.
template <ValueItemList List>
void FillStringsPairs(List *list, std::span<const ValueText> pairs)
{
    for (const ValueText &pair : pairs)
        items::Add(list, pair.text, pair.value);
}

namespace detail {

inline QString fillerText(const char *text) { return QString::fromUtf8(text); }
inline QString fillerText(const QString &text) { return text; }
inline QString fillerText(QLatin1String text) { return QString(text); }

inline void collectPairs(std::vector<ValueText> &) {}

template <typename Value, typename Text, typename... Rest>
void collectPairs(std::vector<ValueText> &out, const Value &value, const Text &text, const Rest &...rest)
{
    out.push_back(ValueText{static_cast<int>(value), fillerText(text)});
    collectPairs(out, rest...);
}

struct ComboFill
{
    void operator()(QComboBox *combo, std::span<const ValueText> pairs) const { FillComboPairs(combo, pairs); }
};

struct RadioGroupFill
{
    void operator()(RadioGroup *group, std::span<const ValueText> pairs) const { FillRadioGroupPairs(group, pairs); }
};

struct StringsFill
{
    template <ValueItemList List>
    void operator()(List *list, std::span<const ValueText> pairs) const { FillStringsPairs(list, pairs); }
};

} // namespace detail

// A filler for a fixed number of inline (value, text) pairs, value first:
//   FillCombo3(comboBandwidth, 0, "8M", 1, "7M", 2, "6M");
// A call with another number of arguments does not compile.
template <std::size_t Pairs, typename Fill>
struct FixedArityFiller
{
    template <typename Control, typename... Args>
    void operator()(Control *control, const Args &...args) const
    {
        static_assert(sizeof...(Args) == 2 * Pairs, "this filler takes a different number of (value, text) pairs");
        std::vector<ValueText> pairs;
        pairs.reserve(Pairs);
        detail::collectPairs(pairs, args...);
        Fill{}(control, pairs);
    }
};

inline constexpr FixedArityFiller<1, detail::ComboFill> FillCombo1{};
inline constexpr FixedArityFiller<2, detail::ComboFill> FillCombo2{};
inline constexpr FixedArityFiller<3, detail::ComboFill> FillCombo3{};
inline constexpr FixedArityFiller<4, detail::ComboFill> FillCombo4{};
inline constexpr FixedArityFiller<5, detail::ComboFill> FillCombo5{};
inline constexpr FixedArityFiller<6, detail::ComboFill> FillCombo6{};
inline constexpr FixedArityFiller<7, detail::ComboFill> FillCombo7{};
inline constexpr FixedArityFiller<8, detail::ComboFill> FillCombo8{};
inline constexpr FixedArityFiller<9, detail::ComboFill> FillCombo9{};
inline constexpr FixedArityFiller<10, detail::ComboFill> FillCombo10{};
inline constexpr FixedArityFiller<11, detail::ComboFill> FillCombo11{};
inline constexpr FixedArityFiller<14, detail::ComboFill> FillCombo14{};
inline constexpr FixedArityFiller<15, detail::ComboFill> FillCombo15{};

inline constexpr FixedArityFiller<2, detail::StringsFill> FillStrings2{};
inline constexpr FixedArityFiller<3, detail::StringsFill> FillStrings3{};
inline constexpr FixedArityFiller<4, detail::StringsFill> FillStrings4{};
inline constexpr FixedArityFiller<8, detail::StringsFill> FillStrings8{};
inline constexpr FixedArityFiller<12, detail::StringsFill> FillStrings12{};

inline constexpr FixedArityFiller<2, detail::RadioGroupFill> FillRadioGroup2{};
inline constexpr FixedArityFiller<3, detail::RadioGroupFill> FillRadioGroup3{};
inline constexpr FixedArityFiller<4, detail::RadioGroupFill> FillRadioGroup4{};
inline constexpr FixedArityFiller<5, detail::RadioGroupFill> FillRadioGroup5{};
inline constexpr FixedArityFiller<12, detail::RadioGroupFill> FillRadioGroup12{};

} // namespace orvik
