#pragma once

// Program tables as the multiplexing encoders send them: an 8-byte header (request bytes, the
// channel at byte 3, the program count at byte 7) and one information entry per program.

#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"

#include <QtCore/QByteArray>

#include <initializer_list>

namespace orvik::test {

struct TableProgram
{
    const char *name;
    int number;
    int on; // the routing byte: 1 on, 0 off
};

inline TPrgInfo MakeTableProgram(const TableProgram &p, int channel, int index)
{
    TPrgInfo program;
    program.channel = quint32(channel);
    program.index = quint32(index);
    program.setName(QByteArray(p.name));
    program.programNumber = quint32(p.number);
    program.pmtPid = quint16(0x100 + p.number);
    program.pcrPid = quint16(0x200 + p.number);
    program.routing = quint8(p.on);
    program.esCount = 1;
    program.esTypes[0] = 0x1B;
    program.esPids[0] = quint16(0x300 + p.number);
    return program;
}

inline QByteArray ProgramTable(int type, int command, int channel, std::initializer_list<TableProgram> programs)
{
    QByteArray table;
    table.append('G');
    table.append(char(type));
    table.append(char(command));
    table.append(char(channel));
    table.append(QByteArray(3, '\0'));
    table.append(char(programs.size()));
    int index = 0;
    for (const TableProgram &p : programs)
        WritePrgTlv(MakeTableProgram(p, channel, index++), table);
    return table;
}

} // namespace orvik::test
