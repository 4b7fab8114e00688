/*
 * Adds the teletext multiplexer's texts to the list file that the shared NIT code lays out, reads
 * them back, and turns the private descriptor's texts into bytes. WriteTeletextNitListFile lets
 * WriteMuxNitListFile place the rows first and then overwrites the text fields behind them, so the
 * two must agree on where the rows end; TeletextNitVariant ties them to the same offset.
 */
#include "pages/core/teletext_nit.h"

#include "toolbox/texts/device_text.h"

#include <algorithm>

namespace orvik::pages {

namespace {

// Each text field takes 64 bytes: 4108 + 64 = 4172, + 64 = 4236 for the one-byte flag, then 4237 +
// 64 = 4301. The last field ends at 4365, inside the 4368-byte file.
constexpr int kTeleNitNetworkIdAt = 4108;
constexpr int kTeleNitNameAt = 4172;
constexpr int kTeleNitFlagAt = 4236;
constexpr int kTeleNitDataAt = 4237;
constexpr int kTeleNitTagAt = 4301;

bool teleNitPutText(QByteArray &image, int at, const QString &text, const char *label, QString *why)
{
    const DeviceTextBytes bytes = EncodeDeviceText(text, kTeleNitTextField);
    if (!bytes.ok() || bytes.cut) {
        if (why)
            *why = QStringLiteral("%1: %2").arg(QLatin1String(label), bytes.message());
        return false;
    }
    // Replaces as many bytes as it inserts, so the image keeps its length and the later offsets
    // stay right.
    image.replace(at, bytes.bytes.size(), bytes.bytes);
    return true;
}

QString teleNitText(const QByteArray &image, int at)
{
    const QByteArray field = image.mid(at, kTeleNitTextField);
    const qsizetype end = field.indexOf('\0');
    // A text that fills its field has no NUL, and then all 64 bytes are taken.
    return DecodeDeviceText(end < 0 ? QByteArrayView(field) : QByteArrayView(field).first(end));
}

} // namespace

MuxNitVariant TeletextNitVariant()
{
    return {QByteArray("\x47\x43\x04", 3), kTeleNitFileSize, 12, kTeleNitNetworkIdAt};
}

std::optional<QByteArray> WriteTeletextNitListFile(const TeletextNitListFile &file, QString *why)
{
    auto image = WriteMuxNitListFile(TeletextNitVariant(), file.rows);
    if (!image) {
        if (why)
            *why = QStringLiteral("The list does not fit the list file");
        return std::nullopt;
    }
    const TeletextNitTexts &t = file.texts;
    // The first text that fails ends the chain, so `why` names that one.
    if (!teleNitPutText(*image, kTeleNitNetworkIdAt, t.networkId, "Net_ID", why)
        || !teleNitPutText(*image, kTeleNitNameAt, t.networkName, "Descriptor", why)
        || !teleNitPutText(*image, kTeleNitDataAt, t.privateData, "description_data", why)
        || !teleNitPutText(*image, kTeleNitTagAt, t.privateTag, "description_tag", why))
        return std::nullopt;
    (*image)[kTeleNitFlagAt] = char(t.privateOn ? 1 : 0);
    return image;
}

std::optional<TeletextNitTexts> ReadTeletextNitTexts(const QByteArray &image)
{
    if (image.size() != kTeleNitFileSize)
        return std::nullopt;
    TeletextNitTexts t;
    t.networkId = teleNitText(image, kTeleNitNetworkIdAt);
    t.networkName = teleNitText(image, kTeleNitNameAt);
    // Any byte other than 1 reads as off.
    t.privateOn = image[kTeleNitFlagAt] == 1;
    t.privateData = teleNitText(image, kTeleNitDataAt);
    t.privateTag = teleNitText(image, kTeleNitTagAt);
    return t;
}

// Tag "5F" with data "0A1b" gives tag 0x5F and the bytes 0A 1B. The tag is judged by value, not
// length, so "5" and "005F" pass as well.
std::optional<MuxNitTable::Private> TeletextNitPrivate(const QString &tag, const QString &data, QString *why)
{
    auto fail = [why](const QString &text) -> std::optional<MuxNitTable::Private> {
        if (why)
            *why = text;
        return std::nullopt;
    };
    if (data.isEmpty() || tag.isEmpty())
        return fail(QStringLiteral("Please Input Value"));
    if (data.size() % 2 != 0)
        return fail(QStringLiteral("Parameter can not be odd number"));
    auto hex = [](const QString &text) {
        return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f'); });
    };
    if (!hex(tag) || !hex(data))
        return fail(QStringLiteral("Only hexadecimal digits are allowed"));
    bool ok = false;
    const uint tagValue = tag.toUInt(&ok, 16);
    if (!ok || tagValue > 0xFF)
        return fail(QStringLiteral("description_tag 0x%1 is not one hexadecimal byte").arg(tag));
    MuxNitTable::Private result;
    result.tag = std::uint8_t(tagValue);
    for (qsizetype i = 0; i < data.size(); i += 2) {
        // isDigit above also accepts digits of other scripts, so the conversion's own verdict
        // still counts.
        const uint byte = data.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return fail(QStringLiteral("description_data 0x%1 is not hexadecimal").arg(data));
        result.data.append(char(byte));
    }
    return result;
}

} // namespace orvik::pages
