#pragma once

// A write of several datagrams to one unit, sent in turn. The unit must echo each before the next
// goes: the write stops at the first it does not echo (or that cannot leave, or a Cancel), and only
// what went counts as what the unit holds. Core only: no widget header.

#include "toolbox/transport/exchange_report.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <vector>

namespace orvik {

// One datagram of such a write.
struct TWriteStep
{
    // What it carries, as the report row names it ("IP 4", "service IP", "ECM id table of CH2").
    QString name;
    // Sends it; true once the unit echoed it (or, for a datagram the unit never answers, once it left).
    std::function<bool()> send;
    // What the caller keeps as the unit's once the datagram went (a kept copy, a member).
    std::function<void()> went = {};
    // For SetBlocks: which of the set's blocks the datagram carries (-1: none), and which bytes of it
    // (from `offset`, `length` bytes; -1: to the block's end). The block keeps the bytes that went.
    int block = -1;
    int offset = 0;
    int length = -1;
};
using TWriteSteps = std::vector<TWriteStep>;

// How such a write ended.
struct TWritesInTurn
{
    QStringList went;    // the datagrams the unit echoed, in order
    QString failed;      // the first it did not echo; empty when none failed
    ExchangeFailureKind kind = ExchangeFailureKind::NotEchoed; // what befell `failed`
    QStringList notSent; // the datagrams after the failed one (or after a Cancel): never sent
    bool cancelled = false; // the thread's job was cancelled (its runner tells it)

    bool complete() const { return failed.isEmpty() && !cancelled; }
    // "<failed>: <what befell it>; written: <went, or nothing>; not sent: <notSent>" (the last part
    // only when something was left).
    QString Detail() const;
};

// Sends the steps in order and stops at the first that fails, or before the next once the calling
// thread's job was cancelled. A step's `went` runs as soon as it went. The exchange that ends a failed
// step is taken into the result (its kind) in place of being collected apart, so the write is told
// once, by TellWritesInTurn; what a teller reports of any other exchange under a step (a read-back
// after an echoed write, a side read) is told as it would be outside the write, whatever the step
// returns. A side read that only the link notes is told by its caller, naming it.
TWritesInTurn WriteInTurn(const TWriteSteps &steps);

// Tells a write that stopped at a failed datagram, once: one row naming the unit's address, `page`
// and `action` (empty: the operator's press's), what went and what did not. Nothing for a complete
// or cancelled write (a job's runner tells its cancel).
void TellWritesInTurn(const TWritesInTurn &writes, const QString &ip, int port, const QString &page = {},
                      const QString &action = {});

// WriteInTurn, then TellWritesInTurn. True when every datagram went.
bool WriteInTurnAndTell(const TWriteSteps &steps, const QString &ip, int port, const QString &page = {},
                        const QString &action = {});

} // namespace orvik
