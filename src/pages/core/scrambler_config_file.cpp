/*
 * Saves the scrambler's settings as a byte image and puts them back by sending the records of that
 * image. RecordScramblerConfig requests the configuration block, then the AC table pages, and
 * turns each reply into a write request by changing its third byte. ParseScramblerConfigFile
 * splits an image back into those datagrams, and ReplayScramblerConfig sends them in file order.
 * Saving and loading share one acceptance test, scrCfgRecordLoads, so changing it moves both sides
 * together.
 */
#include "pages/core/scrambler_config_file.h"

#include "pages/core/scrambler_blocks.h"
#include "pages/core/scrambler_link.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/device_link.h"

#include <algorithm>
#include <array>
#include <utility>

namespace orvik::pages {

namespace {

// Shifting writes the low byte first whatever the host's byte order: 547 (0x223) becomes 23 02 00
// 00.
void scrCfgPutLength(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Reads without a bounds check, so callers first make sure four bytes remain at the offset. The
// cast to uint8_t keeps bytes above 0x7F from sign-extending into the higher ones.
std::uint32_t scrCfgLength(QByteArrayView in, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(in[at + i]);
    return v;
}


const QString kScrCfgNoAnswer = QStringLiteral("The scrambler did not answer; the file was not saved.");

// Whether a record is one the load takes: the block write first, then AC table pages of one page.
bool scrCfgRecordLoads(QByteArrayView record, bool first)
{
    if (first)
        return record.startsWith(QByteArrayView("\x47\x40\x04", 3)) && ScramblerChannelCountForReply(int(record.size()));
    return record.startsWith(QByteArrayView("\x47\x40\x06", 3)) && record.size() >= 6
           && record.size() <= kScramblerAcPageSize;
}

// The save keeps only what its load takes back: a reply that does not begin 'G' 0x40 (with its
// request byte changed) refuses the save with a message instead of writing a file the load refuses.
QString scrCfgUnloadableReply(QByteArrayView record, bool first)
{
    // An empty string means the record loads. Passing an empty record always fails the test, which
    // is how the NotEchoed branches obtain the message.
    if (scrCfgRecordLoads(record, first))
        return {};
    return QStringLiteral("The scrambler's %1 reply does not begin 'G' 0x40 as this console's settings files "
                          "need; the file was not saved.")
        .arg(first ? QStringLiteral("configuration") : QStringLiteral("AC table"));
}

} // namespace

ScramblerConfigRecording RecordScramblerConfig(const QString &ip, int port, TDeviceJobState *job)
{
    ScramblerConfigRecording rec;
    TDeviceLink link(ip, port);
    link.SetTimeout(kScramblerConfigTimeoutMs);
    QByteArray file;
    scrCfgPutLength(file, kScramblerConfigMagic);

    // Larger than the longest accepted reply (547 bytes), so a longer one is not cut down to a
    // length that would pass.
    std::array<std::uint8_t, 1024> reply{};
    static const std::uint8_t kReadConfig[3] = {0x47, 0x40, 0x03};
    const TLinkReply got = link.Exchange(kReadConfig, reply, HeaderEcho(kReadConfig));
    const int n = got.length;
    // Told apart before the general failure test, so that a wrong header gets its own message
    // instead of "did not answer".
    if (got.outcome == LinkOutcome::NotEchoed) {
        rec.error = scrCfgUnloadableReply({}, true);
        return rec;
    }
    if (!got) {
        rec.error = kScrCfgNoAnswer;
        return rec;
    }
    if (!ScramblerChannelCountForReply(n)) {
        rec.error = QStringLiteral("The scrambler's configuration reply (%1 bytes) is not one this console "
                                   "knows; the file was not saved.")
                        .arg(n);
        return rec;
    }
    // Must precede the check, which accepts only the write command in this byte.
    reply[2] = kScramblerWriteConfig;
    rec.error = scrCfgUnloadableReply(QByteArrayView(reinterpret_cast<const char *>(reply.data()), n), true);
    if (!rec.ok())
        return rec;
    scrCfgPutLength(file, std::uint32_t(n));
    file.append(reinterpret_cast<const char *>(reply.data()), n);

    std::array<std::uint8_t, kScramblerAcPageSize> page{};
    static const std::uint8_t kReadPage[3] = {0x47, 0x40, 0x05};
    // Every page the device announces is recorded: a table of N pages gives N records.
    int pass = 1;
    int pages = 0;
    int m = 0;
    do {
        // The block counts as the first step. For three pages the calls are (1, 1), (2, 4) and (3,
        // 4), because the total is known only after the first page.
        StepJob(job, pass, pages + 1);
        if (job && job->Cancelled()) {
            rec.error = kScrCfgNoAnswer;
            return rec;
        }
        const TLinkReply pageGot = link.Exchange(kReadPage, page, HeaderEcho(kReadPage, 6));
        if (pageGot.outcome == LinkOutcome::NotEchoed) {
            rec.error = scrCfgUnloadableReply({}, false);
            return rec;
        }
        if (!pageGot) {
            rec.error = kScrCfgNoAnswer;
            return rec;
        }
        m = pageGot.length;
        // Byte 5 of the page header is the page count; the cap bounds the loop whatever the device
        // announces.
        pages = std::min<int>(page[5], kScramblerAcMaxPages);
        page[2] = kScramblerWriteAcTable;
        rec.error = scrCfgUnloadableReply(QByteArrayView(reinterpret_cast<const char *>(page.data()), m), false);
        if (!rec.ok())
            return rec;
        // A page of just the six header bytes is still recorded, and then ends the loop.
        scrCfgPutLength(file, std::uint32_t(m));
        file.append(reinterpret_cast<const char *>(page.data()), m);
    } while (m > 6 && ++pass <= pages);
    // Assigned only here, so every early return leaves the file empty.
    rec.file = file;
    return rec;
}

ScramblerConfigRecords ParseScramblerConfigFile(QByteArrayView file)
{
    ScramblerConfigRecords out;
    const QString refused = QStringLiteral("This is not a configuration file of the stand-alone scrambler; nothing "
                                           "was sent.");
    if (file.size() < 4 || scrCfgLength(file, 0) != kScramblerConfigMagic) {
        out.error = refused;
        return out;
    }
    qsizetype at = 4;
    while (at < file.size()) {
        if (file.size() - at < 4) {
            out.error = refused;
            break;
        }
        const std::uint32_t length = scrCfgLength(file, at);
        at += 4;
        // Comparing with the bytes left, rather than adding the length to the offset, keeps a huge
        // length from overflowing.
        if (length > std::uint32_t(kScramblerConfigRecordLimit) || std::uint32_t(file.size() - at) < length) {
            out.error = refused;
            break;
        }
        // A deep copy, so the records outlive the caller's view.
        const QByteArray record = file.sliced(at, length).toByteArray();
        at += length;
        const bool first = out.records.isEmpty();
        if (!scrCfgRecordLoads(record, first)) {
            out.error = refused;
            break;
        }
        out.records.append(record);
    }
    // Records accepted before the bad one are dropped too, so a partial configuration can't be
    // replayed.
    if (!out.ok())
        out.records.clear();
    return out;
}

TWritesInTurn ReplayScramblerConfig(const QString &ip, int port, const QList<QByteArray> &records, TDeviceJobState *job)
{
    if (records.isEmpty())
        return {};
    TDeviceLink link(ip, port);
    link.SetTimeout(kScramblerConfigTimeoutMs);
    const int total = int(records.size());
    // The steps hold the link by reference, so they must run before this function returns.
    TWriteSteps steps;
    for (int i = 0; i < total; ++i)
        steps.push_back({i == 0 ? QStringLiteral("configuration block") : QStringLiteral("AC table page %1").arg(i),
                         [&link, job, i, total, record = records[i]] {
                             StepJob(job, i, total);
                             if (!link.Send(record))
                                 return false;
                             std::array<std::uint8_t, 20> answer{};
                             return bool(link.Receive(answer, HeaderEcho(LinkBytes(QByteArrayView(record)))));
                         }});
    // WriteInTurn sees a cancel through the thread's job; a caller without a runner hands its job here.
    TDeviceJobState *const previous = std::exchange(ThreadDeviceJob(), job ? job : ThreadDeviceJob());
    TWritesInTurn writes = WriteInTurn(steps);
    // Puts the thread's own job back, so no pointer to the caller's job outlasts the call.
    ThreadDeviceJob() = previous;
    return writes;
}

} // namespace orvik::pages
