/*
 * Gives byte-layout tests one comparison whose failure text shows where two blocks part.
 */
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <gtest/gtest.h>

namespace orvik::test {

// Equal byte blocks, or the first differing offset with the bytes around it in hex.
inline testing::AssertionResult SameBytes(QByteArrayView actual, QByteArrayView expected)
{
    const qsizetype common = qMin(actual.size(), expected.size());
    qsizetype at = 0;
    // If one block is a prefix of the other, this stops at the shorter size and the size check
    // below decides.
    while (at < common && actual[at] == expected[at])
        ++at;
    if (at == common && actual.size() == expected.size())
        return testing::AssertionSuccess();
    // Eight bytes of lead-in: a difference at offset 20 shows bytes from 12 on, one at 3 from 0.
    const qsizetype from = qMax<qsizetype>(0, at - 8);
    auto around = [&](QByteArrayView bytes) {
        // sliced() must stay inside the block, so near its end fewer than 24 bytes are shown.
        return bytes.sliced(qMin(from, bytes.size()), qMin<qsizetype>(24, bytes.size() - qMin(from, bytes.size())))
            .toByteArray()
            .toHex(' ')
            .toStdString();
    };
    return testing::AssertionFailure() << "sizes " << actual.size() << " / " << expected.size()
                                       << ", first difference at offset " << at << " (hex from " << from
                                       << ")\n  actual:   " << around(actual) << "\n  expected: "
                                       << around(expected);
}

} // namespace orvik::test
