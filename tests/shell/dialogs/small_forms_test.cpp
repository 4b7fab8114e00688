#include "shell/dialogs/about_box6.h"
#include "shell/dialogs/frm_progress.h"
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

TEST(FrmProgress, StepsWrapAndClosesAfterItsTimeout)
{
    TfrmProgress form;
    EXPECT_EQ(form.TimeoutMs(), 30000);
    form.ProgressBar1()->setMaximum(13);
    form.ProgressBar1()->setValue(0);
    form.show();
    for (int i = 0; i < 13; ++i)
        form.Timer1Timer();
    EXPECT_EQ(form.ProgressBar1()->value(), 13);
    form.Timer1Timer(); // the 14th tick starts again at 0
    EXPECT_EQ(form.ProgressBar1()->value(), 0);
    EXPECT_TRUE(form.isVisible());

    form.SetTimeoutMs(50);
    QTest::qWait(80);
    form.Timer1Timer();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Timer1()->isActive());
}

TEST(FrmProgress, ModalShowEndsByItself)
{
    TfrmProgress form;
    form.SetTimeoutMs(100);
    form.Timer1()->setInterval(20);
    QElapsedTimer elapsed;
    elapsed.start();
    form.exec();
    EXPECT_GE(elapsed.elapsed(), 100);
}

TEST(AboutBox6, ChoiceMapsToConfiguredSerialPorts)
{
    TAboutBox6 box;
    EXPECT_EQ(box.windowTitle(), QStringLiteral("COM"));
    EXPECT_TRUE(box.RadioButton1()->isChecked());
    EXPECT_EQ(box.ChosenPortName(), QStringLiteral("COM1"));
    EXPECT_FALSE(SerialPortPath(QStringLiteral("COM1")).isEmpty());
    SetSerialPortPath(QStringLiteral("COM2"), QStringLiteral("/dev/ttyUSB3"));
    box.RadioButton2()->click();
    EXPECT_EQ(box.ChosenPortName(), QStringLiteral("COM2"));
    EXPECT_EQ(box.ChosenPortPath(), QStringLiteral("/dev/ttyUSB3"));
}

} // namespace
} // namespace orvik
