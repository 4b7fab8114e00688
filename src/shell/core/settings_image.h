#pragma once

#include "shell/core/device_tree.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>

namespace orvik {

// The settings image: the file Info.bin, or the registry value Info. Little-endian, 5672 bytes:
//   0     count (i32): number of legacy device entries
//   4     types: 100 x i32, the low byte is the tree type of entry i (100 = frequency point)
//   404   IP texts (2048): the IP text of every entry that is no frequency point, each ended by 0x01
//   2452  names (2048): the name of every entry, each ended by 0x01
//   4500  window title (512, NUL-terminated)
//   5012  logo picture path (260, NUL-terminated)
//   5272  ports: 100 x i32, the UDP port of entry i
// Files of the older layout end before the ports (5272 bytes). The program writes the legacy
// arrays as zero; they are read only to build a device tree when no tree file exists.
struct TSettingsImage {
    static constexpr int kSize = 5672;
    static constexpr int kOlderSize = 5272;
    static constexpr int kLegacyEntries = 100;
    static constexpr int kAreaSize = 2048;
    static constexpr int kTitleChars = 511;
    static constexpr int kLogoPathChars = 259;
    static constexpr std::int32_t kDefaultPort = 2007;
    static constexpr std::int32_t kOldEncoderPort = 1000; // entries of types 1 and 9 in older files

    std::int32_t count = 0;
    std::array<std::int32_t, kLegacyEntries> types{};
    std::array<char, kAreaSize> ipTexts{};
    std::array<char, kAreaSize> names{};
    std::array<char, 512> title{};
    std::array<char, 260> logoPath{};
    std::array<std::int32_t, kLegacyEntries> ports{};

    bool operator==(const TSettingsImage &) const = default;

    QString titleText() const;
    QString logoPathText() const;
    void setTitle(const QString &text);     // at most 511 bytes
    void setLogoPath(const QString &text);  // at most 259 bytes
    int legacyEntryCount() const;           // count limited to 0..100

    QByteArray encode() const;
    // Exactly kSize bytes.
    static std::optional<TSettingsImage> decode(QByteArrayView bytes);

    // The image as the settings file gives it: a zero image with every port 2007, overlaid with
    // the bytes read; when fewer than kSize bytes were read (the older layout), entries below the
    // count whose type is 1 or 9 get port 1000.
    static TSettingsImage fromFileBytes(QByteArrayView bytes);
    // The image that is written: zero except the title and the logo path.
    static TSettingsImage forWriting(const QString &title, const QString &logoPath);
};

// Builds the device tree from the legacy arrays: a frequency point (type 100) becomes a new
// top-level node (image 0) and the current frequency point; any other entry becomes a child of the
// current frequency point, or a top-level node when there is none yet, with the offline image.
// Entries of type 0 are skipped (their IP text and name pieces are still passed over).
DevTree ImportLegacyDevices(const TSettingsImage &image);

} // namespace orvik
