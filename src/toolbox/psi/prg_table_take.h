#pragma once

// A program or channel table is taken only whole. Every reader of a program table parses the reply
// into copies and hands them over only when the parse met every count and length the reply
// announces, the reply announces no more programs than a list holds, and nothing cut the reply on
// its way (a buffer shorter than the table, a missing part). Otherwise the caller's lists stay as
// they were, the caller tells the operator once (TellPrgTableNotTaken) and the channel's read mark
// is not set, so a write that needs the table is refused for that channel instead of sending the
// routing and records of a table it never had.
//
//   TPrgInfoList &list = lists.output(c);
//   const PrgTableFault fault = TakeWholePrgTable(*reply, PrgTableForm::TlvV4, list, &ca);
//   if (fault == PrgTableFault::None) mark->Filled(unit);
//   else { mark->Clear(); TellPrgTableNotTaken({ip, port, page, action, part}, fault); }
//
// Core only: no widget header.

#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace orvik {

// How a reply lays out its table (the readers of prg_tlv.h).
enum class PrgTableForm {
    TlvV1,        // 8-byte header, no CA list taken
    TlvV2,        // 8-byte header, ECM PIDs and the CA list of channel 1
    TlvV3,        // 8-byte header, empty entries, ECM PIDs of every scrambled program
    TlvV4,        // as V3 with service type and provider
    TlvV4Long,    // V4 behind the 9-byte header
    TlvV5,        // V4 behind the 4-byte header; the channel is the caller's
    FixedRecords, // the two-output multiplexer's 36-byte records, program numbers and CA records
};

enum class PrgTableFault {
    None,
    Empty,        // no table at all: nothing, or less than its header
    Cut,          // the reply ends before the counts and lengths it announces are met
    TooMany,      // it announces more programs than a list holds (128)
    NumbersShort, // fixed records: the number block holds fewer program numbers than entries
    CutOnTheWay,  // the reply was cut before the parse saw it (a buffer, a missing part)
};

// What a fault is in the operator's words ("came cut", ...).
QString PrgTableFaultText(PrgTableFault fault);

// A parse into copies.
struct TPrgTableRead {
    PrgTableFault fault = PrgTableFault::Empty;
    std::unique_ptr<TPrgInfoList> list = std::make_unique<TPrgInfoList>();
    TCaList ca;
    bool carriesCa = false; // the form gives this channel's CA list (else the caller's stays)

    bool whole() const { return fault == PrgTableFault::None; }
};

// Parses `reply` (the table from its header on; fixed records from their count byte on) into a
// fresh list and CA list. `channel` is the list's channel where the header does not carry it (V5,
// fixed records). `cut` tells that the reply was cut on its way: then the parse is not whole
// whatever it found.
TPrgTableRead ParsePrgTable(QByteArrayView reply, PrgTableForm form, quint32 channel = 0, bool cut = false);

// Hands a whole parse over: `list` and, where the form carries one, `*ca` become the copies.
// Anything else changes nothing. Returns the parse's fault.
PrgTableFault TakePrgTable(const TPrgTableRead &read, TPrgInfoList &list, TCaList *ca = nullptr);

// ParsePrgTable and TakePrgTable in one.
PrgTableFault TakeWholePrgTable(QByteArrayView reply, PrgTableForm form, TPrgInfoList &list, TCaList *ca = nullptr,
                                quint32 channel = 0, bool cut = false);

// Where a table was asked for, for telling the operator.
struct TPrgTableSource {
    QString ip;
    int port = 0;
    QString page;   // the tab or panel the operator pressed on
    QString action; // the button's caption
    QString part = {}; // which table ("output programs of channel 3"); TPrgTablesNotTaken fills it
};

// Tells the operator once that the table was not taken: a report row naming the unit, its address,
// the page, the action and the part, saying what came and that the list shown was kept and is not
// written back until a read brings it whole. Nothing for PrgTableFault::None.
void TellPrgTableNotTaken(const TPrgTableSource &source, PrgTableFault fault);

// The channels of one press whose table was not taken, told once for all of them.
class TPrgTablesNotTaken
{
public:
    // `what` names the tables ("output programs"); the part told is "<what> of channel 2 and 5".
    TPrgTablesNotTaken(TPrgTableSource source, QString what);

    // Notes channel `channel`'s fault; PrgTableFault::None notes nothing.
    void add(int channel, PrgTableFault fault);
    bool empty() const { return m_channels.empty(); }
    // Tells the channels noted so far, once, and forgets them.
    void tell();

private:
    TPrgTableSource m_source;
    QString m_what;
    std::vector<int> m_channels;
    PrgTableFault m_fault = PrgTableFault::None;
};

} // namespace orvik
