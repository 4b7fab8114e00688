/*
 * Reads and writes single channels in a raw tuner block, finding each field from the channel index
 * and, for kinds and signals, the block's shape.
 */
#include "panels/core/qam_tuner_blocks.h"

namespace orvik::panels {

namespace {

// Returns 0 outside the block, so a short block looks the same as a real 0.
std::uint8_t tunerByteAt(const QByteArray &block, int at)
{
    return at >= 0 && at < block.size() ? std::uint8_t(block.at(at)) : 0;
}

} // namespace

TTunerInputParams TunerInputOf(const QByteArray &block, int index)
{
    return TunerInputRecordAt(block, kTunerInputRecordSize * index);
}

void PutTunerInput(QByteArray &block, int index, const TTunerInputParams &params)
{
    PutTunerInputRecordAt(block, kTunerInputRecordSize * index, params);
}

std::uint8_t TunerKindOf(const QByteArray &block, const TTunerBlockShape &shape, int index)
{
    return tunerByteAt(block, shape.kindsAt + index);
}

std::uint8_t TunerStrengthOf(const QByteArray &block, const TTunerBlockShape &shape, int index)
{
    // In kTunerBlock8, channel 3 has its strength at 168 + 4 * 3 = 180 and its quality at 181.
    return tunerByteAt(block, shape.signalsAt + 4 * index);
}

std::uint8_t TunerQualityOf(const QByteArray &block, const TTunerBlockShape &shape, int index)
{
    return tunerByteAt(block, shape.signalsAt + 4 * index + 1);
}

} // namespace orvik::panels
