/*
 * Checks the settings store against a real ini file in a temporary folder. Values are written
 * through the store and read back through a second store or a plain QSettings object, so key names
 * and stored form are tested as well as the getters. Two rules recur: reading a missing integer
 * creates it with the default 10000, and a write that changes nothing sends no notice. The last
 * test uses the program-wide store, whose file lies in the user's configuration folder.
 */
#include "toolbox/settings/settings_store.h"

#include "toolbox/settings/shared_timeouts.h"

#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace orvik {
namespace {

class SettingsStoreTest : public testing::Test
{
protected:
    QString iniFile() const { return dir.filePath(QStringLiteral("orvik.ini")); }

    QTemporaryDir dir{test::testRoot() + QStringLiteral("/settings-XXXXXX")};
};

TEST_F(SettingsStoreTest, NewIntegerIsCreatedAs10000)
{
    SettingsStore store(iniFile());
    EXPECT_FALSE(store.contains(QStringLiteral("TimeOut121")));
    // Reading is not free of side effects: the missing key is written to the file, which the plain
    // QSettings below confirms.
    EXPECT_EQ(store.readRegInt(QStringLiteral("TimeOut121")), 10000);

    QSettings file(iniFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("TimeOut121")).toInt(), 10000);

    store.writeRegInt(QStringLiteral("TimeOut121"), 30000);
    EXPECT_EQ(SettingsStore(iniFile()).readRegInt(QStringLiteral("TimeOut121")), 30000);
}

TEST_F(SettingsStoreTest, FreshStoreCreatesTheMainSettingsWithTheirDefaults)
{
    SettingsStore store(iniFile());
    store.createMissingDefaults();
    const char *names[] = {"IsRegistrySave",         "g_2outmux_timeout", "g_2outtextmux_timeout",
                           "g_ScramblerParseTimeout", "g_4outmux_timeout", "g_TransMux_Timeout"};
    for (const char *name : names)
        EXPECT_TRUE(store.contains(QString::fromLatin1(name))) << name;
    // Info has no default, so it stays absent and its getter returns an empty optional.
    EXPECT_FALSE(store.contains(QStringLiteral("Info")));
    EXPECT_FALSE(store.isRegistrySave());
    EXPECT_EQ(store.twoOutMuxTimeout(), 10000);
    EXPECT_EQ(store.decoderFrame59Timeout(), 10000);
    EXPECT_EQ(store.analogModulatorAttLo(), 0);
    // The attenuation limits have defaults of their own, 0 and 16, and not the general 10000.
    EXPECT_EQ(store.analogModulatorAttHi(), 16);
    EXPECT_FALSE(store.info().has_value());
}

TEST_F(SettingsStoreTest, TypedSettersRoundTripAndKeepTheirKeys)
{
    {
        SettingsStore store(iniFile());
        store.setIsRegistrySave(true);
        store.setTransMuxTimeout(25000);
        store.setAnalogModulatorAttHi(12);
        store.setInfo(QByteArray(5672, '\0'));
    }
    QSettings file(iniFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("g_TransMux_Timeout")).toInt(), 25000);
    // The slash makes AnalogModulator a section of the ini file with AttHi as a key inside it.
    EXPECT_EQ(file.value(QStringLiteral("AnalogModulator/AttHi")).toInt(), 12);

    SettingsStore store(iniFile());
    EXPECT_TRUE(store.isRegistrySave());
    EXPECT_EQ(store.transMuxTimeout(), 25000);
    ASSERT_TRUE(store.info().has_value());
    // Zero bytes must survive the text format, and the length with them.
    EXPECT_EQ(*store.info(), QByteArray(5672, '\0'));
}

TEST_F(SettingsStoreTest, WritesThatChangeNothingAreSkippedAndABatchNotifiesOnce)
{
    SettingsStore store(iniFile());
    store.createMissingDefaults();
    int notices = 0;
    // Connected after the defaults are written, so their creation is not counted.
    QObject::connect(&store, &SettingsStore::changed, &store, [&notices] { ++notices; });

    store.setTwoOutMuxTimeout(10000); // unchanged
    EXPECT_EQ(notices, 0);
    store.setTwoOutMuxTimeout(20000);
    EXPECT_EQ(notices, 1);

    // Three changed values in one batch raise the count by one, from 1 to 2. The next batch writes
    // the 3000 already stored, so it stays silent.
    store.batch([&] {
        store.setScramblerParseTimeout(1000);
        store.setFourOutMuxTimeout(2000);
        store.setTransMuxTimeout(3000);
    });
    EXPECT_EQ(notices, 2);
    store.batch([&] { store.setTransMuxTimeout(3000); });
    EXPECT_EQ(notices, 2);
}

TEST_F(SettingsStoreTest, NonIntegerValueReadsAsTheDefaultAndIsKept)
{
    {
        QSettings file(iniFile(), QSettings::IniFormat);
        file.setValue(QStringLiteral("DecoderFrame59"), QStringLiteral("soon"));
    }
    SettingsStore store(iniFile());
    EXPECT_EQ(store.decoderFrame59Timeout(), 10000);
    // Only a missing key is created by reading. One that holds text gives the default but is not
    // overwritten, so what the user typed is still there.
    EXPECT_EQ(store.readRegInt(QStringLiteral("DecoderFrame59")), 10000);
    QSettings file(iniFile(), QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("DecoderFrame59")).toString(), QStringLiteral("soon"));
}

TEST(SettingsStoreProgramTest, ProgramStoreIsTheUsersQuarnOrvikIniFile)
{
    // Expects a configuration folder in which this key is missing or still 10000; the 500 written
    // next would make a second run in the same folder fail here.
    EXPECT_EQ(ReadRegInt(QStringLiteral("DecoderFrame59")), 10000);
    WriteRegInt(QStringLiteral("DecoderFrame59"), 500);
    const QString path = QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("quarn/orvik.ini"));
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(file.value(QStringLiteral("DecoderFrame59")).toInt(), 500);
    EXPECT_EQ(g_TransMux_Timeout, 10000);
}

} // namespace
} // namespace orvik
