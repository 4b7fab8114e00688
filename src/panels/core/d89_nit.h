#pragma once

#include "editors/core/nit_isdb_entry.h"
#include "toolbox/psi/isdb_mux_exchange.h"

#include <QtCore/QString>

#include <optional>
#include <vector>

// The two ISDB-T NITs of the ISDB-T remultiplexer, each kept by the device as one 4268-byte block
// (little-endian): NIT in use, version, network id, the network name (100 bytes, zero-terminated
// when shorter), the entry count and up to 20 transport-stream entries of 208 bytes.

namespace orvik::panels {

inline constexpr int kD89NitNameBytes = 100;
inline constexpr int kD89MaxNitEntries = 20;

struct TD89NitBlock
{
    bool inUse = false;
    int version = 0;
    int networkId = 0;
    QByteArray name; // the device's bytes, at most 100
    std::vector<TIsdbNitTsEntry> entries;
};

// The block's content; a count above 20 reads 20 entries.
TD89NitBlock DecodeD89NitBlock(const TIsdbNitBlock &raw);
// The block of the content, or the message of the first value that does not fit (a version above
// 255, a network id above 0xFFFF, a name longer than 100 bytes, more than 20 entries): nothing is
// cut.
std::optional<TIsdbNitBlock> EncodeD89NitBlock(const TD89NitBlock &nit, QString *error);

} // namespace orvik::panels
