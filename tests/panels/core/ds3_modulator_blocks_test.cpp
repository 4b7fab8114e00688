/*
 * Encodes one sound settings file, shows that it decodes, then spoils it in one way at a time and
 * expects a refusal with a message. The sound decode has to come first, or a refusal could be due
 * to the sample instead of the damage. Each spoiler gets its own copy of the bytes, so damage does
 * not add up between cases.
 */
#include "panels/core/ds3_modulator_blocks.h"

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using namespace orvik::panels;

// Every check of a loaded settings file, each on an otherwise sound file.
TEST(Ds3SettingsFile, LoadRefusesWhatWouldSendAPartOrAWrongTable)
{
    TDs3SettingsFile sound;
    sound.qamBlock = QByteArray::fromHex("28b90000 db1a0000 00 19 02 00 00 05 02 ab");
    sound.outputs[1].count = 3;
    sound.passRecords = {QByteArray::fromHex("01000200"), QByteArray()};
    const QByteArray bytes = EncodeDs3SettingsFile(sound);
    QString error;
    const auto decoded = DecodeDs3SettingsFile(bytes, &error);
    ASSERT_TRUE(decoded.has_value()) << error.toStdString();
    EXPECT_EQ(decoded->outputs[1].count, 3u);
    EXPECT_EQ(decoded->passRecords, sound.passRecords);
    EXPECT_TRUE(DecodeDs3SettingsFile(bytes.left(kDs3FileListsEnd), &error).has_value()) << "no tables is sound";

    // The QAM block fills bytes 8 to 23, so the first output count starts at 24, where 81 00 00 00
    // reads as 129.
    const struct {
        const char *name;
        std::function<QByteArray(QByteArray)> spoil;
    } cases[] = {
        {"magic", [](QByteArray b) { return b.replace(0, 4, "XDOM"); }},
        {"cut inside the lists", [](QByteArray b) { return b.left(kDs3FileListsEnd - 1); }},
        {"cut inside a table", [](QByteArray b) { return b.left(b.size() - 5); }},
        {"count over 128", [](QByteArray b) { return b.replace(24, 4, QByteArray::fromHex("81000000")); }},
        {"table not whole entries", [](QByteArray b) { return b.replace(kDs3FileListsEnd, 4, QByteArray::fromHex("03000000")); }},
        {"bytes past the tables", [](QByteArray b) { return b + QByteArray::fromHex("000000"); }},
        {"QAM value outside its list", [](QByteArray b) { b[8 + 14] = char(10); return b; }},
    };
    for (const auto &c : cases) {
        // Clearing keeps the previous case's message from satisfying the check below.
        error.clear();
        EXPECT_FALSE(DecodeDs3SettingsFile(c.spoil(bytes), &error).has_value()) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}
