#pragma once

// The program-information edit entry points: one program's fields as rows of TAboutBox13, edited
// by the operator and read back on OK. Every row is read and checked before the record changes;
// a text that is not hexadecimal or lies past its field is refused with a message and the record
// stays as it was.

#include "toolbox/psi/prg_info.h"

#include <QtCore/QByteArray>

namespace orvik {

class TAboutBox13;

// Name, number, PMT PID, PCR PID, service type, provider, a row per stream (stream-type name) and
// per ECM PID. True after OK with every row read; false after Cancel or a refused row.
bool EditProgramInfo(TAboutBox13 &dialog, TPrgInfo &program);
// The same without the provider row; stream rows captioned VideoPid, AudioPid, private sections,
// pes private or "type:0xNN".
bool EditProgramInfoPids(TAboutBox13 &dialog, TPrgInfo &program);
// EditProgramInfo for the 470-byte record of the 0x78 and 0x89 panels, stream rows captioned as in
// EditProgramInfoPids. False (record untouched) when it is shorter than 470 bytes.
bool EditProgramInfoD78(TAboutBox13 &dialog, QByteArray &record);

// The caption of a stream row in EditProgramInfoPids.
QString PidRowCaption(int streamType);

} // namespace orvik
