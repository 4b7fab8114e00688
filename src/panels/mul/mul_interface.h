#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstdint>
#include <span>

class QTreeWidgetItem;

namespace orvik {

struct TPrgInfo;

// What a panel with a program multiplexer offers MulHelper: every exchange with the device and the
// few tree operations that depend on the panel. The panel derives from it after TfmDev and hands
// the helper a pointer to this part of itself. Channels are numbered from 1; a program is known by
// its index in its channel's list. The nine operations keep their order.
class MulInterface
{
public:
    virtual ~MulInterface() = default;

    // Tells the device that the program selection of channel ch changed; the result is not used.
    virtual int NotifyChannelChanged(std::uint8_t ch) = 0;
    // Reads and redraws every output channel.
    virtual int RefreshOutput() = 0;
    // The node of program prg of channel ch in the input tree, or null.
    virtual QTreeWidgetItem *FindInputPrgNode(int ch, int prg) = 0;
    // The channel's program table as the device sent it (header and entries, as ReadPrgTlvV1
    // reads them), at most `capacity` bytes. True only when the device answered with one;
    // `table` then holds the reply.
    virtual bool ReadInputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) = 0;
    virtual bool ReadOutputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) = 0;
    // The device's program on/off table (one byte per channel and program, 1 on, 0 off). On entry
    // `length` is the buffer's capacity; on success the buffer holds the table from its start and
    // `length` its size. False leaves `length` unchanged.
    virtual bool ReadPrgOnOff(std::span<std::uint8_t> buffer, int &length) = 0;
    // Sends the whole table back. True only when the device took it (echoed it).
    virtual bool WritePrgOnOff(std::span<const std::uint8_t> table) = 0;
    // Sends one edited program to the device; -1 when the device did not take it.
    virtual int SendPrgRecord(const TPrgInfo &program) = 0;
    // Adds the program's node under parent (image and selected image), its data being the
    // program's index.
    virtual void AddPrgNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &name,
                            int number) = 0;

    // How the exchange of a Select or Cancel ended: whether the table with the program switched went
    // (the unit took it: the trees follow), and whether the press goes on to read the output again
    // (not after a Cancel).
    struct PrgOnOffEnd
    {
        bool tableWent = false;
        bool goOn = false;
    };
    // The exchange of a Select or Cancel: reads the on/off table, sets byte `at` (the program of
    // channel `ch`) to `value`, writes the table back and tells the unit the channel changed. A
    // table that cannot be read, or has no such byte, stops it before anything is written (one
    // report row). This default makes the exchanges here, in turn; a panel whose waits could hold
    // the window runs them as a device job.
    virtual PrgOnOffEnd SwitchPrgOnOff(std::uint8_t ch, std::uint8_t prg, int at, std::uint8_t value);

    // An operation that stopped without changing the device (a table that could not be read):
    // one row for the operator's report list. The default drops it.
    virtual void ReportMulFault(const QString &message) { static_cast<void>(message); }
};

} // namespace orvik
