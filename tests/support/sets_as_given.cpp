/*
 * Compares what two runs write back with what each run's unit answered to the read paired with
 * that write. Sent datagrams are first matched to a read/write pair by header, then grouped by
 * control, answer state and header, so that the same write can be found in both runs. A byte is
 * reported when the other run returned it as given and this run did not. The pairs are held by
 * pointer throughout, so a run must outlive whatever was looked up in it.
 */
#include "support/sets_as_given.h"

#include "toolbox/widgets/read_requests.h"

#include <QtCore/QStringList>
#include <QtWidgets/QAbstractButton>

#include <algorithm>
#include <map>
#include <tuple>

namespace orvik::test {

// The longest matching header wins: with headers 10 and 10 02, the datagram 10 02 7F belongs to
// the second. At least one byte must follow the header, so 10 02 alone falls to the first. The
// result points into pairs, and is null when nothing fits.
const ReadWritePair *PairOfWrite(const QByteArray &datagram, const std::vector<ReadWritePair> &pairs,
                                 const std::vector<TReadRequest> &reads)
{
    if (IsReadOrDataFree(datagram, reads))
        return nullptr;
    const ReadWritePair *found = nullptr;
    for (const ReadWritePair &pair : pairs)
        if (datagram.size() > pair.writeHeader.size() && datagram.startsWith(pair.writeHeader)
            && (!found || pair.writeHeader.size() > found->writeHeader.size()))
            found = &pair;
    return found;
}

// Puts everything sent under a single record named after the writer, replacing what records held.
// The returned run keeps the addresses of records and unit, so both must outlive it.
WholeReadRun WholeReadRunOfOneWriter(const std::vector<QByteArray> &sent, const std::vector<TReadRequest> &reads,
                                     const QList<QWidget *> &roots, int device, const WalkDevice &unit,
                                     const QString &writer, std::vector<PressRecord> &records)
{
    PressRecord all;
    all.control = writer;
    all.declared = DeviceButtonRole::Writes;
    std::vector<QByteArray> asked;
    for (const QByteArray &datagram : sent) {
        all.sent.emplace_back(device, datagram);
        if (IsReadOrDataFree(datagram, reads))
            asked.push_back(datagram);
    }
    records = {std::move(all)};
    return {&records, device, &unit, ReadWritePairs(roots, asked)};
}

namespace {

// A run's writes of a pair, in order: (control, answered OK, write header) -> (pair, datagram).
using WriteKey = std::tuple<QString, bool, QByteArray>;
using RunWrites = std::map<WriteKey, std::vector<std::pair<const ReadWritePair *, QByteArray>>>;

// Keeps the order of sending within each key, which the comparison relies on to match writes by
// position.
RunWrites writesOf(const WholeReadRun &run, const std::vector<TReadRequest> &reads)
{
    RunWrites writes;
    for (const PressRecord &record : *run.records) {
        // A check box or radio button pressed is the operator's choice: what it sends is no value as read.
        if (const auto *button = qobject_cast<const QAbstractButton *>(record.object.data()); button && button->isCheckable())
            continue;
        for (const auto &[to, datagram] : record.sent)
            if (to == run.device)
                if (const ReadWritePair *pair = PairOfWrite(datagram, run.pairs, reads))
                    writes[WriteKey{record.control, record.answeredOk, pair->writeHeader}].emplace_back(pair, datagram);
    }
    return writes;
}

} // namespace

std::string SetsNotAsGiven(const WholeReadRun &run, const WholeReadRun &other, const std::vector<TReadRequest> &reads,
                           const char *when, const std::vector<BytesTheWriteSets> &bytesSet, int *judged)
{
    // Offsets count from the first byte after the write header, and the end of the range is
    // exclusive.
    const auto setByDesign = [&bytesSet](const QByteArray &header, qsizetype at) {
        return std::any_of(bytesSet.begin(), bytesSet.end(), [&](const BytesTheWriteSets &set) {
            return set.writeHeader == header && at >= set.from && at < set.to;
        });
    };
    // Without the unsigned cast, a byte from 80 up could be negative where char is signed, and
    // would not print as two digits.
    const auto hex = [](char byte) { return QStringLiteral("%1").arg(std::uint8_t(byte), 2, 16, QLatin1Char('0')); };
    const RunWrites ofOther = writesOf(other, reads);
    std::string found;
    int compared = 0;
    for (const auto &[key, datagrams] : writesOf(run, reads)) {
        const auto there = ofOther.find(key);
        if (there == ofOther.end())
            continue;
        // The k-th write is held against the k-th of the other run; surplus writes on either side
        // are not compared.
        for (std::size_t k = 0; k < datagrams.size() && k < there->second.size(); ++k) {
            const auto &[pair, datagram] = datagrams[k];
            const auto &[otherPair, otherDatagram] = there->second[k];
            const QByteArray sent = datagram.mid(pair->writeHeader.size());
            const QByteArray given = run.unit->AnsweredBytes(pair->read);
            const QByteArray otherSent = otherDatagram.mid(otherPair->writeHeader.size());
            const QByteArray otherGiven = other.unit->AnsweredBytes(otherPair->read);
            ++compared;
            QStringList changed;
            // Only offsets present in all four byte arrays can be judged, so a short or empty
            // answer shortens the comparison.
            const qsizetype length = std::min({sent.size(), given.size(), otherSent.size(), otherGiven.size()});
            for (qsizetype i = 0; i < length; ++i)
                if (otherSent[i] == otherGiven[i] && sent[i] != otherSent[i] && sent[i] != given[i]
                    && !setByDesign(pair->writeHeader, i))
                    changed << QStringLiteral("byte %1: %2 for %3").arg(i).arg(hex(sent[i]), hex(given[i]));
            if (changed.isEmpty())
                continue;
            const qsizetype shown = std::min<qsizetype>(changed.size(), 8);
            found += std::string(when) + ": " + std::get<0>(key).toStdString() + " sent "
                     + QString::fromLatin1(pair->writeHeader.toHex(' ')).toStdString()
                     + " other than the unit gave for " + QString::fromLatin1(pair->read.toHex(' ')).toStdString()
                     + ", which the other unit's value went back as (" + changed.mid(0, shown).join(QStringLiteral(", ")).toStdString()
                     + (changed.size() > shown ? ", ..." : "") + ")\n";
        }
    }
    // Added to the caller's count, not assigned, so it can total several calls. An empty result
    // with no increase means that nothing was compared.
    if (judged)
        *judged += compared;
    return found;
}

} // namespace orvik::test
