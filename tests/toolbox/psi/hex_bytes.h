#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace orvik::test {

// "47 40 10" -> bytes; blanks are ignored.
inline QByteArray hexBytes(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Equal, or a failure that names the first differing offset with the bytes around it.
inline testing::AssertionResult sameBytes(const QByteArray &actual, const QByteArray &expected)
{
    if (actual == expected)
        return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    const qsizetype from = std::max<qsizetype>(0, at - 8);
    auto around = [&](const QByteArray &b) {
        return b.mid(from, 24).toHex(' ').toStdString();
    };
    return testing::AssertionFailure()
        << "first difference at offset " << at << " (sizes " << actual.size() << " vs "
        << expected.size() << ")\n  actual   @" << from << ": " << around(actual)
        << "\n  expected @" << from << ": " << around(expected);
}

} // namespace orvik::test
