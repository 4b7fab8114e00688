#pragma once

// The side-read passes of a page held in a window: a read beside the blocks a page shows (the status
// query's list format or hardware variant, a program list, a table's page count) that sets the rows,
// range or pages of the controls showing a block, answered late or lost once. After either, the page's
// writers pressed with nothing edited must send every byte as the unit gave it wherever the same
// presses after a whole read send it so (SetsNotAsRead).
//
//   SideReadDriver driver{select, pressReads, writers, roots};
//   const SideReadOutcome outcome = SideReadPasses(driver, unit, isSide, seams);
//   EXPECT_TRUE(outcome.findings.empty()) << outcome.findings;

#include "support/panel_walk.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <functional>
#include <string>
#include <vector>

class QObject;
class QTreeWidgetItem;
class QWidget;

namespace orvik::test {

// How the passes drive one copy of a page.
struct SideReadDriver {
    // Selects the unit's node afresh (from another node, as the operator does) and lets it settle.
    std::function<void()> select;
    // Presses the page's reads (its Get) and lets them settle.
    std::function<void()> pressReads;
    // The writers the operator presses with nothing edited, in order (buttons; hidden ones too).
    std::function<QList<QObject *>()> writers;
    // The widgets of the page (where its block bindings and declared reads live).
    std::function<QList<QWidget *>()> roots;
};

struct SideReadOutcome {
    std::string findings;   // one line a byte run the trial sent other than the unit gave
    int judged = 0;         // the Sets compared
    int sideAsked = 0;      // how often the baseline's selection and Get asked the side read
};

// The passes on `unit` (answering as it should: its replies learnt, its kind set), `isSide` telling
// the side read's requests:
//  - the baseline: the unit answers everything; selected, its reads pressed, then the writers;
//  - late: the side read silent through the selection and the Get (the blocks answered), then
//    answered alone while the Get is pressed again, so that it comes in after the blocks it shapes;
//  - lost once: the first asking in the Get of each side read (by its command: 'G', type, command)
//    unanswered (where the Get does not ask one, silent from the selection on), everything else
//    answered.
// After each trial the writers are pressed as in the baseline, each as a platform click where the
// control lives (its tab turned to it, its scroll area scrolled), and judged by SetsNotAsRead against
// what the unit answered. Nothing is judged where the baseline asked no side read or sent no Set of a
// read-write pair.
SideReadOutcome SideReadPasses(const SideReadDriver &driver, WalkDevice &unit,
                               const std::function<bool(const QByteArray &)> &isSide, WalkSeams &seams);

// Selects `item` in its tree as an operator does: the tree scrolled to it and the row clicked with the
// mouse (itemClicked, then the window's own handling).
void ClickTreeRow(QTreeWidgetItem *item);

} // namespace orvik::test
