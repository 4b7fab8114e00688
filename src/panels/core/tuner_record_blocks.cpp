/*
 * Describes tuner records, a four-output QAM record and a PID pass-through table as block layouts.
 * Small row tables give offsets within one record or column, and TRepeatedRows places copies of
 * them at a start and a stride where a block holds several. Each layout function returns a
 * reference to a function-local static, so the layout is built on the first call, whatever the
 * order of calls, and later calls return the same object.
 */
#include "panels/core/tuner_record_blocks.h"

#include "editors/core/frames_out4qam.h"
#include "panels/core/d80_blocks.h"
#include "panels/core/d88_blocks.h"
#include "panels/core/d93_blocks.h"
#include "panels/core/da2_blocks.h"
#include "panels/core/qam_tuner_blocks.h"
#include "toolbox/psi/tuner_input_params.h"
#include "toolbox/transport/repeated_rows.h"

namespace orvik::panels {

namespace {

constexpr TFieldRow kTunerRecordRows[] = {
    WholeRow("tunerFrequency", 0, 4),
    WholeRow("tunerSecondValue", 4, 4),
    WholeRow("tunerSymbolRate", 8, 4),
    WholeRow("tunerSelection1", 12, 1),
    WholeRow("tunerSelection2", 13, 1),
};

constexpr TFieldRow kInputLockRow[] = {LampRow("inputLocked", 0, 1)};
constexpr TFieldRow kInputKindRow[] = {WholeRow("inputKind", 0, 1)};
// Two bytes are declared, yet the copies are placed 4 bytes apart, so the other two bytes of each
// step have no row.
constexpr TFieldRow kSignalRows[] = {
    WholeRow("signalStrength", 0, 1).ReadOnly(),
    WholeRow("signalQuality", 1, 1).ReadOnly(),
};

// A layout whose rows are made with it, once (a function-local static), and live with it.
class TMadeLayout {
public:
    // The build callback must run before m_rows.rows() is taken, since the layout is made from the
    // rows it adds.
    template <typename Build>
    TMadeLayout(const char *name, int size, SetStart setStart, Build build)
    {
        build(m_rows);
        m_layout = TBlockLayout{name, size, m_rows.rows(), setStart};
    }
    TMadeLayout(const TMadeLayout &) = delete;
    TMadeLayout &operator=(const TMadeLayout &) = delete;

    const TBlockLayout &layout() const { return m_layout; }

private:
    // Declared before m_layout, so the rows are created first and destroyed last.
    TRepeatedRows m_rows;
    TBlockLayout m_layout;
};

// Each channel has its fields in three separate runs: for channel 2 the kind is at kindsAt + 2 and
// the signal bytes are at signalsAt + 8 and + 9.
void addTunerBlock(TRepeatedRows &rows, const TTunerBlockShape &shape)
{
    rows.Repeat(kTunerRecordRows, shape.channels, 0, kTunerInputRecordSize)
        .Repeat(kInputKindRow, shape.channels, shape.kindsAt, 1)
        .Repeat(kSignalRows, shape.channels, shape.signalsAt, 4);
}

// Numbers wider than one byte are marked big-endian; single bytes need no order. Bytes 21 to 43
// have no row.
constexpr TFieldRow kOut4QamRows[] = {
    WholeRow("out4qamStartFrequency", 0, 4).BigEndian(),
    WholeRow("out4qamBandwidth", 4, 4).BigEndian(),
    WholeRow("out4qamSymbolRate", 8, 4).BigEndian(),
    WholeRow("out4qamOutputLevel", 12, 2).BigEndian(),
    WholeRow("out4qamGain1", 14, 1),
    WholeRow("out4qamGain2", 15, 1),
    WholeRow("out4qamGain3", 16, 1),
    WholeRow("out4qamGain4", 17, 1),
    WholeRow("out4qamConstellation", 18, 1),
    WholeRow("out4qamRfLevelOffset", 19, 1),
    WholeRow("out4qamFrequencyMode", 20, 1),
    FlagRow("out4qamOutput1", 44, 1),
    FlagRow("out4qamOutput2", 45, 1),
    FlagRow("out4qamOutput3", 46, 1),
    FlagRow("out4qamOutput4", 47, 1),
};

// The pass-through table's columns (see d80_blocks.h).
constexpr int kD80PassPortsAt = 4;
// The table is stored by column, not by entry: entry i has its port at 4 + 4i and its PIDs at 2i
// from the start of each PID column.
constexpr int kD80PassOldPidsAt = kD80PassPortsAt + 4 * kD80PassEntries;
constexpr int kD80PassNewPidsAt = kD80PassOldPidsAt + 2 * kD80PassEntries;
// The extra 4 stands for bytes after the last column that no row covers. Compilation stops if the
// columns and the table size disagree.
static_assert(kD80PassNewPidsAt + 2 * kD80PassEntries + 4 == kD80PassTableSize);

constexpr TFieldRow kD80PassCountRow = WholeRow("passCount", 0, 4);
constexpr TFieldRow kD80PassPortRow[] = {WholeRow("passInputPort", 0, 4)};
constexpr TFieldRow kD80PassOldPidRow[] = {HexRow("passOldPid", 0, 2)};
constexpr TFieldRow kD80PassNewPidRow[] = {HexRow("passNewPid", 0, 2)};

} // namespace

const TBlockLayout &TunerRecordLayout()
{
    static const TBlockLayout layout{"Tuner record", kTunerInputRecordSize, kTunerRecordRows, SetStart::LastRead};
    return layout;
}

// Locks are counted by input, kinds and signals by tuner. Tuner 2 (from 0) has its strength at 118
// + 2 x 4 = 126 and its quality at 127.
const TBlockLayout &D93TunerBlockLayout()
{
    static const TMadeLayout made("D93 tuner block", kD93TunerBlockSize, SetStart::LastRead, [](TRepeatedRows &rows) {
        rows.Repeat(kTunerRecordRows, kD93Tuners, 0, kTunerInputRecordSize)
            .Repeat(kInputLockRow, kD93Inputs, 96, 1)
            .Repeat(kInputKindRow, kD93Tuners, 104, 1)
            .Repeat(kSignalRows, kD93Tuners, 118, 4);
    });
    return made.layout();
}

const TBlockLayout &QamTunerBlock8Layout()
{
    static const TMadeLayout made("0x4A tuner block", kTunerBlock8.size, SetStart::LastRead,
                                  [](TRepeatedRows &rows) { addTunerBlock(rows, kTunerBlock8); });
    return made.layout();
}

const TBlockLayout &QamTunerBlock6Layout()
{
    static const TMadeLayout made("0x4D tuner block", kTunerBlock6.size, SetStart::LastRead,
                                  [](TRepeatedRows &rows) { addTunerBlock(rows, kTunerBlock6); });
    return made.layout();
}

const TBlockLayout &D88TunerRecordsLayout()
{
    static const TMadeLayout made("D88 tuner records", kD88BlockSize, SetStart::LastRead, [](TRepeatedRows &rows) {
        rows.Repeat(kTunerRecordRows, 4, kD88TunerOffset, kTunerInputRecordSize);
    });
    return made.layout();
}

// The step is the channel stride, not the tuner record size, because each tuner record sits at
// kDA2TunerInRecord within its channel's record.
const TBlockLayout &DA2TunerRecordsLayout()
{
    static const TMadeLayout made("DA2 tuner records", kDA2BlockSize, SetStart::LastRead, [](TRepeatedRows &rows) {
        rows.Repeat(kTunerRecordRows, kDA2Channels, kDA2TunerInRecord, kDA2ChannelStride);
    });
    return made.layout();
}

const TBlockLayout &Out4QamRecordLayout()
{
    static const TBlockLayout layout{"0x4A four-output QAM record", int(frames::TOut4QamParams::kSize), kOut4QamRows,
                                     SetStart::LastRead};
    return layout;
}

// Uses SetStart::Zeros, where the other layouts built here use LastRead.
const TBlockLayout &D80PassTableLayout()
{
    static const TMadeLayout made("D80 PID pass-through table", kD80PassTableSize, SetStart::Zeros,
                                  [](TRepeatedRows &rows) {
                                      // The count is a single row at offset 0, so it is added
                                      // once, ahead of the repeated columns.
                                      rows.Add(kD80PassCountRow)
                                          .Repeat(kD80PassPortRow, kD80PassEntries, kD80PassPortsAt, 4)
                                          .Repeat(kD80PassOldPidRow, kD80PassEntries, kD80PassOldPidsAt, 2)
                                          .Repeat(kD80PassNewPidRow, kD80PassEntries, kD80PassNewPidsAt, 2);
                                  });
    return made.layout();
}

} // namespace orvik::panels
