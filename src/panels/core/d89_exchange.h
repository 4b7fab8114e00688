#pragma once

#include "panels/core/d89_blocks.h"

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
// Sends the common record, then one request per site; with no site, one request for site 0
// carrying the stored site 0. Replies are not examined.
void WriteD89SfnOutput(const QString &ip, int port, int output, const TD89SfnOutput &sfn,
                       int timeoutMs = kD89SfnTimeoutMs);

// Reads entries 0, 1, ... until a reply too short to hold an entry, no reply or 2340 entries.
// Nothing when entry 0 got no reply at all (the caller keeps its list); a short first reply is an
// empty table. A garbled entry ends the table there.
std::optional<std::vector<TD89PassEntry>> ReadD89PassTable(const QString &ip, int port,
                                                           int timeoutMs = kD89PassTimeoutMs);
// Clears the device's table, then writes every entry. Refuses (false, nothing sent) more than 2340.
bool WriteD89PassTable(const QString &ip, int port, const std::vector<TD89PassEntry> &entries,
                       int timeoutMs = kD89PassTimeoutMs);

} // namespace orvik::panels
