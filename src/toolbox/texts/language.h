#pragma once

#include "toolbox/texts/text_id.h"

#include <QtCore/QString>

#include <array>

namespace orvik {

// Language numbers. Any other number is allowed and leaves every bilingual text empty.
constexpr int kLanguageChinese = 4;
constexpr int kLanguageEnglish = 9;

// Stores the language number and assigns every shared text in that language. Start-up calls it
// first of all, with kLanguageEnglish; a later call reassigns every text.
void SetLanguage(int language);

// The language number last set; 0 before SetLanguage runs.
int LanguageNumber();

// The Chinese form for language 4, the English form for language 9, otherwise a constant empty
// text. Never null.
const char *LangText(const char *chinese, const char *english);

// Assigns every shared text for the current language number (SetLanguage calls it).
void FillLangTexts();

// A shared text as the current language holds it (empty before SetLanguage).
const QString &Text(TextId id);

// The same text as NUL-terminated UTF-8, for printf-style formats; never null, valid until the
// next SetLanguage.
const char *TextUtf8(TextId id);

// The program version text "major.minor.build" ("0.0.0" without version information).
const QString &ProgramVersionText();

// The ten channel bit-rate titles "CH1 Effective Bitrate" ... "CH10 Effective Bitrate" in channel
// order (the TS switch panel's chart series).
constexpr int kChannelBitrateTitleCount = 10;
const std::array<QString, kChannelBitrateTitleCount> &ChannelBitrateTitles();

} // namespace orvik
