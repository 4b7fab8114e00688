/*
 * Turns CA descriptors into dialog and tree texts, and edited texts back into descriptors. An edit
 * runs through ReadCaDescriptorTexts, whose checked values go to ApplyToPmtItem or NewPmtItem for
 * a PMT item, or to CatDescriptorFromValues for a CAT node, which CatDescriptorToDesc packs into a
 * record entry. PMT items hold the system id and PID inside their data bytes, hence the shifts and
 * masks; CAT nodes hold them as plain numbers. A descriptor's length counts those 4 bytes ahead of
 * the private data.
 */
#include "editors/core/programs_ca_descriptor.h"

#include "editors/core/programs_field_check.h"
#include "toolbox/transport/hex_text.h"

#include <algorithm>
#include <array>
#include <span>

namespace orvik {

namespace {

bool isHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

QString hexNumber(quint32 value)
{
    return QString::number(value, 16).toUpper();
}

QString bytesHex(const QByteArray &bytes)
{
    return BytesToHex(std::span(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())));
}

QStringList fieldTexts(int tag, int length, int caSystemId, int caPid, const QString &privateHex)
{
    return {QStringLiteral("descriptor_tag:0x%1").arg(hexNumber(quint32(tag))),
            QStringLiteral("descriptor_length:0x%1").arg(hexNumber(quint32(length))),
            QStringLiteral("CA_system_ID:0x%1").arg(hexNumber(quint32(caSystemId))),
            QStringLiteral("CA_PID:0x%1").arg(hexNumber(quint32(caPid))),
            QStringLiteral("Private Data Byte:%1").arg(privateHex)};
}

} // namespace

std::optional<CaDescriptorValues> ReadCaDescriptorTexts(const CaDescriptorTexts &texts, QString &error)
{
    FieldCheck check;
    CaDescriptorValues values;
    // A refused field reads as 0 and reading goes on; the refusal stays in check, so the final
    // test returns nullopt before such a zero can leave the function.
    values.tag = quint8(check.hex(texts.tag, 0xFF, QStringLiteral("descriptor tag")));
    values.caSystemId = quint16(check.hex(texts.caSystemId, 0xFFFF, QStringLiteral("CA system ID")));
    values.caPid = quint16(check.hex(texts.caPid, 0x1FFF, QStringLiteral("CA PID")));

    const QString digits = texts.privateData.trimmed();
    // An empty text passes this test, matches none of the branches below and so means no private
    // data.
    const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar c) { return isHexDigit(c); });
    if (!allHex) {
        check.refuse(QStringLiteral("private data byte: '%1' is not a hexadecimal text").arg(digits));
    } else if ((digits.size() + 1) / 2 > CaDescriptorValues::kMaxPrivate) {
        // Digits are rounded up to whole bytes: 502 digits make 251 bytes and fit, 503 make 252
        // and are refused.
        check.refuse(QStringLiteral("private data byte: at most %1 bytes fit a descriptor")
                         .arg(CaDescriptorValues::kMaxPrivate));
    } else if (!digits.isEmpty()) {
        std::array<std::uint8_t, CaDescriptorValues::kMaxPrivate + 1> bytes{};
        const int count = HexToBytes(bytes, digits);
        // A negative count must not reach QByteArray, which would then treat the buffer as a
        // null-terminated string.
        values.privateData = QByteArray(reinterpret_cast<const char *>(bytes.data()), std::max(count, 0));
    }
    if (!check.ok()) {
        error = check.error();
        return std::nullopt;
    }
    return values;
}

int TypedDescriptorLength(const QString &privateHex)
{
    // Rounds up so that a half-typed byte already counts: 3 digits give (3 + 1) / 2 + 4 = 6.
    return int((privateHex.size() + 1) / 2) + 4;
}

quint16 PmtItemCaSystemId(const TTSDescItem &item)
{
    return quint16(item.data[0] << 8 | item.data[1]);
}

quint16 PmtItemCaPid(const TTSDescItem &item)
{
    // The top three bits of data[2] are not part of the PID: bytes 0xE1 0x23 give 0x0123.
    return quint16((item.data[2] & 0x1F) << 8 | item.data[3]);
}

QByteArray PmtItemPrivateData(const TTSDescItem &item)
{
    // Without this, a length of 2 would pass a size of -2 to QByteArray, which reads on to the
    // next zero byte.
    if (item.length < 4)
        return {};
    return QByteArray(reinterpret_cast<const char *>(item.data.data()) + 4, item.length - 4);
}

CaDescriptorTexts PmtItemTexts(const TTSDescItem &item)
{
    return {hexNumber(item.tag), QString::number(item.length), hexNumber(PmtItemCaSystemId(item)),
            hexNumber(PmtItemCaPid(item)), bytesHex(PmtItemPrivateData(item))};
}

QStringList PmtItemFieldTexts(const TTSDescItem &item)
{
    return fieldTexts(item.tag, item.length, PmtItemCaSystemId(item), PmtItemCaPid(item),
                      bytesHex(PmtItemPrivateData(item)));
}

void ApplyToPmtItem(const CaDescriptorValues &values, TTSDescItem &item)
{
    item.tag = values.tag;
    item.data[0] = quint8(values.caSystemId >> 8);
    item.data[1] = quint8(values.caSystemId);
    // Merges the old top three bits with the PID's upper five: an old 0xE0 and PID 0x0123 give
    // 0xE1.
    item.data[2] = quint8((item.data[2] & 0xE0) | ((values.caPid >> 8) & 0x1F));
    item.data[3] = quint8(values.caPid);
    const auto count = std::min<qsizetype>(values.privateData.size(), CaDescriptorValues::kMaxPrivate);
    // Zeroes everything behind the id and PID before copying, so shorter private data leaves no
    // bytes of the previous descriptor.
    std::fill(item.data.begin() + 4, item.data.end(), quint8(0));
    std::copy_n(values.privateData.constData(), count, reinterpret_cast<char *>(item.data.data()) + 4);
    // The limit of 251 private bytes makes this 255 at most, which still fits the length byte.
    item.length = quint8(count + 4);
}

TTSDescItem NewPmtItem(const CaDescriptorValues &values)
{
    // The item has to start out zeroed, because ApplyToPmtItem carries over the reserved bits it
    // finds in data[2].
    TTSDescItem item;
    ApplyToPmtItem(values, item);
    return item;
}

TCatDescriptor CatDescriptorFromDesc(const TCA_desc &desc)
{
    const int count = std::min<int>(desc.privateLength, TCA_desc::kMaxPrivate);
    return {desc.tag, desc.caSystemId, desc.caPid,
            BytesToHex(std::span(desc.privateData.data(), size_t(count)))};
}

TCatDescriptor CatDescriptorFromValues(const CaDescriptorValues &values)
{
    return {values.tag, values.caSystemId, values.caPid, bytesHex(values.privateData)};
}

TCA_desc CatDescriptorToDesc(const TCatDescriptor &descriptor)
{
    TCA_desc desc;
    desc.tag = quint8(descriptor.tag);
    desc.caSystemId = quint16(descriptor.caSystemId);
    desc.caPid = quint16(descriptor.caPid & 0x1FFF);
    std::array<std::uint8_t, 512> bytes{};
    const int count = HexToBytes(std::span(bytes).first(bytes.size() - 1), descriptor.privateHex);
    // Keeps a negative or overlong count from reaching the copy; private bytes beyond kMaxPrivate
    // are dropped.
    const int kept = std::clamp(count, 0, TCA_desc::kMaxPrivate);
    desc.privateLength = quint8(kept);
    std::copy_n(bytes.begin(), kept, desc.privateData.begin());
    return desc;
}

CaDescriptorTexts CatDescriptorTexts(const TCatDescriptor &descriptor)
{
    return {hexNumber(quint32(descriptor.tag)), QString::number(descriptor.privateHex.size() / 2 + 4),
            hexNumber(quint32(descriptor.caSystemId)), hexNumber(quint32(descriptor.caPid)), descriptor.privateHex};
}

QStringList CatDescriptorFieldTexts(const TCatDescriptor &descriptor)
{
    return fieldTexts(descriptor.tag, int(descriptor.privateHex.size() / 2 + 4), descriptor.caSystemId,
                      descriptor.caPid, descriptor.privateHex);
}

} // namespace orvik
