#include "support/side_reads.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <memory>
#include <set>

namespace orvik::test {

namespace {

int CountOf(const std::vector<QByteArray> &sent, const std::function<bool(const QByteArray &)> &isSide)
{
    return int(std::count_if(sent.begin(), sent.end(), isSide));
}

// A datagram that writes back the block of one of `pairs` (not a read the page declares).
bool WritesBack(const QByteArray &datagram, const std::vector<ReadWritePair> &pairs, const std::vector<TReadRequest> &reads)
{
    return !IsReadOrDataFree(datagram, reads) && std::any_of(pairs.begin(), pairs.end(), [&](const ReadWritePair &pair) {
               return datagram.size() > pair.writeHeader.size() && datagram.startsWith(pair.writeHeader);
           });
}

} // namespace

void ClickTreeRow(QTreeWidgetItem *item)
{
    QTreeWidget *tree = item->treeWidget();
    for (QTreeWidgetItem *above = item->parent(); above; above = above->parent())
        above->setExpanded(true);
    tree->scrollToItem(item);
    QCoreApplication::processEvents(); // laid out before the row is found
    const QRect row = tree->visualItemRect(item);
    if (!tree->isVisible() || row.isEmpty()) {
        tree->setCurrentItem(item); // a tree no window shows: selected as its own click would
        Q_EMIT tree->itemClicked(item, 0);
        return;
    }
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
}

SideReadOutcome SideReadPasses(const SideReadDriver &driver, WalkDevice &unit,
                               const std::function<bool(const QByteArray &)> &isSide, WalkSeams &seams)
{
    SideReadOutcome outcome;
    const PlatformClicks clicks; // every press where its control lives, as the platform delivers it
    ControlPresser presser(seams, {&unit});
    const auto pressWriters = [&] {
        std::vector<PressRecord> records;
        for (QObject *writer : driver.writers()) {
            const auto *widget = qobject_cast<const QWidget *>(writer);
            if (!widget || widget->isEnabled())
                records.push_back(presser.Press(writer, WalkSeams::Answer::Mixed));
        }
        return records;
    };

    // The baseline: everything answered.
    unit.AnswerEverything();
    unit.device().clearRequests();
    driver.select();
    const int atSelection = CountOf(unit.device().requests(), isSide);
    driver.pressReads();
    const std::vector<QByteArray> asked = unit.device().requests();
    outcome.sideAsked = CountOf(asked, isSide);
    const int inTheGet = outcome.sideAsked - atSelection;
    const QList<QWidget *> roots = driver.roots();
    std::vector<ReadWritePair> pairs = ReadWritePairs(roots, asked);
    const std::vector<TReadRequest> reads = ReadRequestsUnder(roots);
    const std::vector<PressRecord> baseline = pressWriters();
    // A write that carries what a read gave is that read's, whatever the command rule paired its header
    // with (the teletext unit reads a block by C 00 and writes it by C 01).
    for (const ReadWritePair &pair : PairsByContent(baseline, 0, unit, asked, reads, isSide)) {
        std::erase_if(pairs, [&](const ReadWritePair &known) { return known.writeHeader == pair.writeHeader; });
        pairs.push_back(pair);
    }
    const bool judgeable = std::any_of(baseline.begin(), baseline.end(), [&](const PressRecord &record) {
        return std::any_of(record.sent.begin(), record.sent.end(),
                           [&](const auto &sent) { return WritesBack(sent.second, pairs, reads); });
    });
    if (outcome.sideAsked == 0 || !judgeable) {
        unit.AnswerEverything();
        return outcome;
    }

    const auto notSide = [isSide](const QByteArray &request) { return !isSide(request); };
    const auto trial = [&](const char *when, const std::function<void()> &readAs) {
        readAs();
        unit.AnswerEverything();
        outcome.findings += SetsNotAsRead(pressWriters(), baseline, 0, unit, pairs, reads, when, &outcome.judged);
    };
    // Late: the blocks answered in the selection and the Get, the side read not; then the side read
    // alone, as the Get asks again.
    trial("the side read answered only after the blocks", [&] {
        unit.AnswerOnly(notSide);
        driver.select();
        driver.pressReads();
        unit.AnswerOnly(isSide);
        driver.pressReads();
    });
    // Lost once: the first asking of each side read (by its command) in the Get unanswered, the
    // selection read whole; where the Get does not ask it, silent from the selection on.
    if (inTheGet > 0) {
        trial("the side read lost once in the Get", [&] {
            unit.AnswerEverything();
            driver.select();
            auto lost = std::make_shared<std::set<QByteArray>>();
            unit.AnswerOnly([isSide, lost](const QByteArray &request) {
                return !isSide(request) || !lost->insert(request.left(3)).second;
            });
            driver.pressReads();
        });
    } else {
        trial("the side read lost at the selection and in the Get", [&] {
            unit.AnswerOnly(notSide);
            driver.select();
            driver.pressReads();
        });
    }
    return outcome;
}

} // namespace orvik::test
