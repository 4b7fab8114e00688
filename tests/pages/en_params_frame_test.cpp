#include "pages/en_params_frame.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <gtest/gtest.h>

#include <functional>

namespace orvik::test {
namespace {

using pages::EncChannelRecord;
using pages::EncPictureRecord;
using pages::TfmEnParams;

QStringList enComboTexts(const QComboBox *box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts << box->itemText(i);
    return texts;
}

TEST(EnParamsFrameTest, InitSelectsTheDefaultsAndKeepsMpeg4ChoicesOff)
{
    TfmEnParams frame;
    frame.Init();
    EXPECT_EQ(frame.tvStandard()->currentText(), QStringLiteral("PAL_B"));
    EXPECT_EQ(frame.videoBitrate()->currentText(), QStringLiteral("19\tMbps"));
    EXPECT_EQ(frame.videoBitrate()->count(), 152);
    EXPECT_EQ(frame.displaySize()->currentText(), QStringLiteral("720*576"));
    EXPECT_EQ(frame.frameRate()->currentText(), QStringLiteral("25fps"));
    EXPECT_FALSE(frame.maxVideoBitrate()->isEnabled());
    EXPECT_FALSE(frame.audioFormat()->button(16)->isEnabled());
    EXPECT_FALSE(frame.encStandard()->button(1)->isEnabled());
    frame.EnableMpeg4Options();
    EXPECT_TRUE(frame.audioFormat()->button(16)->isEnabled());
    EXPECT_TRUE(frame.encStandard()->button(1)->isEnabled());

    // The operator's clicks: MPEG4 rebuilds the lists, VBR frees the maximum bit rate.
    frame.encStandard()->button(1)->click();
    EXPECT_EQ(enComboTexts(frame.frameRate()), (QStringList{QStringLiteral(" 8fps"), QStringLiteral("12fps"), QStringLiteral("25fps")}));
    frame.tvStandard()->setCurrentIndex(frame.tvStandard()->findText(QStringLiteral("NTSC_M")));
    EXPECT_EQ(enComboTexts(frame.frameRate()), (QStringList{QStringLiteral("10fps"), QStringLiteral("15fps"), QStringLiteral("30fps"), QStringLiteral("60fps")}));
    EXPECT_EQ(frame.frameRate()->currentText(), QStringLiteral("10fps"));
    frame.bitrateMode()->button(0)->click();
    EXPECT_TRUE(frame.maxVideoBitrate()->isEnabled());
}

TEST(EnParamsFrameTest, RecordsRoundTripThroughTheControls)
{
    TfmEnParams frame;
    frame.Init();
    EncChannelRecord channel;
    channel.videoBitrate = 4500;
    channel.displayWidth = 352;
    channel.displayHeight = 480;
    channel.maxVideoBitrate = 6000;
    channel.audioPid = 0x0101;
    channel.videoPid = 0x0100;
    channel.pcrPid = 0x1FFE; // four digits survive the edit
    channel.sharpness = 2;
    channel.audioBitrate = 12;
    channel.gopBFrames = 2;
    channel.encStandard = 1;
    channel.aspectRatio = 4;
    channel.mpeg4Profile = 1;
    channel.tvStandard = 3;
    channel.bitrateMode = 0;
    channel.frameRate = 15;
    channel.sampleRate = 9;
    channel.audioFormat = 16;
    channel.audioGain = 16;
    channel.filterNullPkt = 1;
    EncPictureRecord picture;
    picture.brightness = 255;
    picture.contrast = 1;
    picture.saturation = 128;
    picture.hue = -128; // the lowest a signed byte holds stays -128
    picture.provider = "Provider";

    frame.FillFromRecords(channel, picture);
    EXPECT_EQ(frame.videoPidEdit()->text(), QStringLiteral("0100"));
    EXPECT_TRUE(frame.maxVideoBitrate()->isEnabled());
    EncChannelRecord builtChannel;
    EncPictureRecord builtPicture;
    ASSERT_TRUE(frame.BuildRecords(builtChannel, builtPicture));
    EXPECT_EQ(builtChannel, channel);
    EXPECT_EQ(builtPicture, picture);

    picture.hue = 127;
    frame.FillFromRecords(channel, picture);
    ASSERT_TRUE(frame.BuildRecords(builtChannel, builtPicture));
    EXPECT_EQ(builtPicture.hue, 127);

    // Values no item carries show no item and go back as read: a video standard of 0 stays 0, never
    // the list's first item.
    EncChannelRecord unknown = channel;
    unknown.tvStandard = 0;
    unknown.encStandard = 0;
    frame.FillFromRecords(unknown, picture);
    EXPECT_EQ(frame.tvStandard()->currentIndex(), -1);
    ASSERT_TRUE(frame.BuildRecords(builtChannel, builtPicture));
    EXPECT_EQ(builtChannel, unknown);

    // A radio group that shows no button for its value says which value it is, on the page, and
    // goes back as read; a value with a button takes the line away.
    auto *formats = frame.findChild<QGroupBox *>(QStringLiteral("rgAUDIO_FORMAT"));
    ASSERT_NE(formats, nullptr);
    const auto note = [formats] {
        const auto *line = formats->findChild<QLabel *>(QStringLiteral("lblNote"));
        return line && line->isVisibleTo(formats) ? line->text() : QString();
    };
    unknown.audioFormat = 77;
    frame.FillFromRecords(unknown, picture);
    EXPECT_EQ(note(), QStringLiteral("77: not one of this list's values"));
    ASSERT_TRUE(frame.BuildRecords(builtChannel, builtPicture));
    EXPECT_EQ(builtChannel.audioFormat, 77);
    frame.FillFromRecords(channel, picture);
    EXPECT_EQ(note(), QString());
}

// A standard clicked refills the lists that follow it: each keeps the value read where its new items
// carry it, else shows no item and sends the value read; only the operator's pick changes it. A gain
// past its bar and a filter flag of 5 go back as read while the operator leaves them.
TEST(EnParamsFrameTest, ListsRefilledByAStandardKeepTheValueRead)
{
    TfmEnParams frame;
    frame.Init();
    frame.EnableMpeg4Options();
    EncChannelRecord channel;
    channel.videoBitrate = 4500;
    channel.maxVideoBitrate = 6000;
    channel.displayWidth = 352;
    channel.displayHeight = 288;
    channel.tvStandard = 5; // PAL_B
    channel.encStandard = 0;
    channel.frameRate = 25;
    channel.aspectRatio = 3;
    channel.sharpness = 2;
    channel.audioBitrate = 12;
    channel.gopBFrames = 2;
    channel.mpeg4Profile = 1;
    channel.bitrateMode = 0;
    channel.sampleRate = 9;
    channel.audioFormat = 2;
    channel.audioGain = 20; // the bar ends at 16
    channel.filterNullPkt = 5;
    EncPictureRecord picture;
    frame.FillFromRecords(channel, picture);
    EncChannelRecord built;
    EncPictureRecord builtPicture;
    ASSERT_TRUE(frame.BuildRecords(built, builtPicture));
    EXPECT_EQ(built, channel);

    struct Case {
        const char *what;
        std::function<void()> operatorDoes;
        std::function<void(EncChannelRecord &)> changes;
        int frameRateIndex; // -1: no item, the value read noted
    };
    const Case cases[] = {
        {"MPEG4 clicked: its lists carry 25 fps, 352*288 and ratio 3",
         [&] { frame.encStandard()->button(1)->click(); }, [](EncChannelRecord &c) { c.encStandard = 1; }, 2},
        {"NTSC_M chosen: no 25 fps, no 352*288 in its lists",
         [&] { frame.tvStandard()->setCurrentIndex(frame.tvStandard()->findText(QStringLiteral("NTSC_M"))); },
         [](EncChannelRecord &c) { c.tvStandard = 1; }, -1},
        {"30 fps picked", [&] { frame.frameRate()->setCurrentIndex(frame.frameRate()->findData(30)); },
         [](EncChannelRecord &c) { c.frameRate = 30; }, 2},
    };
    EncChannelRecord wanted = channel;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.operatorDoes();
        c.changes(wanted);
        EXPECT_EQ(frame.frameRate()->currentIndex(), c.frameRateIndex);
        ASSERT_TRUE(frame.BuildRecords(built, builtPicture));
        EXPECT_EQ(built, wanted);
    }
}

TEST(EnParamsFrameTest, AnUnreadablePidBuildsNothing)
{
    TfmEnParams frame;
    frame.Init();
    EncChannelRecord channel;
    channel.videoPid = 0x0777;
    EncPictureRecord picture;
    picture.provider = "Kept";
    frame.videoPidEdit()->setText(QStringLiteral("XYZ"));
    QString error;
    EXPECT_FALSE(frame.BuildRecords(channel, picture, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(channel.videoPid, 0x0777);
    EXPECT_EQ(picture.provider, QByteArray("Kept"));
}

} // namespace
} // namespace orvik::test
