#include "shell/core/settings_image.h"

#include "shell/core/le_bytes.h"

#include <cstring>

namespace orvik {

namespace {

constexpr qsizetype kCountAt = 0;
constexpr qsizetype kTypesAt = 4;
constexpr qsizetype kIpTextsAt = 404;
constexpr qsizetype kNamesAt = 2452;
constexpr qsizetype kTitleAt = 4500;
constexpr qsizetype kLogoPathAt = 5012;
constexpr qsizetype kPortsAt = 5272;

// Reads the 0x01-ended pieces of one legacy text area in turn.
class PieceReader {
public:
    explicit PieceReader(const std::array<char, TSettingsImage::kAreaSize> &area) : m_area(area) {}

    // The next piece: up to the next 0x01 or the end of the area. An empty piece (a 0x01 right at
    // the read position) stays empty: taking that 0x01 as the piece's first character would swallow
    // the next entry's piece and give every later entry its neighbour's name or address.
    QByteArray next()
    {
        const qsizetype start = m_pos;
        while (m_pos < qsizetype(m_area.size()) && m_area[std::size_t(m_pos)] != '\x01')
            ++m_pos;
        QByteArray piece(m_area.data() + start, m_pos - start);
        if (m_pos < qsizetype(m_area.size()))
            ++m_pos; // past the 0x01
        const qsizetype nul = piece.indexOf('\0');
        return nul >= 0 ? piece.first(nul) : piece;
    }

private:
    const std::array<char, TSettingsImage::kAreaSize> &m_area;
    qsizetype m_pos = 0;
};

} // namespace

QString TSettingsImage::titleText() const
{
    return QString::fromLocal8Bit(le::fieldText(title));
}

QString TSettingsImage::logoPathText() const
{
    return QString::fromLocal8Bit(le::fieldText(logoPath));
}

void TSettingsImage::setTitle(const QString &text)
{
    le::setFieldText(title, EncodeFieldText(text, kTitleChars), kTitleChars);
}

void TSettingsImage::setLogoPath(const QString &text)
{
    le::setFieldText(logoPath, EncodeFieldText(text, kLogoPathChars), kLogoPathChars);
}

int TSettingsImage::legacyEntryCount() const
{
    return qBound(0, int(count), kLegacyEntries);
}

QByteArray TSettingsImage::encode() const
{
    QByteArray bytes(kSize, '\0');
    le::putI32(bytes, kCountAt, count);
    for (int i = 0; i < kLegacyEntries; ++i) {
        le::putI32(bytes, kTypesAt + 4 * i, types[std::size_t(i)]);
        le::putI32(bytes, kPortsAt + 4 * i, ports[std::size_t(i)]);
    }
    le::putChars(bytes, kIpTextsAt, ipTexts);
    le::putChars(bytes, kNamesAt, names);
    le::putChars(bytes, kTitleAt, title);
    le::putChars(bytes, kLogoPathAt, logoPath);
    return bytes;
}

std::optional<TSettingsImage> TSettingsImage::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return std::nullopt;
    TSettingsImage image;
    image.count = le::getI32(bytes, kCountAt);
    for (int i = 0; i < kLegacyEntries; ++i) {
        image.types[std::size_t(i)] = le::getI32(bytes, kTypesAt + 4 * i);
        image.ports[std::size_t(i)] = le::getI32(bytes, kPortsAt + 4 * i);
    }
    le::getChars(bytes, kIpTextsAt, image.ipTexts);
    le::getChars(bytes, kNamesAt, image.names);
    le::getChars(bytes, kTitleAt, image.title);
    le::getChars(bytes, kLogoPathAt, image.logoPath);
    return image;
}

TSettingsImage TSettingsImage::fromFileBytes(QByteArrayView bytes)
{
    TSettingsImage preset;
    preset.ports.fill(kDefaultPort);
    QByteArray whole = preset.encode();
    const qsizetype read = qMin<qsizetype>(bytes.size(), kSize);
    if (read > 0)
        std::memcpy(whole.data(), bytes.data(), std::size_t(read));
    TSettingsImage image = *decode(whole);
    if (read < kSize) {
        for (int i = 0; i < image.legacyEntryCount(); ++i) {
            const int type = image.types[std::size_t(i)] & 0xFF;
            if (type == 1 || type == 9)
                image.ports[std::size_t(i)] = kOldEncoderPort;
        }
    }
    return image;
}

TSettingsImage TSettingsImage::forWriting(const QString &titleText, const QString &logoPathText)
{
    TSettingsImage image;
    image.setTitle(titleText);
    image.setLogoPath(logoPathText);
    return image;
}

DevTree ImportLegacyDevices(const TSettingsImage &image)
{
    DevTree tree;
    DevTreeNode *freqPoint = nullptr;
    PieceReader ipTexts(image.ipTexts);
    PieceReader names(image.names);
    for (int i = 0; i < image.legacyEntryCount(); ++i) {
        DevTreeNode node;
        node.record.type = static_cast<std::uint8_t>(image.types[std::size_t(i)] & 0xFF);
        node.record.port = image.ports[std::size_t(i)];
        if (!node.record.isFreqPoint()) {
            le::setFieldText(node.record.ipText, ipTexts.next(), TDevNodeRecord::kIpChars);
            // As the tree file reader does: an address kept with leading zeros is taken plain.
            node.record.normaliseAddress();
        }
        le::setFieldText(node.record.name, names.next(), TDevNodeRecord::kNameChars);
        // Type 0 is no device: its pieces are passed over so that the entries after it keep theirs,
        // and it is not imported (at the top level of the tree file it would read as the end).
        if (node.record.type == 0)
            continue;
        if (node.record.isFreqPoint()) {
            node.image = kImageFreqPoint;
            tree.push_back(std::move(node));
            freqPoint = &tree.back();
        } else {
            node.image = kImageOffline;
            (freqPoint ? freqPoint->children : tree).push_back(std::move(node));
        }
    }
    return tree;
}

} // namespace orvik
