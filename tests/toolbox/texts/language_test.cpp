/*
 * Checks how the program-wide language number selects the English or Chinese form of a text, and
 * which texts ignore that number. Since the number is shared by the whole process, each test sets
 * the language it needs and leaves English behind for the next. Further checks cover the entries
 * of the string table, the channel titles and the version text.
 */
#include "toolbox/settings/program_version.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/string_table.h"

#include <gtest/gtest.h>

namespace orvik {
namespace {

QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

TEST(LanguageTest, EnglishChineseAndOtherNumbersChooseTheForm)
{
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(LanguageNumber(), 9);
    EXPECT_EQ(Text(TextId::Get), QStringLiteral("Get"));

    SetLanguage(kLanguageChinese);
    EXPECT_EQ(Text(TextId::Get), utf8("获取  "));
    EXPECT_STREQ(TextUtf8(TextId::Get), "获取  ");

    // 7 is neither English nor Chinese, and a text with two forms then becomes empty instead of
    // falling back to English.
    SetLanguage(7);
    EXPECT_TRUE(Text(TextId::Get).isEmpty());
    EXPECT_STREQ(TextUtf8(TextId::Get), "");
    // String-table, English-only and version texts do not depend on the language.
    EXPECT_EQ(Text(TextId::Encoder), QStringLiteral("Encoder"));
    EXPECT_EQ(Text(TextId::FilterNullPkt), QStringLiteral("Filter Null Pkt"));
    EXPECT_FALSE(ProgramVersionText().isEmpty());
    SetLanguage(kLanguageEnglish);
}

TEST(LanguageTest, LangTextIsNeverNull)
{
    SetLanguage(kLanguageChinese);
    EXPECT_STREQ(LangText("zh", "en"), "zh");
    SetLanguage(kLanguageEnglish);
    EXPECT_STREQ(LangText("zh", "en"), "en");
    // For a number without a form the result is an empty string and not null, so a caller can read
    // characters from it without a check.
    SetLanguage(0);
    ASSERT_NE(LangText("zh", "en"), nullptr);
    EXPECT_STREQ(LangText("zh", "en"), "");
    SetLanguage(kLanguageEnglish);
}

// Both forms are kept exactly, trailing blanks and full-width punctuation included.
TEST(LanguageTest, FormsAreKeptExactly)
{
    struct Row
    {
        TextId id;
        const char *chinese;
        const char *english;
    };
    // Placeholders may be formatted differently in the two forms, %f against %4.3f for the current
    // bitrate, but they take the same arguments in the same order, so one call can fill either
    // form.
    const Row rows[] = {
        {TextId::IpAddressError, "IP地址格式输入错误。  ", "IP Address Error"},
        {TextId::ChannelParamNotAllowEmpty, "通道参数不能为空!", "channel param not allow empty"},
        {TextId::RangeHex0To1fff, "参数超范围,十六进制输入(0--1fff).", "Range Hex(0--1fff)"},
        {TextId::Error, "程序出现异常，请重起  ", "Error"},
        {TextId::CurrentBitrateFmt, "%s 当前码流：%fMbps  ", "%s Current Bitrate: %4.3fMbps"},
        {TextId::PrgNumFmt, "节目号: 0x%.4X  ", "Prg Num: 0x%.4X"},
        {TextId::PidFilterTable, "PID过滤表(选择表示禁止)  ", "PID Filter Table"},
        {TextId::Cancel, "取消  ", "Cancel"},
        {TextId::Kbps, "(Kbps)  ", "(Kbps)  "},
        {TextId::InputRefreshTimeoutSec, "输入刷新超时(秒)  ", "Input Refresh Timeout(sec)  "},
        {TextId::Mux, "复用  ", "Mux "},
        {TextId::ProductShortName, "奥维克  ", "ORVIK"},
        {TextId::EncoderBitrateMode, "码率模式  ", "Bitrate Mode"},
    };
    for (const Row &row : rows) {
        SetLanguage(kLanguageChinese);
        EXPECT_EQ(Text(row.id), utf8(row.chinese)) << row.english;
        SetLanguage(kLanguageEnglish);
        EXPECT_EQ(Text(row.id), utf8(row.english));
    }
}

TEST(LanguageTest, EveryTextHasBothFormsAndDuplicatesAreSeparateTexts)
{
    for (int language : {kLanguageEnglish, kLanguageChinese}) {
        SetLanguage(language);
        // Ids are cast from 0 up to kTextCount - 1, so a text whose form is empty in either
        // language fails here and is reported by its number.
        for (int i = 0; i < kTextCount; ++i)
            EXPECT_FALSE(Text(static_cast<TextId>(i)).isEmpty()) << "text " << i << " language " << language;
    }
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(Text(TextId::IpAddress), Text(TextId::IpAddressAlt));
    EXPECT_NE(static_cast<int>(TextId::IpAddress), static_cast<int>(TextId::IpAddressAlt));
}

TEST(LanguageTest, StringTableTextsKeepTheirBlanks)
{
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(Text(TextId::QamModulator), QStringLiteral("QAM  Modulator"));
    EXPECT_EQ(Text(TextId::E1Adapter), QStringLiteral("E1 Adapter "));
    EXPECT_EQ(Text(TextId::FreqPoint), QStringLiteral("FreqPoint"));
    EXPECT_EQ(Text(TextId::AddFreqPoint), QStringLiteral("AddFreqPoint"));
    EXPECT_EQ(LoadResString(kStringIdProductName), QStringLiteral("Orvik"));
    EXPECT_EQ(LoadResString(kStringIdFirstDeviceType), QStringLiteral("Unknown"));
    // Type 0xFE has an entry that itself reads Unknown, whereas an id without an entry, such as
    // 101, loads as an empty string.
    EXPECT_EQ(LoadResString(kStringIdFirstDeviceType + 0xFE), QStringLiteral("Unknown"));
    EXPECT_TRUE(LoadResString(101).isEmpty());
}

TEST(LanguageTest, ChannelBitrateTitlesInChannelOrder)
{
    SetLanguage(kLanguageEnglish);
    const auto &titles = ChannelBitrateTitles();
    // Ends the test on a wrong size, because titles[9] below would otherwise read past the end.
    ASSERT_EQ(titles.size(), 10u);
    EXPECT_EQ(titles[0], QStringLiteral("CH1 Effective Bitrate"));
    EXPECT_EQ(titles[9], QStringLiteral("CH10 Effective Bitrate"));
}

TEST(LanguageTest, VersionTextLeavesOutTheThirdNumber)
{
    // The first, second and fourth numbers are joined, so the 4 follows the second number
    // directly.
    EXPECT_EQ(FormatProgramVersion({9, 0, 0, 4}), QStringLiteral("9.0.4"));
    EXPECT_EQ(FormatProgramVersion({}), QStringLiteral("0.0.0"));
    SetLanguage(kLanguageEnglish);
    EXPECT_EQ(ProgramVersionText(), FormatProgramVersion(GetProgramVersion()));
}

} // namespace
} // namespace orvik
