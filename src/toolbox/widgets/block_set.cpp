#include "toolbox/widgets/block_set.h"

#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"

#include <QtWidgets/QAbstractButton>

namespace orvik {

bool SetBlocks(const TBlockSet &set, QWidget *control, const QString &page,
               const std::function<void(TCollectedBlocks &blocks)> &compose,
               const std::function<void(const TCollectedBlocks &blocks)> &send)
{
    TCollectedBlocks collected;
    const bool ready = GuardConversion(
        [&] {
            std::vector<TKeptWrite> writes = set.items;
            for (const TBlockBinding *block : set.blocks)
                writes.push_back(KeptWriteOf(block));
            const auto *button = qobject_cast<const QAbstractButton *>(control);
            RequireFilledToWrite(writes, control, page,
                                 button ? button->text().remove(QLatin1Char('&')).trimmed() : QStringLiteral("Set"));
            for (const TBlockBinding *block : set.blocks)
                collected.push_back(block->Collect());
            if (compose)
                compose(collected);
        },
        control);
    if (!ready)
        return false;
    send(collected);
    for (std::size_t i = 0; i < set.blocks.size(); ++i)
        set.blocks[i]->setKept(collected[i]);
    return true;
}

} // namespace orvik
