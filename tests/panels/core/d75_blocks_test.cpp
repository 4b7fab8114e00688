/*
 * Checks how D75 settings move between a binary block and the Params section of an INI file.
 * SaveD75SettingsFile writes the settings fields as text keys, and LoadD75SettingsFile puts them
 * into a copy of a kept block, leaving its other bytes alone. The first test makes the round trip,
 * and the second changes one line of a good file at a time and expects a refusal with a fitting
 * message. Files go to a folder under the test root.
 */
#include "panels/core/d75_blocks.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSettings>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

// A block whose settings fields hold values of their tables and whose other bytes are a pattern.
QByteArray SettingsBlock()
{
    QByteArray block(kD75BlockSize, '\0');
    // The rising pattern marks bytes that are not settings, so the round trip shows if any of them
    // leaks through the file.
    for (int i = 0; i < kD75BlockSize; ++i)
        block[i] = char(0xA0 + i);
    auto put32 = [&](int at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            block[at + i] = char(v >> (8 * i));
    };
    put32(0, 0x1FFF);      // pid
    put32(4, 3);           // powSet
    // Words are stored low byte first, so this address lies in the block as 02 01 A8 C0.
    put32(12, 0xC0A80102); // 192.168.1.2
    put32(16, 0xFFFFFF00); // 255.255.255.0
    put32(20, 0xC0A80101); // 192.168.1.1
    put32(24, 1);          // userServiceCtrl
    put32(28, 2048);       // bandRateCtrl
    put32(64, 0);          // clearCnt
    // The file holds this field in decimal, so 0x30 is saved as 48, and 0x25 below as 37.
    put32(68, 0x30);       // refch0
    put32(76, 0x25);       // refch1
    return block;
}

QString FilePath(const char *name)
{
    const QString folder = orvik::test::testRoot() + QStringLiteral("/d75_files");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name);
}

void WriteText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    // ASSERT_TRUE returns from this helper only, not from the calling test. It also requires a
    // void function, which is why there is no result to check.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
}

} // namespace

TEST(D75SettingsFile, SavesTheSettingsKeysBesideOtherKeysAndLoadsThemBack)
{
    const QString path = FilePath("saved.cfg");
    // The old pid must be overwritten, while extra and the Other section must survive the save.
    WriteText(path, "[Other]\nkeep=yes\n[Params]\nextra=5\npid=1\n");

    // An empty string means the save succeeded; otherwise the text is the error.
    ASSERT_EQ(SaveD75SettingsFile(path, SettingsBlock()), QString());
    QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.value(QStringLiteral("Other/keep")).toString(), QStringLiteral("yes"));
    EXPECT_EQ(ini.value(QStringLiteral("Params/extra")).toString(), QStringLiteral("5"));
    // The PID is written in hexadecimal without a prefix, the other numbers in decimal and the
    // addresses in dotted form.
    const std::pair<const char *, const char *> keys[] = {
        {"pid", "1FFF"},          {"powSet", "3"},          {"refch0", "48"},
        {"refch1", "37"},         {"bandRateCtrl", "2048"}, {"userServiceCtrl", "1"},
        {"clearCnt", "0"},        {"ipaddr", "192.168.1.2"}, {"ipmask", "255.255.255.0"},
        {"ipgateaddr", "192.168.1.1"},
    };
    for (const auto &[key, value] : keys)
        EXPECT_EQ(ini.value(QStringLiteral("Params/") + QLatin1String(key)).toString(), QLatin1String(value)) << key;

    // Loading into another kept block writes only the settings fields.
    const QByteArray kept(kD75BlockSize, '\x5A');
    // The kept block is filled with 0x5A, so bytes taken from the file can be told from bytes left
    // alone.
    const TD75SettingsLoad loaded = LoadD75SettingsFile(path, kept);
    ASSERT_TRUE(loaded.ok) << loaded.message.toStdString();
    // Starts from the saved block, then puts 0x5A back wherever loading must not write. What
    // remains of the original are the ten settings fields.
    QByteArray expected = SettingsBlock();
    for (int at : {8, 9, 10, 11}) // strength, quality
        expected[at] = '\x5A';
    for (int at = 32; at < 64; ++at) // counters
        expected[at] = '\x5A';
    for (int at : {72, 80}) // reference data words
        for (int i = 0; i < 4; ++i)
            expected[at + i] = '\x5A';
    for (int at = 84; at < kD75BlockSize; ++at)
        expected[at] = '\x5A';
    EXPECT_EQ(loaded.block.toHex(' '), expected.toHex(' '));
}

TEST(D75SettingsFile, RefusesFilesThatDoNotHoldUsableSettings)
{
    // The section line is added later, so each case can swap a single key line by plain text
    // replacement.
    const QByteArray good = "pid=1FFF\npowSet=3\nrefch0=48\nrefch1=37\nbandRateCtrl=2048\nuserServiceCtrl=1\n"
                            "clearCnt=0\nipaddr=192.168.1.2\nipmask=255.255.255.0\nipgateaddr=192.168.1.1\n";
    struct Case {
        const char *name;
        QByteArray from; // a line of the good file (empty: none)
        QByteArray to;   // what replaces it
        const char *message;
    };
    // An absent number reads as 0 and is then checked like any other, which is why a missing
    // bandRateCtrl is refused as a value outside its table. A missing or empty pid has its own
    // message instead. Text that is not a number is reported before any table is consulted.
    const Case cases[] = {
        {"missing pid", "pid=1FFF\n", "", "no PID"},
        {"empty pid", "pid=1FFF\n", "pid=\n", "no PID"},
        {"pid not hexadecimal", "pid=1FFF\n", "pid=1FFG\n", "'1FFG' is not a hexadecimal PID"},
        {"address with three parts", "ipaddr=192.168.1.2\n", "ipaddr=192.168.1\n", "'192.168.1' is not a dotted"},
        {"address not a number", "ipmask=255.255.255.0\n", "ipmask=mask\n", "'mask' is not a dotted"},
        {"octet past 255", "ipgateaddr=192.168.1.1\n", "ipgateaddr=192.168.1.256\n", "is not a dotted"},
        {"power not in its table", "powSet=3\n", "powSet=9\n", "9 is not a value of powSet"},
        {"missing rate is 0, not a rate", "bandRateCtrl=2048\n", "", "0 is not a value of bandRateCtrl"},
        {"channel not BCD", "refch0=48\n", "refch0=24\n", "24 is not a value of refch0"},
        {"number not a number", "refch1=37\n", "refch1=x\n", "'x' is not a whole number"},
        {"flag past 1", "clearCnt=0\n", "clearCnt=2\n", "2 is not a value of clearCnt"},
    };
    const QByteArray kept(kD75BlockSize, '\x11');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = "[Params]\n" + good;
        // Guards the table itself: if a line had a typing error, the replacement would do nothing
        // and the case would load the unchanged good file.
        ASSERT_TRUE(text.contains(c.from));
        text.replace(c.from, c.to);
        const QString path = FilePath("refused.cfg");
        QFile::remove(path);
        WriteText(path, text);
        const TD75SettingsLoad loaded = LoadD75SettingsFile(path, kept);
        EXPECT_FALSE(loaded.ok);
        // A refusal returns no block at all, not the kept one or a half-filled one.
        EXPECT_TRUE(loaded.block.isEmpty());
        EXPECT_TRUE(loaded.message.contains(QLatin1String(c.message))) << loaded.message.toStdString();
    }

    // The good file itself loads, and a file that is not there is refused.
    const QString path = FilePath("good.cfg");
    WriteText(path, "[Params]\n" + good);
    // Shows that the refusals above come from the one changed line and not from something else in
    // the common text.
    EXPECT_TRUE(LoadD75SettingsFile(path, kept).ok);
    EXPECT_FALSE(LoadD75SettingsFile(FilePath("absent.cfg"), kept).ok);
}
