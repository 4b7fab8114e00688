#pragma once

#include "panels/core/encoder_mul_exchange.h"
#include "panels/mul/mul_interface.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTreeWidget;

namespace orvik {

// MulInterface as the four-channel H.264 encoders implement it (types 0x66 and 0x87, the type
// byte their only difference). Every request goes to the panel's bound address and port; a reply
// counts only when it begins with the request's 'G', type and command bytes. Writes the device
// should answer and does not (the channel notice, the on/off table) add a report row; the program
// record is sent without waiting. The 4-in-1 encoder of type 0x57 is the same owner with its own
// command bytes.
class EncoderMulOwner : public MulInterface
{
public:
    explicit EncoderMulOwner(std::uint8_t type, const panels::EncoderMulCommands &commands = {})
        : m_mulType(type)
        , m_mulCommands(commands)
    {
    }

    int NotifyChannelChanged(std::uint8_t ch) override;
    int RefreshOutput() override;
    QTreeWidgetItem *FindInputPrgNode(int ch, int prg) override;
    bool ReadInputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) override;
    bool ReadOutputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) override;
    bool ReadPrgOnOff(std::span<std::uint8_t> buffer, int &length) override;
    bool WritePrgOnOff(std::span<const std::uint8_t> table) override;
    int SendPrgRecord(const TPrgInfo &program) override;
    void AddPrgNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &name,
                    int number) override;
    void ReportMulFault(const QString &message) override { MulReport(message); }

    // The read of output channel `index + 1`'s table as a job's work holds it: copies of the
    // address, the requests and the time-out. The reply, when it answered its request.
    std::function<std::optional<QByteArray>(int index)> OutputTableFetch(int channels, int capacity) const;
    // The same for input channel `channels[index]`'s table.
    std::function<std::optional<QByteArray>(int index)> InputTableFetch(const std::vector<int> &channels,
                                                                       int capacity) const;

    // The room the on/off table has; a longer one does not count as read.
    static constexpr int kOnOffTableRoom = 2048;
    // The datagrams of a Select or Cancel as a job's work holds them (copies of the address, the
    // requests and the time-outs): the on/off table read, byte `at` (program `prg` of channel `ch`)
    // set to `value` and the table written back, then the notice of the channel's change. A table that
    // cannot be read, or has no such byte, stops it before anything is written: `fault` says why.
    TWriteSteps PrgOnOffSteps(std::uint8_t ch, std::uint8_t prg, int at, std::uint8_t value,
                              const std::shared_ptr<QString> &fault) const;

protected:
    // What the panel supplies.
    virtual QString MulDeviceIp() const = 0;
    virtual int MulDevicePort() const = 0;
    virtual QTreeWidget *MulInputTree() const = 0;
    // Presses the panel's Refresh Output button.
    virtual void MulPressRefreshOutput() = 0;
    // The program-table time-out (the panel checks its edit before a refresh starts).
    virtual int MulTableTimeoutMs() const = 0;
    // The output table's time-out; the program-table time-out unless the panel fixes its own.
    virtual int MulOutputTableTimeoutMs() const { return MulTableTimeoutMs(); }
    // One row of the report list.
    virtual void MulReport(const QString &message) = 0;

    std::uint8_t mulType() const { return m_mulType; }

private:
    bool readTable(const QByteArray &request, QByteArray &table, int capacity, int timeoutMs);

    std::uint8_t m_mulType;
    panels::EncoderMulCommands m_mulCommands;
};

} // namespace orvik
