#pragma once

namespace orvik {

// The name of every shared text; the rows live in shared_texts.inc, which also shows each text's
// English form beside its name.
enum class TextId : int {
#define ORVIK_STRING_TEXT(name, stringId) name,
#define ORVIK_BILINGUAL(name, chinese, english) name,
#define ORVIK_ENGLISH_ONLY(name, text) name,
#include "toolbox/texts/shared_texts.inc"
#undef ORVIK_STRING_TEXT
#undef ORVIK_BILINGUAL
#undef ORVIK_ENGLISH_ONLY
    Count,

    // The encoder parameter frames read "Bitrate Mode" under a name of their own.
    EncoderBitrateMode = BitrateMode,
};

constexpr int kTextCount = static_cast<int>(TextId::Count);

} // namespace orvik
