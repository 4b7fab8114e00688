/*
 * Checks that the serial port dialog starts on COM1 and that the chosen radio button decides both
 * the port name and the configured device path.
 */
#include "shell/dialogs/about_box6.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

namespace orvik {
namespace {

TEST(AboutBox6, ChoiceMapsToConfiguredSerialPorts)
{
    TAboutBox6 box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("COM"));
    EXPECT_TRUE(box.RadioButton1()->isChecked());
    EXPECT_EQ(box.ChosenPortName(), QStringLiteral("COM1"));
    EXPECT_FALSE(SerialPortPath(QStringLiteral("COM1")).isEmpty());
    // The mapping is set outside the dialog, which already exists; ChosenPortPath must still
    // return the new path once COM2 is picked.
    SetSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB3"));
    box.RadioButton2()->click();
    EXPECT_EQ(box.ChosenPortName(), QStringLiteral("COM2"));
    EXPECT_EQ(box.ChosenPortPath(), QStringLiteral("/dev/ttyUSB3"));
}

} // namespace
} // namespace orvik
