#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>

namespace orvik {

inline constexpr qsizetype kTsPacketSize = 188;

// Number of 188-byte packets a section of this length needs (at least one: the first packet
// carries the pointer field and 183 section bytes, every further one 184).
qsizetype SectionPacketCount(qsizetype sectionLength);

// Cuts a section into transport-stream packets appended to out: the first with
// payload_unit_start and pointer field 0, every packet with payload only, continuity counter
// counting up from `counter` (low four bits), the rest of the last packet 0xFF. Returns the
// counter for the next packet on this PID, so sections sent one after another never repeat one.
quint8 PacketizeSection(QByteArray &out, QByteArrayView section, quint16 pid, quint8 counter);

// The same into caller-owned memory of at least SectionPacketCount(length) * 188 bytes.
quint8 PacketizeSection(quint8 *out, const quint8 *section, qsizetype length, quint16 pid,
                        quint8 counter);

} // namespace orvik
