/*
 * Fetches a modulator's program list through a caller-supplied exchange function and turns each
 * record into display text. Every program takes three requests in turn, and its record joins the
 * list only when all three replies pass their checks. The first reply for program 0 also sets how
 * many programs to ask for. Fields are taken at fixed offsets, so each reply's length is tested
 * before its bytes are read.
 */
#include "panels/core/d76_program_list.h"

#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"

#include <algorithm>

namespace orvik::panels {

namespace {

// These offsets count from the start of the reply, including the five echoed request bytes.
constexpr int kD76NameOffset = 6;
constexpr int kD76NameSize = 33;
constexpr int kD76ProviderOffset = 266;
constexpr int kD76ProviderSize = 255;
constexpr int kD76StreamsOffset = 10;

std::uint16_t d76Word(const QByteArray &reply, int offset)
{
    // Without the unsigned casts a byte of 0x80 or more could turn negative and spoil the upper
    // bits. The bytes E1 1F give 0x1FE1. Both bytes must lie inside the reply, which callers
    // ensure through the length they ask for.
    return std::uint16_t(quint8(reply[offset]) | quint8(reply[offset + 1]) << 8);
}

// The reply when it begins with the request and holds `needed` bytes.
std::optional<QByteArray> d76Ask(const ModulatorProgramExchange &exchange, const QByteArray &request, int needed)
{
    std::optional<QByteArray> reply = exchange(request);
    // The prefix test covers all five request bytes, so a late reply for another program or part
    // is refused too.
    if (!reply || !reply->startsWith(request) || reply->size() < needed)
        return std::nullopt;
    return reply;
}

QString d76Hex4(const char *format, unsigned value)
{
    // `format` must hold exactly one conversion, for an unsigned value.
    return QString::asprintf(format, value);
}

} // namespace

QByteArray ModulatorProgramRequest(int command, int index, int part)
{
    // For example, command 0x31, index 2 and part 3 give 47 76 31 02 03.
    QByteArray request(5, '\0');
    request[0] = 'G';
    request[1] = char(0x76);
    request[2] = char(command);
    request[3] = char(index);
    request[4] = char(part);
    return request;
}

std::vector<ModulatorProgramRecord> ReadModulatorProgramList(int command, const ModulatorProgramExchange &exchange,
                                                             bool *whole)
{
    std::vector<ModulatorProgramRecord> list;
    // Starts at 1 so that program 0 is asked for; its reply then supplies the real count.
    int count = 1;
    // Tells an empty list, which is whole, from a device that did not answer, which also leaves
    // the list empty.
    bool counted = false;
    for (int index = 0; index < count && index < kD76MaxPrograms; ++index) {
        const auto first = d76Ask(exchange, ModulatorProgramRequest(command, index, 1), 14);
        if (!first)
            break;
        if (index == 0) {
            // Only the first program's count is used; the byte is not looked at again in later
            // replies.
            count = quint8((*first)[5]);
            counted = true;
            if (count == 0)
                break;
        }
        // The provider field ends at 266 + 255, so at least 521 bytes are needed.
        const auto second = d76Ask(exchange, ModulatorProgramRequest(command, index, 2),
                                   kD76ProviderOffset + kD76ProviderSize);
        if (!second)
            break;
        const QByteArray thirdRequest = ModulatorProgramRequest(command, index, 3);
        // Seven bytes are enough to reach the stream count at byte 6; the full length can be
        // checked only once that count is known.
        auto third = d76Ask(exchange, thirdRequest, kD76NameOffset + 1);
        if (!third)
            break;
        // Limits the count to the record's array size. Streams past 32 are left out, yet the
        // program still counts as read.
        const int streams = std::min<int>(quint8((*third)[6]), kD76MaxStreams);
        // Three streams, for instance, need 10 + 12 = 22 bytes.
        if (third->size() < kD76StreamsOffset + 4 * streams)
            break;

        ModulatorProgramRecord r;
        r.programNumber = d76Word(*first, 6);
        r.pmtPid = d76Word(*first, 8);
        r.pcrPid = d76Word(*first, 10);
        r.serviceType = quint8((*first)[12]);
        r.selected = (*first)[13] != 0;
        r.name = second->mid(kD76NameOffset, kD76NameSize);
        r.provider = second->mid(kD76ProviderOffset, kD76ProviderSize);
        r.streamCount = streams;
        for (int s = 0; s < streams; ++s) {
            r.streamTypes[std::size_t(s)] = quint8((*third)[kD76StreamsOffset + 4 * s]);
            // Stream 1 has its type at byte 14 and its PID at 16 and 17.
            r.streamPids[std::size_t(s)] = d76Word(*third, kD76StreamsOffset + 4 * s + 2);
        }
        list.push_back(r);
    }
    // A list announcing more programs than it holds is not whole: the programs past 128 were not read.
    if (whole)
        *whole = counted && count <= kD76MaxPrograms && int(list.size()) == count;
    return list;
}

QString ModulatorProgramTitle(const ModulatorProgramRecord &record)
{
    return DecodeDeviceText(record.name).trimmed();
}

QStringList ModulatorProgramDetails(const ModulatorProgramRecord &record)
{
    QStringList lines;
    // The two texts from the language table serve as formats: the first must take one unsigned
    // value, the second one UTF-8 string.
    lines << d76Hex4(TextUtf8(TextId::PrgNumFmt), record.programNumber)
          << QString::asprintf(TextUtf8(TextId::PrgNameFmt), DecodeDeviceText(record.name).toUtf8().constData())
          << d76Hex4("PMT PID: 0x%.4X", record.pmtPid) << d76Hex4("PCR PID: 0x%.4X", record.pcrPid)
          << d76Hex4("service type: 0x%.4X", record.serviceType)
          << QStringLiteral("service provider: ") + DecodeDeviceText(record.provider);
    for (int s = 0; s < record.streamCount; ++s) {
        const unsigned type = record.streamTypes[std::size_t(s)];
        QString kind;
        switch (type) {
        case 1:
        case 2: kind = QStringLiteral("VideoPid"); break;
        case 3:
        case 4: kind = QStringLiteral("AudioPid"); break;
        case 5: kind = QStringLiteral("private sections"); break;
        case 6: kind = QStringLiteral("pes private"); break;
        // Other types show their number, so type 0x1B with PID 0x0101 reads "type:0x1B 0x0101".
        default: kind = QString::asprintf("type:0x%2.2X", type); break;
        }
        lines << kind + d76Hex4(" 0x%.4X", record.streamPids[std::size_t(s)]);
    }
    return lines;
}

} // namespace orvik::panels
