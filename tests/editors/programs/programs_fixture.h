/*
 * Gives the program editor tests a builder for byte arrays and a fixture with a selected fake
 * device and English texts.
 */
#pragma once

#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/texts/language.h"

#include <QtCore/QByteArray>
#include <QtTest/QSignalSpy>

#include <gtest/gtest.h>

#include <initializer_list>

namespace orvik::test::programs {

inline QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A fake device selected in the device tree, texts in English.
class ProgramsDeviceTest : public ::testing::Test
{
protected:
    ProgramsDeviceTest() : selection(device.ip(), device.port()) { SetLanguage(kLanguageEnglish); }

    // Must stay declared before the selection, which is constructed from this device's address and
    // port.
    FakeDevice device;
    FakeSelection selection;
};

} // namespace orvik::test::programs
