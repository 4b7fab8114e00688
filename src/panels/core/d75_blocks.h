#pragma once

#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The communications machine (device type 0x75): its one 92-byte parameter and status block and
// the panel's settings file. All numbers in the block are little-endian; an address is a 32-bit
// number whose top byte is the first octet, so 192.168.1.2 travels as 02 01 A8 C0.

namespace orvik::panels {

inline constexpr int kD75DeviceType = 0x75;
inline constexpr int kD75BlockSize = 92;

// The block's rows. Strength, quality, the eight frame and octet counters and the two reference
// data words are shown only; they and the 8 bytes at offset 84 go back to the device as last read.
extern const TBlockLayout kD75Layout;

// 'G' 0x75 0x01 reads the block (1000 ms); 'G' 0x75 0x02 + block writes it (3000 ms, the header
// echoed) and is followed by a read.
TBlockRequests D75Requests();

// The settings file: an INI file with one section, Params, holding the fields an operator sets
// (pid as hexadecimal digits, the choices and flags as decimal numbers, the addresses dotted).
// Other sections and keys of an existing file stay.

// Writes the block's settings into the file. Empty on success, else the message to show.
QString SaveD75SettingsFile(const QString &path, const QByteArray &block);

struct TD75SettingsLoad
{
    bool ok = false;
    QByteArray block;  // `kept` with the file's settings written in (when ok)
    QString message;   // why the file was refused (when !ok)
};

// Reads the file's settings into a copy of `kept`. Refused, with a message, when the file cannot be
// read, when pid is missing or not hexadecimal, when a choice value is not in its table (unless
// `kept` holds that very value: a file saved from what was read loads back), a flag is not 0 or 1,
// a number is not an integer, or an address is not dotted.
TD75SettingsLoad LoadD75SettingsFile(const QString &path, const QByteArray &kept);

} // namespace orvik::panels
