#pragma once

// Include once per GUI test executable, then ORVIK_BLOCK_FORM_CONFORMANCE(Name, layouts).

#include "support/block_conformance.h"
#include "toolbox/widgets/block_binder.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace orvik::test {

class BlockFormConformance : public ::testing::TestWithParam<const TBlockLayout *>
{
};

// A form laid out from the rows finds a control of each row's kind; showing a block and collecting
// it again returns the same block, so undeclared and read-only bytes go back as read.
TEST_P(BlockFormConformance, ShowThenCollectReturnsTheBlock)
{
    const TBlockLayout &layout = *GetParam();
    QWidget form;
    auto *grid = new QGridLayout(&form);
    TBlockBinder binder(&form, layout);
    binder.LayOut(grid);
    const QStringList missing = binder.Bind();
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();

    const QByteArray block = ConformanceBlock(layout);
    binder.Show(block);
    const QByteArray collected = binder.Collect(block, block);
    ASSERT_EQ(collected.size(), block.size());
    for (qsizetype i = 0; i < block.size(); ++i)
        EXPECT_EQ(quint8(collected[i]), quint8(block[i])) << layout.name << " byte " << i;
}

// A value the exit clamp of its edit would repair (between two steps, or past a limit) that a block
// holds goes back as read: Collect converts what the edit shows, and the clamp runs only when the
// operator leaves an edit they typed in.
TEST_P(BlockFormConformance, ValuesTheClampWouldRepairGoBackAsRead)
{
    const TBlockLayout &layout = *GetParam();
    QWidget form;
    auto *grid = new QGridLayout(&form);
    TBlockBinder binder(&form, layout);
    binder.LayOut(grid);
    binder.Bind();
    for (const TFieldRow &row : layout.rows) {
        for (const std::int64_t value : ClampRepairedValues(row)) {
            QByteArray block = ConformanceBlock(layout);
            WriteFieldValue({reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())}, row, value);
            binder.Show(block);
            const QByteArray collected = binder.Collect(block, block);
            EXPECT_EQ(collected.toHex(' '), block.toHex(' ')) << layout.name << " " << row.control << " " << value;
        }
    }
}

} // namespace orvik::test

// Used at global scope.
#define ORVIK_BLOCK_FORM_CONFORMANCE(Prefix, layouts)                                                                  \
    namespace orvik::test {                                                                              \
    INSTANTIATE_TEST_SUITE_P(Prefix, BlockFormConformance, ::testing::ValuesIn(::orvik::test::LayoutPointers(layouts)),    \
                             [](const auto &info) { return LayoutTestName(info.param, info.index); });   \
    }
