/*
 * Builds the shared texts for one language and hands them out by TextId. A constant row table,
 * expanded from the same list that defines the ids, says where each text comes from. SetLanguage
 * stores the number and then fills QString and UTF-8 copies in one function-local static. The
 * getters only index into that static, so the texts must have been filled before they are useful.
 */
#include "toolbox/texts/language.h"

#include "toolbox/settings/program_version.h"
#include "toolbox/texts/string_table.h"

#include <iterator>

namespace orvik {

namespace {

enum class TextKind { StringTable, Bilingual, EnglishOnly };

struct TextRow
{
    TextKind kind;
    int stringId;
    const char *chinese;
    const char *english;
};

// The include yields one row per text in the order of the TextId enumerators, so the value of a
// TextId is also its row index. The text list therefore has to be extended in the list file, not
// here.
constexpr TextRow kTextRows[] = {
#define ORVIK_STRING_TEXT(name, stringId) {TextKind::StringTable, stringId, nullptr, nullptr},
#define ORVIK_BILINGUAL(name, chinese, english) {TextKind::Bilingual, 0, chinese, english},
#define ORVIK_ENGLISH_ONLY(name, text) {TextKind::EnglishOnly, 0, text, text},
#include "toolbox/texts/shared_texts.inc"
#undef ORVIK_STRING_TEXT
#undef ORVIK_BILINGUAL
#undef ORVIK_ENGLISH_ONLY
};
// Compares the lengths only, not the order. EncoderBitrateMode stands after Count as an alias and
// needs no row.
static_assert(std::size(kTextRows) == kTextCount);

constexpr TextId kChannelTitleIds[kChannelBitrateTitleCount] = {
    TextId::Ch1EffectiveBitrate, TextId::Ch2EffectiveBitrate, TextId::Ch3EffectiveBitrate,
    TextId::Ch4EffectiveBitrate, TextId::Ch5EffectiveBitrate, TextId::Ch6EffectiveBitrate,
    TextId::Ch7EffectiveBitrate, TextId::Ch8EffectiveBitrate, TextId::Ch9EffectiveBitrate,
    TextId::Ch10EffectiveBitrate,
};

// Written only by FillLangTexts, before any window or thread exists; read-only afterwards.
struct SharedTexts
{
    int language = 0;
    std::array<QString, kTextCount> texts;
    std::array<QByteArray, kTextCount> utf8;
    QString version;
    std::array<QString, kChannelBitrateTitleCount> channelTitles;
};

SharedTexts &shared()
{
    static SharedTexts texts;
    return texts;
}

void assign(SharedTexts &s, int index, const QString &text)
{
    s.texts[index] = text;
    // The UTF-8 form is stored because TextUtf8 returns a bare pointer, which would dangle if it
    // came from a temporary.
    s.utf8[index] = text.toUtf8();
}

} // namespace

void SetLanguage(int language)
{
    // Must be stored before the fill, because LangText reads the number from the shared state.
    shared().language = language;
    FillLangTexts();
}

int LanguageNumber()
{
    return shared().language;
}

const char *LangText(const char *chinese, const char *english)
{
    switch (shared().language) {
    case kLanguageChinese:
        return chinese;
    case kLanguageEnglish:
        return english;
    default:
        return "";
    }
}

void FillLangTexts()
{
    SharedTexts &s = shared();
    // String-table texts first, then the bilingual and English-only texts.
    for (int i = 0; i < kTextCount; ++i) {
        if (kTextRows[i].kind == TextKind::StringTable)
            assign(s, i, LoadResString(kTextRows[i].stringId));
    }
    for (int i = 0; i < kTextCount; ++i) {
        const TextRow &row = kTextRows[i];
        if (row.kind == TextKind::Bilingual)
            assign(s, i, QString::fromUtf8(LangText(row.chinese, row.english)));
        else if (row.kind == TextKind::EnglishOnly)
            assign(s, i, QString::fromUtf8(row.english));
    }
    s.version = FormatProgramVersion(GetProgramVersion());
    // Runs after both passes, since the titles are copies of texts assigned there; done earlier,
    // they would keep the previous language.
    for (int i = 0; i < kChannelBitrateTitleCount; ++i)
        s.channelTitles[i] = s.texts[static_cast<int>(kChannelTitleIds[i])];
}

const QString &Text(TextId id)
{
    const int index = static_cast<int>(id);
    // TextId::Count is one past the last valid index. Q_ASSERT tests this only in builds with Qt
    // assertions enabled.
    Q_ASSERT(index >= 0 && index < kTextCount);
    return shared().texts[index];
}

const char *TextUtf8(TextId id)
{
    const int index = static_cast<int>(id);
    Q_ASSERT(index >= 0 && index < kTextCount);
    return shared().utf8[index].constData();
}

const QString &ProgramVersionText()
{
    return shared().version;
}

const std::array<QString, kChannelBitrateTitleCount> &ChannelBitrateTitles()
{
    return shared().channelTitles;
}

} // namespace orvik
