#include "panels/core/qam_tuner_blocks.h"

#include <QtCore/QtEndian>

namespace orvik::panels {

namespace {

constexpr int kTunerRecordSize = 16;

std::uint8_t tunerByteAt(const QByteArray &block, int at)
{
    return at >= 0 && at < block.size() ? std::uint8_t(block.at(at)) : 0;
}

} // namespace

TTunerInputParams TunerInputOf(const QByteArray &block, int index)
{
    TTunerInputParams p;
    const int at = kTunerRecordSize * index;
    if (at < 0 || at + kTunerRecordSize > block.size())
        return p;
    const auto *bytes = reinterpret_cast<const uchar *>(block.constData()) + at;
    p.frequency = qFromLittleEndian<quint32>(bytes);
    p.lnbFrequency = qFromLittleEndian<quint32>(bytes + 4);
    p.symbolRate = qFromLittleEndian<quint32>(bytes + 8);
    p.selection1 = bytes[12];
    p.selection2 = bytes[13];
    p.reserved1 = bytes[14];
    p.reserved2 = bytes[15];
    return p;
}

void PutTunerInput(QByteArray &block, int index, const TTunerInputParams &params)
{
    const int at = kTunerRecordSize * index;
    if (at < 0 || at + kTunerRecordSize > block.size())
        return;
    auto *bytes = reinterpret_cast<uchar *>(block.data()) + at;
    qToLittleEndian<quint32>(params.frequency, bytes);
    qToLittleEndian<quint32>(params.lnbFrequency, bytes + 4);
    qToLittleEndian<quint32>(params.symbolRate, bytes + 8);
    bytes[12] = params.selection1;
    bytes[13] = params.selection2;
    bytes[14] = params.reserved1;
    bytes[15] = params.reserved2;
}

std::uint8_t TunerKindOf(const QByteArray &block, const TTunerBlockShape &shape, int index)
{
    return tunerByteAt(block, shape.kindsAt + index);
}

std::uint8_t TunerStrengthOf(const QByteArray &block, const TTunerBlockShape &shape, int index)
{
    return tunerByteAt(block, shape.signalsAt + 4 * index);
}

std::uint8_t TunerQualityOf(const QByteArray &block, const TTunerBlockShape &shape, int index)
{
    return tunerByteAt(block, shape.signalsAt + 4 * index + 1);
}

} // namespace orvik::panels
