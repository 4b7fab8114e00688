#include "toolbox/widgets/control_arrays.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/fault_messages.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

using namespace orvik;

namespace {

TEST(FaultMessages, ConfirmSendIsTrueOnlyForYes)
{
    MessageBoxRecorder recorder;
    recorder.queueAnswers({QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel});
    EXPECT_TRUE(ConfirmSend());
    EXPECT_FALSE(ConfirmSend());
    EXPECT_FALSE(ConfirmSend());
    ASSERT_EQ(recorder.count(), 3);
    const MessageBoxRequest &request = recorder.requests().first();
    EXPECT_EQ(request.text, QStringLiteral("Do you want to send"));
    EXPECT_EQ(request.caption, QStringLiteral("ORVIK"));
    EXPECT_EQ(request.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

TEST(FaultMessages, ServerFaultsInTheLanguageSetAtStart)
{
    MessageBoxRecorder recorder;
    SetLanguage(kLanguageEnglish);
    ShowServerGetFault();
    ShowServerSetFault();
    EXPECT_EQ(recorder.texts(), (QStringList{QStringLiteral("Server Get Fault"), QStringLiteral("Server Set Fault")}));
    EXPECT_EQ(recorder.requests().last().caption, QStringLiteral("ORVIK"));
    EXPECT_EQ(recorder.requests().last().buttons, QMessageBox::Ok);

    SetLanguage(kLanguageChinese);
    ShowServerGetFault();
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(recorder.lastText(), QString::fromUtf8("从服务器读取失败  "));
    EXPECT_EQ(IntToText(-42), QStringLiteral("-42"));
}

TEST(ControlHelpers, ArraysAndSilentStates)
{
    QLineEdit e1, e2, e3, e4, e5, e6;
    std::array<QLineEdit *, 6> mac{};
    EXPECT_EQ(InitMacEdits(mac, &e1, &e2, &e3, &e4, &e5, &e6), 6);
    EXPECT_EQ(mac[0], &e1);
    EXPECT_EQ(mac[5], &e6);
    std::array<int, 5> row{};
    EXPECT_EQ(FillArray5(row, 1, 2, 3, 4, 5), 5);
    EXPECT_EQ(row[4], 5);

    QCheckBox box;
    int handled = 0;
    QObject::connect(&box, &QCheckBox::toggled, &box, [&] { ++handled; });
    SetCheckedSilently(&box, true);
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(handled, 0);

    RadioGroup group;
    FillRadioGroup3(&group, 10, "a", 20, "b", 30, "c");
    EXPECT_EQ(FindRadioButtonByValue(&group, 20), group.button(1));
    EXPECT_EQ(FindRadioButtonByValue(&group, 40), nullptr);
    CheckRadioPair(group.button(2), group.button(0), 0);
    EXPECT_EQ(group.itemIndex(), 0);

    TYesNoShape lamp;
    SetShapeColor(&lamp, 1, Qt::green, Qt::red);
    EXPECT_EQ(lamp.brushColor(), QColor(Qt::green));
    SetShapeColor(&lamp, 0, Qt::green, Qt::red);
    EXPECT_EQ(lamp.brushColor(), QColor(Qt::red));
}

TEST(ControlHelpers, SnapEditToTable)
{
    const GainTable channel = ChannelGainTable();
    const GainTable all = AllChannelGainTable();
    QLineEdit edit;
    const std::tuple<const GainTable *, const char *, const char *, std::uint32_t> cases[] = {
        {&channel, "0.25", "0.3", 23}, {&channel, "5", "2", 40},    {&channel, "-9", "-2", 0},
        {&channel, "2.05", "2", 40},   {&all, "-0.2", "0", 12},      {&all, "-20", "-16", 44},
        {&all, "10", "6", 0},          {&all, "-0.5", "-0.5", 13},
    };
    for (const auto &[table, typed, shown, code] : cases) {
        edit.setText(QString::fromLatin1(typed));
        EXPECT_EQ(SnapEditToTable(&edit, *table), code) << typed;
        EXPECT_EQ(edit.text(), QString::fromLatin1(shown)) << typed;
    }
    edit.setText(QStringLiteral("two"));
    EXPECT_THROW(SnapEditToTable(&edit, channel), ConversionError);
    EXPECT_EQ(edit.text(), QStringLiteral("two"));
}

TEST(ControlHelpers, NumericEditTakesDigitsOnly)
{
    QLineEdit edit;
    SetEditNumeric(&edit);
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));
    QTest::keyClicks(&edit, QStringLiteral("1a2.3"));
    EXPECT_EQ(edit.text(), QStringLiteral("123"));
}

} // namespace
