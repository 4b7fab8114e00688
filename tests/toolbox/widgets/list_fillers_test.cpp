#include "toolbox/tables/si_name_tables.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

// Counts every way the panel's click logic could be reached.
struct ClickCounter
{
    int count = 0;

    void watch(QComboBox *combo)
    {
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [this] { ++count; });
        QObject::connect(combo, &QComboBox::activated, combo, [this] { ++count; });
    }
    void watch(RadioGroup *group)
    {
        QObject::connect(group, &RadioGroup::clicked, group, [this] { ++count; });
    }
};

TEST(ListFillers, FillComboSelectsTheFirstItemWithoutRunningTheHandler)
{
    QComboBox combo;
    combo.addItem(QStringLiteral("old"), 99);
    ClickCounter clicks;
    clicks.watch(&combo);

    FillCombo3(&combo, 0, "8M", 1, QStringLiteral("7M"), 2, "6M");

    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(1), QStringLiteral("7M"));
    EXPECT_EQ(items::Value(&combo, 2), 2);
    EXPECT_EQ(clicks.count, 0);

    // The handler stays attached for the operator's own choices.
    combo.setCurrentIndex(2);
    EXPECT_GT(clicks.count, 0);
}

TEST(ListFillers, FillStringsOnlyAppends)
{
    QListWidget list;
    AddStringObject(&list, QStringLiteral("kept"), 42);
    FillStrings4(&list, 1, "a", 2, "b", 3, "c", 4, "d");
    ASSERT_EQ(list.count(), 5);
    EXPECT_EQ(list.item(0)->text(), QStringLiteral("kept"));
    EXPECT_EQ(items::Value(&list, 4), 4);
    EXPECT_EQ(list.currentRow(), -1);

    QComboBox combo;
    FillStrings2(&combo, 7, "x", 8, "y");
    EXPECT_EQ(combo.count(), 2);
}

TEST(ListFillers, FillRadioGroupRefillsAndSelectsSilently)
{
    RadioGroup group;
    FillRadioGroup2(&group, 10, "on", 11, "off");
    ClickCounter clicks;
    clicks.watch(&group);
    FillRadioGroup3(&group, 0, "QPSK", 1, "16QAM", 2, "64QAM");
    ASSERT_EQ(group.count(), 3);
    EXPECT_EQ(group.itemIndex(), 0);
    EXPECT_EQ(group.itemText(2), QStringLiteral("64QAM"));
    EXPECT_EQ(clicks.count, 0);

    group.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group));
    QTest::mouseClick(group.button(2), Qt::LeftButton);
    EXPECT_EQ(group.itemIndex(), 2);
    EXPECT_EQ(clicks.count, 1);
    EXPECT_EQ(SelectedObject(&group, 0xFF), 2);
    group.setItemIndex(-1);
    EXPECT_EQ(SelectedObject(&group, 0xFF), 0xFF);
}

TEST(ListFillers, TableFillAndValueLookups)
{
    QComboBox combo;
    FillStringsTable(&combo, CableModulationNames);
    ASSERT_EQ(combo.count(), 5);
    EXPECT_EQ(combo.itemText(2), QStringLiteral("64 QAM"));

    // The first item carrying the value; an unknown value is in no row.
    EXPECT_EQ(IndexOfObject(&combo, 1), 0);
    EXPECT_EQ(IndexOfObject(&combo, 77), -1);
    EXPECT_EQ(IndexOfObject(&combo, 5), 4);

    ClickCounter clicks;
    clicks.watch(&combo);
    SelectByObject(&combo, 4);
    EXPECT_EQ(combo.currentText(), QStringLiteral("128 QAM"));
    EXPECT_EQ(SelectedObject(&combo, 0xFF), 4);
    // A value read that no row holds shows no row, and is collected as read.
    SelectByObject(&combo, 200);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.currentText(), QString());
    EXPECT_EQ(SelectedObject(&combo, 200), 200);
    EXPECT_EQ(SelectedObject(&combo, 0xFFFFFFFF), 0xFFFFFFFF);
    EXPECT_EQ(clicks.count, 0);

    // The same for a list widget and a radio group.
    QListWidget list;
    FillStringsTable(&list, CableModulationNames);
    SelectByObject(&list, 77);
    EXPECT_EQ(list.currentRow(), -1);
    EXPECT_EQ(SelectedObject(&list, 77), 77);
    RadioGroup group;
    FillStringsTable(&group, CableModulationNames);
    SelectByObject(&group, 77);
    EXPECT_EQ(group.itemIndex(), -1);
    EXPECT_EQ(SelectedObject(&group, 77), 77);
}

// A refill keeps the value held where the new rows carry it; a list that showed no row (or whose
// value the new rows lack) shows no row; only a list filled for the first time shows row 0.
TEST(ListFillers, RefillKeepingValueNeverPutsAnotherRowInPlaceOfTheValue)
{
    static constexpr TTextValue kWide[] = {{"a", 1}, {"b", 2}, {"c", 3}};
    static constexpr TTextValue kNarrow[] = {{"b", 2}, {"c", 3}};
    QComboBox combo;
    ClickCounter clicks;
    clicks.watch(&combo);
    RefillKeepingValue(&combo, kWide);
    EXPECT_EQ(combo.currentIndex(), 0) << "first fill";

    SelectByObject(&combo, 3);
    RefillKeepingValue(&combo, kNarrow);
    EXPECT_EQ(combo.currentText(), QStringLiteral("c")) << "the value held, in its new row";

    SelectByObject(&combo, 9); // read, in no row
    RefillKeepingValue(&combo, kWide);
    EXPECT_EQ(combo.currentIndex(), -1) << "a list that showed no row keeps none";

    SelectByObject(&combo, 1);
    RefillKeepingValue(&combo, kNarrow);
    EXPECT_EQ(combo.currentIndex(), -1) << "the new rows lack the value held";
    EXPECT_EQ(clicks.count, 0);

    QListWidget list;
    RefillKeepingValue(&list, kWide);
    EXPECT_EQ(list.currentRow(), 0) << "first fill";
    SelectByObject(&list, 9);
    RefillKeepingValue(&list, kNarrow);
    EXPECT_EQ(list.currentRow(), -1);
}

// A list shown a value read before its rows came (empty until a variant is known, or with rows that
// lack the value) shows that value once rows hold it, and no row while none does: never the first
// row in its place. A value picked by the operator stays as picked.
TEST(ListFillers, ARefillAfterAReadShowsTheValueReadOrNoRow)
{
    static constexpr TTextValue kFourteen[] = {{"a", 0}, {"b", 5}, {"c", 7}, {"d", 13}};
    static constexpr TTextValue kTwo[] = {{"x", 2}, {"y", 3}};
    for (int read : {0, 5, 13}) {
        SCOPED_TRACE(read);
        QComboBox combo;
        SelectByObject(&combo, read); // the Get, before the variant
        EXPECT_EQ(combo.currentIndex(), -1);
        RefillKeepingValue(&combo, kFourteen);
        EXPECT_EQ(combo.currentData().toInt(), read);
        EXPECT_EQ(SelectedObject(&combo, -1), read);
    }
    QComboBox combo;
    SelectByObject(&combo, 13);
    RefillKeepingValue(&combo, kTwo);
    EXPECT_EQ(combo.currentIndex(), -1) << "no row holds it";
    EXPECT_EQ(SelectedObject(&combo, 13), 13);
    RefillKeepingValue(&combo, kFourteen);
    EXPECT_EQ(combo.currentData().toInt(), 13) << "the value read, once a row holds it";
    combo.setCurrentIndex(1); // the operator's pick
    RefillKeepingValue(&combo, kTwo);
    RefillKeepingValue(&combo, kFourteen);
    EXPECT_EQ(combo.currentData().toInt(), 13) << "a pick the rows lost gives way to the value read";
    combo.setCurrentIndex(1);
    RefillKeepingValue(&combo, kFourteen);
    EXPECT_EQ(combo.currentData().toInt(), 5) << "a pick the rows hold stays";

    RadioGroup group;
    SelectByObject(&group, 5);
    RefillKeepingValue(&group, kFourteen);
    EXPECT_EQ(SelectedObject(&group, -1), 5);
}

} // namespace

namespace {

// A list that shows no row for a value the unit gave says which value it is, as a combo box's
// placeholder or a list's or group's tooltip; a row selected, by the kit or the operator, takes the
// note away, and a refill whose rows carry the noted value shows it.
TEST(ListFillers, AListShowingNoRowSaysWhichValueItIs)
{
    static constexpr TTextValue kWide[] = {{"a", 1}, {"b", 2}, {"c", 3}};
    static constexpr TTextValue kNarrow[] = {{"b", 2}, {"c", 3}};
    QComboBox combo;
    FillStringsTable(&combo, kNarrow);
    SelectByObject(&combo, 1);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("1: not one of this list's values"));
    SelectByObject(&combo, 3);
    EXPECT_EQ(combo.placeholderText(), QString());

    // A refill that loses the value held notes it; one whose rows carry the noted value shows it.
    RefillKeepingValue(&combo, kWide);
    SelectByObject(&combo, 1);
    RefillKeepingValue(&combo, kNarrow);
    EXPECT_EQ(combo.currentIndex(), -1);
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("1: not one of this list's values"));
    RefillKeepingValue(&combo, kWide);
    EXPECT_EQ(combo.currentText(), QStringLiteral("a"));
    EXPECT_EQ(combo.placeholderText(), QString());

    // The operator's pick takes the note away; so does a list emptied of its value by hand.
    SelectByObject(&combo, 9);
    combo.setCurrentIndex(1);
    EXPECT_EQ(combo.placeholderText(), QString());
    SelectByObject(&combo, 9);
    ShowNoRow(&combo);
    EXPECT_EQ(combo.placeholderText(), QString());
    RefillKeepingValue(&combo, kNarrow);
    EXPECT_EQ(combo.currentIndex(), -1) << "nothing noted: no value comes back";

    // A list widget and a radio group say it as their tooltip and get their own back.
    QListWidget list;
    list.setToolTip(QStringLiteral("own"));
    FillStringsTable(&list, kWide);
    SelectByObject(&list, 7);
    EXPECT_EQ(list.toolTip(), QStringLiteral("7: not one of this list's values"));
    list.setCurrentRow(0);
    EXPECT_EQ(list.toolTip(), QStringLiteral("own"));
    RadioGroup group;
    FillStringsTable(&group, kWide);
    SelectByObject(&group, 7);
    EXPECT_EQ(group.toolTip(), QStringLiteral("7: not one of this list's values"));
    SelectByObject(&group, 2);
    EXPECT_EQ(group.toolTip(), QString());
}

// A note is seen whole on the page: a list's box grows to hold it once shown (and gives the room
// back when the note goes), a radio group says it below its buttons.
TEST(ListFillers, ANoteIsSeenWholeInTheBoxOrBelowTheButtons)
{
    static constexpr TTextValue kWide[] = {{"a", 1}, {"b", 2}, {"c", 3}};
    static constexpr TTextValue kNarrow[] = {{"b", 2}, {"c", 3}};
    QWidget form;
    auto *combo = new QComboBox(&form);
    FillStringsTable(combo, kNarrow);
    auto *group = new RadioGroup(&form);
    FillStringsTable(group, kWide);
    form.show();
    const int plain = combo->sizeHint().width();
    SelectByObject(combo, 12345);
    const int text = combo->fontMetrics().horizontalAdvance(UnlistedValueText(12345));
    EXPECT_GT(combo->sizeHint().width(), text);
    EXPECT_GT(combo->minimumSizeHint().width(), text) << "a layout may not squeeze it below the note";
    SelectByObject(combo, 3);
    EXPECT_EQ(combo->sizeHint().width(), plain);

    auto *note = group->findChild<QLabel *>(QStringLiteral("lblNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    SelectByObject(group, 7);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("7: not one of this list's values"));
    group->button(0)->click(); // the operator's pick takes it away
    EXPECT_FALSE(note->isVisible());
}

} // namespace
