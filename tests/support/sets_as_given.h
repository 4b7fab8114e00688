#pragma once

// The oracle of a Set against the unit's own answer. After a whole read of a unit, with nothing
// edited, every Set that sends a block back sends it as the unit gave it: a control the operator did
// not move goes back as read. A value the panel clamps to its control's range, a row its control does
// not hold, a default put in place of what came: each is the same in both copies of the differential
// pass and after a late or lost side read alike, and shows only here, where two units that give
// different values (one of them past the control's range or rows) are each read whole and written.
//
//   const std::string found = SetsNotAsGiven(runOfB, runOfA, reads, "B read whole", bytesSet);

#include "support/panel_walk.h"

#include <QtCore/QByteArray>

#include <string>
#include <vector>

namespace orvik::test {

// The pair `datagram` is the write of: the pair with the longest write header it begins with (and
// is longer than); null for a declared read request or a command without data, or no pair's write.
const ReadWritePair *PairOfWrite(const QByteArray &datagram, const std::vector<ReadWritePair> &pairs,
                                 const std::vector<TReadRequest> &reads);

// Bytes a writer sends other than the unit gave after every read, by design: the write header's
// bytes `from` to `to` (offsets after the header, `to` excluded), with the reason.
struct BytesTheWriteSets {
    QByteArray writeHeader;
    int from = 0;
    int to = 0;
    std::string why;
};

// One unit read whole and written with nothing edited: the presses (`records`, to watched device
// `device`), the unit, and the read-write pairs of what it was asked.
struct WholeReadRun {
    const std::vector<PressRecord> *records = nullptr;
    int device = 0;
    const WalkDevice *unit = nullptr;
    std::vector<ReadWritePair> pairs;
};

// A run whose writers' presses are not recorded one by one (a page pressed by its own buttons): every
// datagram `unit` (watched device `device`) received, in order (`sent`), kept in `records` as one press
// of `writer`; its pairs those of the block bindings under `roots` and of the read requests it was sent.
WholeReadRun WholeReadRunOfOneWriter(const std::vector<QByteArray> &sent, const std::vector<TReadRequest> &reads,
                                     const QList<QWidget *> &roots, int device, const WalkDevice &unit,
                                     const QString &writer, std::vector<PressRecord> &records);

// The Sets of `run` that sent other than its unit gave: each datagram of a pair's write (PairOfWrite)
// compared byte for byte with what the unit answered the pair's read (after the echo), at every byte
// where the same datagram of `other` (the same control's, the same write header's, the same one in
// order) sent what `other`'s unit gave and `run` sent another byte. A byte a writer sets by design (a
// flag, a header of the write's own) is the same in both runs, so it is not judged, even where one
// unit's value happens to equal it; a value the panel clamps, refills or defaults for one unit is
// judged wherever the other unit's value went back as read.
// Bytes `bytesSet` names are left out, and so are the presses of check boxes and radio buttons (the
// press is the operator's choice of a value). One line a datagram, beginning with `when`; `judged` counts the
// datagrams compared.
std::string SetsNotAsGiven(const WholeReadRun &run, const WholeReadRun &other, const std::vector<TReadRequest> &reads,
                           const char *when, const std::vector<BytesTheWriteSets> &bytesSet = {},
                           int *judged = nullptr);

} // namespace orvik::test
