/*
 * Describes the DS3 modulator's 16-byte QAM block and converts its settings to and from a file.
 * The row table ties each control to an offset, width and value list, and the same layout later
 * checks the block found in a file. Encoding writes the parts one after another without checking
 * them; decoding walks the same order and returns a result only when every check has passed.
 */
#include "panels/core/ds3_modulator_blocks.h"

#include "toolbox/transport/pid_lists.h"

#include <span>

namespace orvik::panels {

namespace {

constexpr TTextValue kDs3QamModes[] = {{"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
constexpr TTextValue kDs3Annexes[] = {{"Annex A", 0}, {"Annex B", 1}};
constexpr TTextValue kDs3Invert[] = {{"Yes", 1}, {"No", 0}};
constexpr TTextValue kDs3IfSettings[] = {{"36 MHz", 0}, {"36.15 MHz", 1}};
constexpr TTextValue kDs3Protocols[] = {{"DS3-1", 0}, {"DS3-2", 1}, {"DS3-3", 2}, {"DS3-4", 3}, {"DS3-5", 4},
                                        {"DS3-6", 5}, {"DS3-7", 6}, {"DS3-8", 7}, {"DS3-9", 8}, {"DS3-10", 9}};

// Decimal rows store scaled whole numbers: 474.25 MHz is 47425 in units of 10 kHz, and a symbol
// rate of 6.875 is 6875, bytes DB 1A 00 00. Offsets 13 and 15 have no row, so no control sets
// them.
constexpr TFieldRow kDs3QamRows[] = {
    DecimalRow("edtFreq", 0, 4, 2).Limits({48, 870, 0.25}),
    DecimalRow("edtSymbol_rate", 4, 4, 3).Limits({0, 6.952, 0.001}),
    ChoiceRow("rgFreqReverse", 8, 1, kDs3Invert),
    DecimalRow("edtRf", 9, 1, 1).Limits({0, 16, 0.5}),
    ChoiceRow("cbQamMode", 10, 1, kDs3QamModes),
    ChoiceRow("rgEncodeMode", 11, 1, kDs3Annexes),
    ChoiceRow("cbCenterFreqMode", 12, 1, kDs3IfSettings),
    ChoiceRow("cbds3Protocol", 14, 1, kDs3Protocols),
};

} // namespace

const TBlockLayout kDs3QamLayout{"DS3 modulator QAM", kDs3QamBlockSize, kDs3QamRows, SetStart::LastRead};

TBlockRequests Ds3QamRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x58\x03", 3);
    requests.writeHeader = QByteArray("\x47\x58\x04", 3);
    requests.readTimeoutMs = 3000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

QByteArray EncodeDs3SettingsFile(const TDs3SettingsFile &file)
{
    QByteArray bytes("MODX", 4);
    bytes.append(4, '\0');
    // Pads or cuts the block to exactly 16 bytes, since the lists must start at offset 24.
    bytes += file.qamBlock.leftJustified(kDs3QamBlockSize, '\0', true);
    for (const TPrgInfoList &list : file.outputs)
        bytes += list.encode();
    for (const QByteArray &record : file.passRecords) {
        const auto length = quint32(record.size());
        // Lowest byte first: a full table of 64 entries is 256 bytes long, written 00 01 00 00.
        for (int k = 0; k < 4; ++k)
            bytes.append(char((length >> (8 * k)) & 0xFF));
        bytes += record;
    }
    return bytes;
}

std::optional<TDs3SettingsFile> DecodeDs3SettingsFile(QByteArrayView bytes, QString *error)
{
    const auto refuse = [error](const QString &why) -> std::optional<TDs3SettingsFile> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (bytes.size() < 4 || bytes.first(4) != QByteArrayView("MODX", 4))
        return refuse(QStringLiteral("This is not a settings file of the DS3 QAM modulator."));
    // This one test covers the fixed part, so the slices below stay inside the file. It relies on
    // the 60036 in kDs3FileListsEnd matching TPrgInfoList::kSize.
    if (bytes.size() < kDs3FileListsEnd)
        return refuse(QStringLiteral("The settings file ends early (%1 of at least %2 bytes).")
                          .arg(bytes.size())
                          .arg(kDs3FileListsEnd));
    TDs3SettingsFile file;
    file.qamBlock = bytes.sliced(8, kDs3QamBlockSize).toByteArray();
    const QString blockFault = CheckBlock(kDs3QamLayout, std::span(reinterpret_cast<const std::uint8_t *>(
                                                                        file.qamBlock.constData()),
                                                                    std::size_t(kDs3QamBlockSize)));
    if (!blockFault.isEmpty())
        return refuse(blockFault);
    qsizetype at = 8 + kDs3QamBlockSize;
    for (int n = 0; n < kDs3Channels; ++n) {
        if (!file.outputs[std::size_t(n)].decode(bytes.sliced(at, TPrgInfoList::kSize)))
            return refuse(QStringLiteral("Output program list %1 of the settings file is damaged.").arg(n + 1));
        at += TPrgInfoList::kSize;
    }
    while (at < bytes.size()) {
        // Refuses a third record, and a tail too short to hold a length.
        if (int(file.passRecords.size()) == kDs3Channels || bytes.size() - at < 4)
            return refuse(QStringLiteral("The settings file has bytes past its last pass-through table."));
        // The lambda reads through the current value of at, so the length must be put together
        // before at moves on.
        const auto b = [&](qsizetype i) { return quint32(std::uint8_t(bytes[at + i])); };
        const quint32 length = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
        at += 4;
        // A length of 12 means three entries, while 6 is refused. Zero is accepted, and such an
        // empty record still holds channel 1's place ahead of channel 2's.
        if (length % 4 != 0 || length / 4 > quint32(TPidPairList::kMaxEntries) || length > quint32(bytes.size() - at))
            return refuse(QStringLiteral("Pass-through table %1 of the settings file is damaged.")
                              .arg(file.passRecords.size() + 1));
        file.passRecords.push_back(bytes.sliced(at, qsizetype(length)).toByteArray());
        at += qsizetype(length);
    }
    return file;
}

} // namespace orvik::panels
