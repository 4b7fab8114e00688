/*
 * Turns a reply into a program table that is either handed over whole or not at all. ParsePrgTable
 * runs the reader for the given form on fresh lists and grades the outcome as one fault;
 * TakePrgTable copies the lists to the caller only when that fault is None. The remaining code
 * turns a fault into a report, either directly or gathered over several channels by add and sent
 * by one tell.
 */
#include "toolbox/psi/prg_table_take.h"

#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/transport/exchange_report.h"

namespace orvik {

namespace {

struct TlvHeader {
    qsizetype size;
    qsizetype countAt;
};

// These offsets have to agree with the header forms the readers in prg_tlv.cpp use, or the count
// checked here is not the count they loop over.
TlvHeader tlvHeader(PrgTableForm form)
{
    switch (form) {
    case PrgTableForm::TlvV4Long: return {9, 8};
    case PrgTableForm::TlvV5: return {4, 3};
    default: return {8, 7};
    }
}

} // namespace

QString PrgTableFaultText(PrgTableFault fault)
{
    switch (fault) {
    case PrgTableFault::None: return QStringLiteral("came whole");
    case PrgTableFault::Empty: return QStringLiteral("came without a table");
    case PrgTableFault::Cut: return QStringLiteral("came cut: the reply ends inside the table");
    case PrgTableFault::TooMany:
        return QStringLiteral("announces more than %1 programs, more than a list holds")
            .arg(TPrgInfoList::kMaxPrograms);
    case PrgTableFault::NumbersShort: return QStringLiteral("holds fewer program numbers than programs");
    case PrgTableFault::CutOnTheWay: return QStringLiteral("came cut: the reply is longer than the read takes");
    }
    return {};
}

TPrgTableRead ParsePrgTable(QByteArrayView reply, PrgTableForm form, quint32 channel, bool cut)
{
    // Starts with the fault Empty, which the early returns below hand back. They also pass by the
    // cut test at the end, so an empty reply is Empty even when cut is set.
    TPrgTableRead read;
    TPrgInfoList &list = *read.list;
    if (form == PrgTableForm::FixedRecords) {
        // ReadPrgTableRaw reaches the CA records only for channel 1; for other channels the
        // caller's CA list has to stay.
        read.carriesCa = channel == 1;
        if (reply.isEmpty())
            return read;
        const int programs = quint8(reply[0]);
        int numbers = 0;
        // Any result from 0 up is success, since a table may hold no numbers or no CA records;
        // only -1 means the reply ended early.
        const bool met = ReadPrgTableRaw(reply, list, channel, read.ca, &numbers) >= 0;
        // The announced count is tested first, so a reply that claims 200 programs and also ends
        // early is told as TooMany, not Cut. Five programs with an 8-byte number block give four
        // numbers, hence NumbersShort.
        if (programs > TPrgInfoList::kMaxPrograms)
            read.fault = PrgTableFault::TooMany;
        else if (!met)
            read.fault = PrgTableFault::Cut;
        else if (numbers < programs)
            read.fault = PrgTableFault::NumbersShort;
        else
            read.fault = PrgTableFault::None;
    } else {
        read.carriesCa = form != PrgTableForm::TlvV1;
        const TlvHeader header = tlvHeader(form);
        if (reply.size() < header.size)
            return read;
        const int programs = quint8(reply[header.countAt]);
        bool met = false;
        switch (form) {
        case PrgTableForm::TlvV1: met = ReadPrgTlvV1(reply, list); break;
        case PrgTableForm::TlvV2: met = ReadPrgTlvV2(reply, list, read.ca); break;
        case PrgTableForm::TlvV3: met = ReadPrgTlvV3(reply, list, read.ca); break;
        case PrgTableForm::TlvV4: met = ReadPrgTlvV4(reply, list, read.ca); break;
        case PrgTableForm::TlvV4Long: met = ReadPrgTlvV4Long(reply, list, read.ca); break;
        case PrgTableForm::TlvV5: met = ReadPrgTlvV5(reply, channel, list, read.ca); break;
        case PrgTableForm::FixedRecords: break;
        }
        if (programs > TPrgInfoList::kMaxPrograms)
            read.fault = PrgTableFault::TooMany;
        else if (!met)
            read.fault = PrgTableFault::Cut;
        else
            read.fault = PrgTableFault::None;
    }
    // Overrides even a parse that met every count, because a shortened reply can still look
    // complete.
    if (cut)
        read.fault = PrgTableFault::CutOnTheWay;
    return read;
}

PrgTableFault TakePrgTable(const TPrgTableRead &read, TPrgInfoList &list, TCaList *ca)
{
    if (!read.whole())
        return read.fault;
    list = *read.list;
    // The copy may be an empty list: a reply without ECM items has no CA item to read, and the
    // caller's list is then emptied too.
    if (ca && read.carriesCa)
        *ca = read.ca;
    return read.fault;
}

PrgTableFault TakeWholePrgTable(QByteArrayView reply, PrgTableForm form, TPrgInfoList &list, TCaList *ca,
                                quint32 channel, bool cut)
{
    return TakePrgTable(ParsePrgTable(reply, form, channel, cut), list, ca);
}

void TellPrgTableNotTaken(const TPrgTableSource &source, PrgTableFault fault)
{
    if (fault == PrgTableFault::None)
        return;
    TExchangeFailure failure;
    failure.ip = source.ip;
    failure.port = source.port;
    failure.page = source.page;
    failure.action = source.action;
    failure.part = source.part;
    // Only TooMany counts as a long reply; the other faults, CutOnTheWay among them, are reported
    // as short.
    failure.kind = fault == PrgTableFault::TooMany ? ExchangeFailureKind::LongReply : ExchangeFailureKind::ShortReply;
    failure.detail = QStringLiteral("the table %1; the list shown was kept and is not written back until a read "
                                    "brings it whole")
                         .arg(PrgTableFaultText(fault));
    ReportExchangeFailure(failure);
}

TPrgTablesNotTaken::TPrgTablesNotTaken(TPrgTableSource source, QString what)
    : m_source(std::move(source)), m_what(std::move(what))
{
}

void TPrgTablesNotTaken::add(int channel, PrgTableFault fault)
{
    if (fault == PrgTableFault::None)
        return;
    m_channels.push_back(channel);
    // The first fault stands for the whole batch: Cut on channel 2 and then TooMany on channel 5
    // are told as Cut for both channels.
    if (m_fault == PrgTableFault::None)
        m_fault = fault;
}

void TPrgTablesNotTaken::tell()
{
    if (m_channels.empty())
        return;
    // Works on a copy, so m_source keeps its own part for the next batch.
    TPrgTableSource source = m_source;
    source.part = QStringLiteral("%1 of channel %2").arg(m_what, ChannelNumbersText(m_channels));
    TellPrgTableNotTaken(source, m_fault);
    // Resetting both lets the object be used again: a second tell without a new add reports
    // nothing, and the next batch records its own first fault.
    m_channels.clear();
    m_fault = PrgTableFault::None;
}

} // namespace orvik
