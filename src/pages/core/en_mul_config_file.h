#pragma once

// The super encoder's configuration file: magic, eight packed program lists (the output lists of
// channels 1..5, then three empty ones), the general block, the program on/off table with the
// length the device gave, and the six PID pass-through records.

#include "pages/core/en_mul_blocks.h"
#include "pages/core/en_mul_link.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <memory>

namespace orvik::pages {

inline constexpr int kEnConfigFileSize = 483148;
inline constexpr std::uint32_t kEnConfigMagic = 0x044D4E45;

struct SuperEncoderFile {
    std::array<TPrgInfoList, 8> lists{};
    EncGeneralBlock general;
    EncOnOffTable onOff;
    std::array<TPidPairList, kEnPassChannels> pass{};
};

QByteArray EncodeSuperEncoderFile(const SuperEncoderFile &file);
// Nothing, with `error` telling why, for a file of another size or magic, a list count above 128,
// a pass-through count above 64 or an on/off length above 640.
std::unique_ptr<SuperEncoderFile> DecodeSuperEncoderFile(const QByteArray &bytes, QString *error);

} // namespace orvik::pages
