/*
 * Checks the D63 settings file on disk through the shared SaveBlockFile and LoadBlockFile, which
 * get the D63 magic and layout as arguments. The first test saves a block, compares the raw bytes
 * and loads it back. The second writes files by hand to find the limits of what loading accepts.
 * Both use the same path, so each writes its file before reading it.
 */
#include "panels/core/d63_blocks.h"
#include "support/test_env.h"
#include "toolbox/transport/block_file.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

// TS input, clock, frequency (Hz), attenuation (0.1 dB), spectrum invert, modulation.
QByteArray AtscBlock(int input, int clock, quint32 hz, int att, int invert = 1, int on = 0)
{
    QByteArray block(kD63BlockSize, '\0');
    block[0] = char(input);
    block[1] = char(clock);
    // The frequency takes bytes 2 to 5, low byte first: 473000000 is 0x1C316840 and becomes 40 68
    // 31 1c.
    for (int i = 0; i < 4; ++i)
        block[2 + i] = char(hz >> (8 * i));
    // Tenths of a dB reach 160, which does not fit a signed char, so the loader has to read this
    // byte as unsigned.
    block[6] = char(att);
    block[7] = char(invert);
    block[8] = char(on);
    return block;
}

QString AtscFile()
{
    const QString folder = orvik::test::testRoot() + QStringLiteral("/d63_files");
    QDir().mkpath(folder);
    return folder + QStringLiteral("/atsc.cfg");
}

} // namespace

TEST(D63SettingsFile, IsTheMagicAndTheBlockAsOnTheWire)
{
    const QByteArray block = AtscBlock(1, 2, 473000000, 35);
    ASSERT_TRUE(SaveBlockFile(AtscFile(), kD63FileMagic, kD63Layout, block).ok);
    QFile file(AtscFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Four magic bytes and nine block bytes follow each other with nothing between. The 23 is 35
    // in hexadecimal, meaning 3.5 dB.
    EXPECT_EQ(file.readAll().toHex(' '), QByteArray("45 4e 43 35 01 02 40 68 31 1c 23 01 00"));
    const TBlockFileResult loaded = LoadBlockFile(AtscFile(), kD63FileMagic, kD63Layout);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    EXPECT_EQ(loaded.block, block);
}

// A loaded block must lie inside 110-870 MHz and 0-16 dB and hold values of both lists.
TEST(D63SettingsFile, LoadsOnlyTheRightSizeMagicAndValues)
{
    const QByteArray magic("ENC5");
    struct Case {
        const char *name;
        QByteArray bytes;
        bool ok;
    };
    // The limits themselves are valid, and one step beyond is refused: 1 Hz for the frequency, 0.1
    // dB for the attenuation. A good file has 13 bytes, so first(12) lacks just the last one.
    const Case cases[] = {
        {"lowest values", magic + AtscBlock(0, 0, 110000000, 0), true},
        {"highest values", magic + AtscBlock(2, 2, 870000000, 160, 1, 1), true},
        {"wrong magic", "ENC4" + AtscBlock(0, 0, 473000000, 0), false},
        {"short file", (magic + AtscBlock(0, 0, 473000000, 0)).first(12), false},
        {"long file", magic + AtscBlock(0, 0, 473000000, 0) + '\0', false},
        {"frequency below 110 MHz", magic + AtscBlock(0, 0, 109999999, 0), false},
        {"frequency above 870 MHz", magic + AtscBlock(0, 0, 870000001, 0), false},
        {"attenuation above 16 dB", magic + AtscBlock(0, 0, 473000000, 161), false},
        {"TS input not in its list", magic + AtscBlock(3, 0, 473000000, 0), false},
        {"clock not in its list", magic + AtscBlock(0, 255, 473000000, 0), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile file(AtscFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        // Closing flushes the buffered bytes, so the loader sees the whole file.
        file.close();
        const TBlockFileResult loaded = LoadBlockFile(AtscFile(), kD63FileMagic, kD63Layout);
        EXPECT_EQ(loaded.ok, c.ok) << loaded.message.toStdString();
        // A message must be there exactly when loading fails.
        EXPECT_EQ(loaded.message.isEmpty(), c.ok);
    }
}
