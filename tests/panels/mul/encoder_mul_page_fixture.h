#pragma once

// The multiplexer page of an encoder panel against the fake device: input channel 2 offers News
// and Sport, output channel 2 carries Sport and the other outputs are empty; the output notices
// and the on/off table write are answered.

#include "panels/core/encoder_mul_exchange.h"
#include "panels/mul/program_tables.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/dialogs/channel_tree_helpers.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orvik::test {

// The device received exactly `expected`, in order.
inline void ExpectSentRequests(const FakeDevice &device, const std::vector<QByteArray> &expected)
{
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(SameBytes(sent[i], expected[i])) << i;
}

// `PanelFixture` has `device` and `panel` (a panel with the multiplexer page).
template <typename PanelFixture>
class EncoderMulPageFixture : public PanelFixture
{
protected:
    void ScriptMulTables(std::uint8_t type, const panels::EncoderMulCommands &commands)
    {
        m_type = type;
        m_commands = commands;
        FakeDevice &device = this->device;
        device.reply(mulCmd(commands.inputTable) + char(2),
                     ProgramTable(type, commands.inputTable, 2, {{"News", 1, 0}, {"Sport", 2, 1}}));
        for (int ch = 1; ch <= panels::kEncoderMulChannels; ++ch) {
            device.reply(mulCmd(commands.outputTable) + char(ch) + char(0),
                         ProgramTable(type, commands.outputTable, ch,
                                      ch == 2 ? std::initializer_list<TableProgram>{{"Sport", 2, 1}}
                                              : std::initializer_list<TableProgram>{}));
            device.reply(mulCmd(commands.outputTable) + char(ch) + char(1), mulCmd(commands.outputTable));
        }
        device.reply(mulCmd(commands.onOffWrite), mulCmd(commands.onOffWrite));
    }
    QTreeWidgetItem *inputChannel(int ch) const { return ChNodeByNumber(this->panel->tvInputProgram, ch); }
    // The output table reads of one refresh.
    std::vector<QByteArray> OutputReads() const
    {
        std::vector<QByteArray> reads;
        for (int ch = 1; ch <= panels::kEncoderMulChannels; ++ch)
            reads.push_back(mulCmd(m_commands.outputTable) + char(ch) + char(0));
        return reads;
    }
    void ExpectRequests(const std::vector<QByteArray> &expected) { ExpectSentRequests(this->device, expected); }

private:
    QByteArray mulCmd(int command) const { return QByteArray("G", 1) + char(m_type) + char(command); }

    std::uint8_t m_type = 0;
    panels::EncoderMulCommands m_commands;
};

} // namespace orvik::test
