#pragma once

#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

namespace orvik {

// The program information block: one tag-length-value entry per program (0xA0 header, 0xA1
// streams, 0xA2 name, optional 0xA3 ECM PIDs and 0xA5 service type and provider), then the
// channel's CA list (0xA4). Numbers on the wire are big-endian.

// Largest entry a writer produces.
inline constexpr qsizetype kPrgTlvMaxEntry = 13 + 96 + 2 + 32 + 2 + 64 + 4 + 254;

// Writers append one entry to out and return the number of bytes written.
// 0xA0 header, 0xA1 streams, 0xA2 name.
int WritePrgTlv(const TPrgInfo &prg, QByteArray &out);
// WritePrgTlv plus 0xA3 with the ECM PIDs when the program has any.
int WritePrgTlvEcm(const TPrgInfo &prg, QByteArray &out);
// WritePrgTlvEcm plus, always, 0xA5 with the service type and the provider name. The provider's
// length byte counts the name and two more bytes, so a name is sent with at most 253 characters.
int WritePrgTlvFull(const TPrgInfo &prg, QByteArray &out);
// 0xA4, 4 x count and the pairs; returns 2 + 4 x count. A list of more than 63 pairs does not fit
// the one-byte item length: nothing is written and -1 returned.
int WriteCaListTlv(const TCaList &caList, QByteArray &out);
inline constexpr int kMaxCaPairsOnWire = 63;

// Readers decode a whole reply of `reply.size()` bytes. Each sets every decoded program's
// channel (from the header, or the caller for V5), index, program number, PIDs, routing,
// scrambled flag, streams and name, and the list's count. They store at most what the records
// hold and step over the rest, and stop at the end of the reply: they return false when the reply
// ended before its counts and lengths were satisfied (the programs read until then stay stored).

// 8-byte header (channel byte 3, count byte 7). Clears nothing; reads 0xA3 only for scrambled
// programs of channel 1 and skips its PIDs; reads no CA list.
bool ReadPrgTlvV1(QByteArrayView reply, TPrgInfoList &list);
// As V1, but first resets channel, index, stream count and ECM count of the first 32 records,
// appends the ECM PIDs and reads the 0xA4 pairs into the CA list.
bool ReadPrgTlvV2(QByteArrayView reply, TPrgInfoList &list, TCaList &caList);
// Clears both lists first; steps over empty entries (entry length 0); reads 0xA3 for every
// scrambled program.
bool ReadPrgTlvV3(QByteArrayView reply, TPrgInfoList &list, TCaList &caList);
// As V3, and every non-empty entry ends with 0xA5 (service type and provider).
bool ReadPrgTlvV4(QByteArrayView reply, TPrgInfoList &list, TCaList &caList);
// V4 behind the 9-byte header (channel byte 3, count byte 8).
bool ReadPrgTlvV4Long(QByteArrayView reply, TPrgInfoList &list, TCaList &caList);
// V4 behind the 4-byte header (count byte 3); the channel is the caller's.
bool ReadPrgTlvV5(QByteArrayView reply, quint32 channel, TPrgInfoList &list, TCaList &caList);

// The first-generation fixed-record program table of the two-output multiplexer. Returns the
// number of program numbers read, or for channel 1 the number of CA records; -1 when the reply
// ends before its counts are satisfied (what was read until then stays stored). `numberCount`
// (optional) receives how many program numbers the number block holds.
int ReadPrgTableRaw(QByteArrayView reply, TPrgInfoList &list, quint32 channel, TCaList &caList,
                    int *numberCount = nullptr);

} // namespace orvik
