#include "toolbox/widgets/block_set.h"

#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QAbstractButton>

namespace orvik {

bool SetBlocks(const TBlockSet &set, QWidget *control, const QString &page,
               const std::function<void(TCollectedBlocks &blocks)> &compose,
               const std::function<TWriteSteps(const TCollectedBlocks &blocks)> &steps)
{
    TCollectedBlocks collected;
    QString action = QStringLiteral("Set");
    const bool ready = GuardConversion(
        [&] {
            std::vector<TKeptWrite> writes = set.items;
            for (const TBlockBinding *block : set.blocks)
                writes.push_back(KeptWriteOf(block));
            if (const auto *button = qobject_cast<const QAbstractButton *>(control))
                action = button->text().remove(QLatin1Char('&')).trimmed();
            RequireFilledToWrite(writes, control, page, action);
            for (const TBlockBinding *block : set.blocks)
                collected.push_back(block->Collect());
            if (compose)
                compose(collected);
        },
        control);
    if (!ready)
        return false;
    // What the unit holds after the write: each block as read, with the bytes of every datagram that
    // went put over it.
    TCollectedBlocks holds;
    for (const TBlockBinding *block : set.blocks)
        holds.push_back(block->kept());
    std::vector<bool> touched(set.blocks.size(), false);
    TWriteSteps sequence = steps(collected);
    for (TWriteStep &step : sequence) {
        if (step.block < 0 || std::size_t(step.block) >= set.blocks.size())
            continue;
        const auto index = std::size_t(step.block);
        step.went = [&, index, offset = step.offset, length = step.length, went = step.went] {
            const QByteArray &bytes = collected[index];
            const qsizetype size = length < 0 ? bytes.size() - offset : length;
            holds[index].replace(offset, size, bytes.mid(offset, size));
            touched[index] = true;
            if (went)
                went();
        };
    }
    // Each datagram waits for the unit's echo: the write is a job with a step a datagram, whose sends
    // hold only copies. What the blocks keep as the unit's is put on this thread once the job is over:
    // the bytes of every datagram that went, also before a Cancel (told by the runner).
    const TUnitPart unit = set.blocks.empty() ? TUnitPart{} : set.blocks.front()->boundPart();
    const TDeviceJobResult<TWritesInTurn> writes =
        RunWritesInTurnJob(control, QStringLiteral("Sending ") + page,
                           TJobWrites{unit.ip, unit.port, action, QStringLiteral("part of the ") + page}, sequence);
    for (std::size_t i = 0; i < set.blocks.size(); ++i)
        if (touched[i])
            set.blocks[i]->setKept(holds[i]);
    if (!writes)
        return false;
    TellWritesInTurn(*writes, unit.ip, unit.port, page, action);
    return writes->complete();
}

} // namespace orvik
