#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>

#include <span>
#include <string>
#include <vector>

// Conformance of declared blocks. A panels library lists its layouts in one DeclaredBlocks() table;
// its core tests include block_conformance_tests.h once and instantiate:
//   ORVIK_BLOCK_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks())   (at global scope)
// and its GUI tests include block_form_conformance_tests.h once and instantiate:
//   ORVIK_BLOCK_FORM_CONFORMANCE(Panels, orvik::panels::DeclaredBlocks())

namespace orvik::test {

// The declaration's faults (LayoutFaults) and, for every row, sample values that do not round-trip
// value -> bytes -> value, value -> text -> value, or bytes -> value -> bytes. Empty when sound.
QStringList BlockConformanceFaults(const TBlockLayout &layout);

// Values of a row worth trying: table values, on/off, field ends, limits, an address.
std::vector<std::int64_t> SampleFieldValues(const TFieldRow &row);

// Values of a row with limits that its edit's exit clamp would repair, as a device or a file may hold
// them: one between two steps and one past each limit, those that fit the field and show exactly.
std::vector<std::int64_t> ClampRepairedValues(const TFieldRow &row);

// A block whose undeclared bytes are a pattern (no two neighbours alike) and whose declared,
// collected rows hold a value their control shows and collects unchanged.
QByteArray ConformanceBlock(const TBlockLayout &layout);

// Test parameters: a pointer per layout, and its name for the test's name.
std::vector<const TBlockLayout *> LayoutPointers(std::span<const TBlockLayout> layouts);
std::vector<const TBlockLayout *> LayoutPointers(const std::vector<const TBlockLayout *> &layouts);
std::string LayoutTestName(const TBlockLayout *layout, std::size_t index);

} // namespace orvik::test
