#include "pages/core/scrambler_config_file.h"

#include "pages/core/scrambler_blocks.h"
#include "pages/core/scrambler_link.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/udp_socket.h"

#include <algorithm>
#include <array>

namespace orvik::pages {

namespace {

void scrCfgPutLength(QByteArray &out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

std::uint32_t scrCfgLength(QByteArrayView in, qsizetype at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | std::uint8_t(in[at + i]);
    return v;
}

bool scrCfgSend(CUdpSocket &socket, const QByteArray &bytes)
{
    return socket.Send({reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())})
           == bytes.size();
}

const QString kScrCfgNoAnswer = QStringLiteral("The scrambler did not answer; the file was not saved.");

} // namespace

ScramblerConfigRecording RecordScramblerConfig(const QString &ip, int port, TDeviceJobState *job)
{
    ScramblerConfigRecording rec;
    CUdpSocket socket;
    if (socket.Open(ip, port) < 0) {
        rec.error = kScrCfgNoAnswer;
        return rec;
    }
    socket.SetRecvTimeout(kScramblerConfigTimeoutMs);
    QByteArray file;
    scrCfgPutLength(file, kScramblerConfigMagic);

    std::array<std::uint8_t, 1024> reply{};
    if (!scrCfgSend(socket, QByteArray("\x47\x40\x03", 3))) {
        rec.error = kScrCfgNoAnswer;
        return rec;
    }
    const int n = socket.Recv(reply);
    if (!ScramblerChannelCountForReply(n)) {
        rec.error = n < 0 ? kScrCfgNoAnswer
                          : QStringLiteral("The scrambler's configuration reply (%1 bytes) is not one this console "
                                           "knows; the file was not saved.")
                                .arg(n);
        return rec;
    }
    reply[2] = kScramblerWriteConfig;
    scrCfgPutLength(file, std::uint32_t(n));
    file.append(reinterpret_cast<const char *>(reply.data()), n);

    std::array<std::uint8_t, kScramblerAcPageSize> page{};
    // Every page the device announces is recorded: a table of N pages gives N records.
    int pass = 1;
    int pages = 0;
    int m = 0;
    do {
        StepJob(job, pass, pages + 1);
        if ((job && job->Cancelled()) || !scrCfgSend(socket, QByteArray("\x47\x40\x05", 3))) {
            rec.error = kScrCfgNoAnswer;
            return rec;
        }
        m = socket.Recv(page);
        if (m < 6) {
            rec.error = kScrCfgNoAnswer;
            return rec;
        }
        pages = std::min<int>(page[5], kScramblerAcMaxPages);
        page[2] = kScramblerWriteAcTable;
        scrCfgPutLength(file, std::uint32_t(m));
        file.append(reinterpret_cast<const char *>(page.data()), m);
    } while (m > 6 && ++pass <= pages);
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
        if (length > std::uint32_t(kScramblerConfigRecordLimit) || std::uint32_t(file.size() - at) < length) {
            out.error = refused;
            break;
        }
        const QByteArray record = file.sliced(at, length).toByteArray();
        at += length;
        const bool first = out.records.isEmpty();
        const bool ok = first ? record.startsWith(QByteArray("\x47\x40\x04", 3))
                                    && ScramblerChannelCountForReply(int(record.size()))
                              : record.startsWith(QByteArray("\x47\x40\x06", 3)) && record.size() >= 6
                                    && record.size() <= kScramblerAcPageSize;
        if (!ok) {
            out.error = refused;
            break;
        }
        out.records.append(record);
    }
    if (!out.ok())
        out.records.clear();
    return out;
}

ScramblerConfigReplay ReplayScramblerConfig(const QString &ip, int port, const QList<QByteArray> &records,
                                            TDeviceJobState *job)
{
    ScramblerConfigReplay replay;
    CUdpSocket socket;
    if (records.isEmpty() || socket.Open(ip, port) < 0)
        return replay;
    socket.SetRecvTimeout(kScramblerConfigTimeoutMs);
    std::array<std::uint8_t, 20> answer{};
    for (const QByteArray &record : records) {
        StepJob(job, replay.sent, int(records.size()));
        if ((job && job->Cancelled()) || !scrCfgSend(socket, record))
            break;
        ++replay.sent;
        if (socket.Recv(answer) >= 0)
            ++replay.answered;
    }
    return replay;
}

} // namespace orvik::pages
