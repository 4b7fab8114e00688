#pragma once

#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <functional>
#include <vector>

class QWidget;

namespace orvik {

class TBlockBinding;

// What one Set of several blocks carries: its blocks, collected in this order, and the other kept
// items it writes (a flag table or a mode list the panel reads apart), each with the unit it goes to.
struct TBlockSet {
    std::vector<TBlockBinding *> blocks;
    std::vector<TKeptWrite> items = {};
};

// The collected bytes of a TBlockSet's blocks, in the set's order.
using TCollectedBlocks = std::vector<QByteArray>;

// One Set that writes several blocks, in three steps, so that no block goes out unchecked:
//   1. every block with a read request and every item must be filled for where it goes now;
//   2. every block is collected from its controls (all or nothing), and `compose` may put the
//      panel's own fields over the collected bytes (it may raise ConversionError too);
//   3. the datagrams `steps` makes of them go out in turn as a job (RunWritesInTurnJob, a step a
//      datagram; each step's send runs on the job's worker and holds only copies, never the panel):
//      the write stops at the first the unit does not echo, and each block keeps the bytes of the
//      datagrams that went (the rest as read). A write that stopped is told once, naming what went
//      and what did not; a Cancel, told by the runner, keeps the bytes of the datagrams that went
//      before it (the rest as read).
// A refusal in step 1 or 2 is shown once (a message box over `control`, naming the page, what was not
// read, the action and the unit's address) and sends nothing. Returns whether every datagram went.
//
//   SetBlocks({{m_outputs, m_serviceIp}}, btnSet, QStringLiteral("Parameters"), {},
//             [&](const TCollectedBlocks &blocks) {
//                 return TWriteSteps{{QStringLiteral("service IP"), BlockWriteSend(ip, port, ipRequests, blocks[1]), {}, 1},
//                                    {QStringLiteral("outputs"), BlockWriteSend(ip, port, outRequests, blocks[0]), {}, 0}};
//             });
bool SetBlocks(const TBlockSet &set, QWidget *control, const QString &page,
               const std::function<void(TCollectedBlocks &blocks)> &compose,
               const std::function<TWriteSteps(const TCollectedBlocks &blocks)> &steps);

} // namespace orvik
