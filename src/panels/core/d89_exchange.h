#pragma once

#include "panels/core/d89_blocks.h"
#include "panels/core/d89_programs.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// Exchanges of the ISDB-T remultiplexer that take several requests: the SFN data of one output and
// the PID pass-through table. Every request goes to the given (the panel's bound) address and port.

namespace orvik::panels {

inline constexpr int kD89SfnTimeoutMs = 1000;
inline constexpr int kD89PassTimeoutMs = 10000;

// Reads the common record, then site 0, 1, ... while the device's count says more follow (at most
// 32 sites are kept and read). Only a read where every request was answered with a whole record
// replaces `sfn`; otherwise it is left as it was and the result is false.
bool ReadD89SfnOutput(const QString &ip, int port, int output, TD89SfnOutput &sfn,
                      int timeoutMs = kD89SfnTimeoutMs);
// The common record, then one request per site; with no site, one request for site 0 carrying the
// stored site 0. Each step counts once the unit answered it (the reply is not looked into), so the
// write, sent in turn, stops at the first the unit does not answer.
TWriteSteps D89SfnOutputWrites(const QString &ip, int port, int output, const TD89SfnOutput &sfn,
                               int timeoutMs = kD89SfnTimeoutMs);

// Reads entries 0, 1, ... until a reply too short to hold an entry or 2340 entries. Nothing when an
// entry got no reply at all (the caller keeps its list: the table did not come whole); a short first
// reply is an empty table. A garbled entry ends the table there.
std::optional<std::vector<TD89PassEntry>> ReadD89PassTable(const QString &ip, int port,
                                                           int timeoutMs = kD89PassTimeoutMs);
// Clears the device's table, then writes every entry, in turn: the write stops at the first request
// the unit does not answer. Refuses (nothing, nothing sent) more than 2340.
std::optional<TWritesInTurn> WriteD89PassTable(const QString &ip, int port, const std::vector<TD89PassEntry> &entries,
                                               int timeoutMs = kD89PassTimeoutMs);

// ---- Programs of the multiplexing page --------------------------------------------------------------
// Channels are numbered 1..12, layers 0 A, 1 B, 2 C, outputs 0 and 1, program indexes from 0.

inline constexpr int kD89MuxTimeoutMs = 1000;

// Asks the device to parse an input channel ('G' 0x89 0x03); false without a reply.
bool D89ParseInput(const QString &ip, int port, int channel, int timeoutMs);
// The programs of an input channel (0x04), or of one output, layer and channel (0x05): program 0,
// then the next while below the count the device gives (at most 128 are read). A first reply too
// short to carry the count is an empty list. Nothing (the caller keeps what it shows) when a program
// the count announced did not come. Each record carries its channel and index.
std::optional<std::vector<TD89PrgRecord>> ReadD89InputChannel(const QString &ip, int port, int channel,
                                                              int timeoutMs);
std::optional<std::vector<TD89PrgRecord>> ReadD89OutputChannel(const QString &ip, int port, int output, int layer,
                                                               int channel, int timeoutMs = kD89MuxTimeoutMs);
// Places input program (channel, index) into a layer (0x07); removes an output program (0x08).
void D89SelectProgram(const QString &ip, int port, int channel, int index, int layer);
void D89UnselectProgram(const QString &ip, int port, int output, int layer, int channel, int index);
// Sends an output program's new description (0x06). False, nothing sent, when the record's names do
// not make a service_descriptor.
bool D89ModifyProgram(const QString &ip, int port, int output, int layer, int channel, int index,
                      const TD89PrgRecord &record);

} // namespace orvik::panels
