#pragma once

#include "toolbox/transport/field_row.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <span>

// A device block as a panel declares it: a name, a size, its field rows and what a Set starts from.
// The panels' core library lists every layout in one DeclaredBlocks() table, which the conformance
// test walks (tests/support/block_conformance.h).

namespace orvik {

// What a Set writes into the bytes that no collected row covers (undeclared and read-only bytes).
enum class SetStart {
    LastRead, // the kept block: bytes go back as the last Get delivered them (0 before any Get)
    Zeros,    // a fresh block of zeros
    AllOnes,  // a fresh block of 0xFF bytes
};

struct TBlockLayout
{
    const char *name = nullptr;
    int size = 0;
    std::span<const TFieldRow> rows{};
    SetStart setStart = SetStart::LastRead;
};

// The block a Set collects into: a copy of `kept` (LastRead) or a fresh block.
QByteArray SetStartBlock(const TBlockLayout &layout, const QByteArray &kept);

// The first row whose control has the name; nullptr when none.
const TFieldRow *FindRow(const TBlockLayout &layout, QStringView control);

// Checks a block (a loaded file, a preset) before it is shown or sent: the right size and every
// row's value inside its table and limits. Empty when the block passes; else the message to show,
// naming the first row that fails.
QString CheckBlock(const TBlockLayout &layout, std::span<const std::uint8_t> block);

// Faults of the declaration itself (the conformance test's first step): rows outside the block,
// widths other than 1, 2 or 4, overlaps not declared with SharesBytes, a choice row without a
// table, duplicate control names. One line per fault; empty when the layout is sound.
QStringList LayoutFaults(const TBlockLayout &layout);

} // namespace orvik
