/*
 * Covers the fixed-size settings image and where it is kept. The first tests build images byte by
 * byte and check decoding, encoding and the import of the old device arrays into a device tree.
 * The fixture tests then take such images through SettingsFile, which loads from Info.bin or, when
 * IsRegistrySave is set, from a value held by ShellSettings. Loading comes before saving, because
 * the load decides whether a later save may overwrite what is stored. The last test reads the
 * default account.
 */
#include "shell/core/settings_file.h"
#include "shell/core/settings_image.h"
#include "shell/core/shell_settings.h"
#include "shell/core/user_password.h"

#include "shell/core/byte_compare.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace orvik {
namespace {

using test::SameBytes;

// The legacy example: frequency point Hall with the device QAM 1 (type 3, 10.0.0.5, port 2010).
QByteArray hallImage(int size = TSettingsImage::kSize)
{
    // The image is built at full size and cut at the end, so the writes stay in bounds for short
    // sizes too. The size asked for must not exceed kSize.
    QByteArray bytes(TSettingsImage::kSize, '\0');
    // The count is at offset 0 and the types follow from offset 4, four bytes each. Type 100 marks
    // the frequency point; the entry of type 3 after it becomes its child.
    qToLittleEndian<qint32>(2, bytes.data());
    qToLittleEndian<qint32>(100, bytes.data() + 4);
    qToLittleEndian<qint32>(3, bytes.data() + 8);
    // Texts are packed one after another, each ended by 0x01. The frequency point has a name but
    // no address, so there are two names and one address here, and the address belongs to the
    // second entry.
    std::memcpy(bytes.data() + 404, "10.0.0.5\x01", 9);
    std::memcpy(bytes.data() + 2452, "Hall\x01QAM 1\x01", 11);
    std::memcpy(bytes.data() + 4500, "Headend", 7);
    std::memcpy(bytes.data() + 5012, "/srv/logo.bmp", 13);
    // Ports start at 5272, four bytes each, and are indexed by entry: 5276 belongs to entry 1.
    qToLittleEndian<qint32>(0, bytes.data() + 5272);
    qToLittleEndian<qint32>(2010, bytes.data() + 5276);
    return bytes.first(size);
}

TEST(SettingsImage, LayoutAndRoundTrip)
{
    const auto image = TSettingsImage::decode(hallImage());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->count, 2);
    EXPECT_EQ(image->types[1], 3);
    EXPECT_EQ(image->ports[1], 2010);
    EXPECT_EQ(image->titleText(), QStringLiteral("Headend"));
    EXPECT_EQ(image->logoPathText(), QStringLiteral("/srv/logo.bmp"));
    EXPECT_TRUE(SameBytes(image->encode(), hallImage()));
    // One byte less than the full 5672 is refused by decode.
    EXPECT_FALSE(TSettingsImage::decode(hallImage(5671)));
}

TEST(SettingsImage, WrittenImageHoldsOnlyTitleAndLogo)
{
    const QByteArray bytes = TSettingsImage::forWriting(QStringLiteral("Headend"), QStringLiteral("/srv/logo.bmp")).encode();
    QByteArray expected(TSettingsImage::kSize, '\0');
    std::memcpy(expected.data() + 4500, "Headend", 7);
    // Apart from these two texts every byte is expected to be zero, including the count and the
    // ports.
    std::memcpy(expected.data() + 5012, "/srv/logo.bmp", 13);
    EXPECT_TRUE(SameBytes(bytes, expected));
    // A title longer than 511 characters keeps the first 511 and its NUL.
    const TSettingsImage long_ = TSettingsImage::forWriting(QString(600, QLatin1Char('t')), QString(300, QLatin1Char('p')));
    EXPECT_EQ(long_.titleText().size(), 511);
    // The logo path has the 260 bytes from 5012 up to the ports at 5272: 259 characters and the
    // NUL.
    EXPECT_EQ(long_.logoPathText().size(), 259);
}

TEST(SettingsImage, ImportsTheLegacyDeviceArrays)
{
    const DevTree tree = ImportLegacyDevices(TSettingsImage::fromFileBytes(hallImage()));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_EQ(tree[0].record.nameText(), QStringLiteral("Hall"));
    EXPECT_TRUE(tree[0].record.isFreqPoint());
    // The frequency point takes no piece from the address area, otherwise QAM 1 below would be
    // left without its address.
    EXPECT_EQ(tree[0].record.ipString(), QString());
    EXPECT_EQ(tree[0].image, kImageFreqPoint);
    ASSERT_EQ(tree[0].children.size(), 1u);
    const DevTreeNode &qam = tree[0].children[0];
    EXPECT_EQ(qam.record.nameText(), QStringLiteral("QAM 1"));
    EXPECT_EQ(qam.record.type, 3);
    EXPECT_EQ(qam.record.ipString(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(qam.record.port, 2010);
    EXPECT_EQ(qam.image, kImageOffline);
}

// An address kept with leading zeros is imported in the plain form the tree file reader makes (the
// transport refuses the other); texts that are not four such parts stay as they were.
TEST(SettingsImage, ImportsLegacyAddressesInTheirPlainForm)
{
    struct Case {
        const char *kept;
        const char *imported;
    };
    // The first two are rewritten part by part, such as 001 to 1. The last two stay as they are,
    // because 256 is out of range and 0005 has four digits.
    for (const Case c : {Case{"192.168.001.002", "192.168.1.2"}, Case{"010.000.000.005", "10.0.0.5"},
                         Case{"10.0.0.5", "10.0.0.5"}, Case{"10.0.0.256", "10.0.0.256"},
                         Case{"10.0.0.0005", "10.0.0.0005"}}) {
        QByteArray bytes = hallImage();
        // Clears the old address and its end mark. Sixteen bytes are enough for the longest
        // address used, 15 characters, plus the 0x01.
        std::memset(bytes.data() + 404, 0, 16);
        std::memcpy(bytes.data() + 404, c.kept, std::strlen(c.kept));
        bytes[404 + qsizetype(std::strlen(c.kept))] = '\x01';
        const DevTree tree = ImportLegacyDevices(TSettingsImage::fromFileBytes(bytes));
        ASSERT_EQ(tree.size(), 1u);
        ASSERT_EQ(tree[0].children.size(), 1u);
        EXPECT_EQ(tree[0].children[0].record.ipString(), QLatin1String(c.imported)) << c.kept;
    }
}

TEST(SettingsImage, OlderLayoutGivesEncoderPorts)
{
    QByteArray bytes = hallImage(TSettingsImage::kOlderSize);
    // Raises the count from 2 to 3 so that the entry added below is seen.
    qToLittleEndian<qint32>(3, bytes.data());
    qToLittleEndian<qint32>(9, bytes.data() + 12);   // a third entry of type 9
    // The new pieces go straight behind the existing ones: the first address takes 9 bytes with
    // its mark, the two names 11.
    std::memcpy(bytes.data() + 404 + 9, "10.0.0.6\x01", 9);
    std::memcpy(bytes.data() + 2452 + 11, "Enc\x01", 4);
    const TSettingsImage image = TSettingsImage::fromFileBytes(bytes);
    // The 2010 that hallImage writes does not survive, so ports are filled in from the types: 1000
    // for type 9 and 2007 for the rest, even for entry 3, which lies beyond the count.
    EXPECT_EQ(image.ports[1], 2007);
    EXPECT_EQ(image.ports[2], 1000);
    EXPECT_EQ(image.ports[3], 2007);
    const DevTree tree = ImportLegacyDevices(image);
    ASSERT_EQ(tree[0].children.size(), 2u);
    EXPECT_EQ(tree[0].children[1].record.ipString(), QStringLiteral("10.0.0.6"));
    EXPECT_EQ(tree[0].children[1].record.port, 1000);
}

TEST(SettingsImage, LegacyPiecesStayInTheirAreas)
{
    TSettingsImage image;
    image.count = 3;
    image.types = {3, 100, 5};                      // a device before any frequency point
    // Without an end mark the first device uses up the whole area. Its address is cut to 15
    // characters, and the later device of type 5 gets an empty one.
    std::memset(image.ipTexts.data(), 'x', image.ipTexts.size()); // no 0x01 anywhere
    // The literal is split because F is a hex digit and would otherwise be read as part of the
    // \x01 escape.
    std::memcpy(image.names.data(), "\x01" "FP\x01", 4);          // an empty first name
    const DevTree tree = ImportLegacyDevices(image);
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].record.nameText(), QString());               // top-level device
    EXPECT_EQ(tree[0].image, kImageOffline);
    EXPECT_EQ(tree[0].record.ipString(), QString(15, QLatin1Char('x')));
    EXPECT_EQ(tree[1].record.nameText(), QStringLiteral("FP"));
    ASSERT_EQ(tree[1].children.size(), 1u);
    EXPECT_EQ(tree[1].children[0].record.ipString(), QString());  // the IP area is used up
}

// Gives each test a folder named after it, with its own Info.bin and orvik.ini, so that no test
// sees the files of another.
class SettingsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = test::testRoot() + QStringLiteral("/settings-") + QString::fromUtf8(
            testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes what an earlier run left behind. The folder must be in place before the settings
        // object is made on a path inside it.
        QDir(m_folder).removeRecursively();
        QDir().mkpath(m_folder);
        m_settings = std::make_unique<ShellSettings>(m_folder + QStringLiteral("/orvik.ini"));
    }
    QString infoPath() const { return m_folder + QStringLiteral("/Info.bin"); }
    QByteArray info() const
    {
        QFile file(infoPath());
        // An unreadable file and an empty one both give an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void putInfo(const QByteArray &bytes) const
    {
        QFile file(infoPath());
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QString m_folder;
    std::unique_ptr<ShellSettings> m_settings;
};

TEST_F(SettingsFileTest, MissingFileGivesDefaultsAndIsWrittenOnSave)
{
    SettingsFile file(m_folder, *m_settings);
    TSettingsImage image;
    EXPECT_EQ(file.load(image).state, FileState::Missing);
    EXPECT_FALSE(file.isRegistrySave());
    EXPECT_EQ(image.count, 0);
    // The defaults reach to the last entry, although the count is 0.
    EXPECT_EQ(image.ports[99], 2007);
    EXPECT_FALSE(m_settings->registryInfo());
    // A missing file does not hold back the save, since there is nothing on disk to lose.
    EXPECT_EQ(file.save(QStringLiteral("Orvik"), QString()), ProtectedFile::WriteResult::Written);
    EXPECT_TRUE(SameBytes(info(), TSettingsImage::forWriting(QStringLiteral("Orvik"), QString()).encode()));
}

TEST_F(SettingsFileTest, ReadsTheLegacyFile)
{
    putInfo(hallImage());
    SettingsFile file(m_folder, *m_settings);
    TSettingsImage image;
    EXPECT_EQ(file.load(image).state, FileState::Ok);
    EXPECT_EQ(image.titleText(), QStringLiteral("Headend"));
    EXPECT_EQ(CountNodes(ImportLegacyDevices(image)), 2);
}

TEST_F(SettingsFileTest, DamagedFileIsHeldUntilTheSettingsChange)
{
    QByteArray badCount = hallImage();
    qToLittleEndian<qint32>(-4, badCount.data());
    // Three kinds of damage: too short, one byte too long, and the right length with a count of
    // -4.
    for (const QByteArray &bytes : {hallImage(3000), hallImage() + QByteArray("x"), badCount}) {
        putInfo(bytes);
        SettingsFile file(m_folder, *m_settings);
        TSettingsImage image;
        const FileLoadReport report = file.load(image);
        EXPECT_EQ(report.state, FileState::Damaged);
        EXPECT_TRUE(report.message.contains(QStringLiteral("Info.bin")));
        // The title starts at offset 4500, so the 3000-byte file has none, while the other two
        // still show theirs despite the damage.
        EXPECT_EQ(image.titleText(), bytes.size() > 4500 ? QStringLiteral("Headend") : QString());
        // The save is held so that damaged data is not overwritten unasked. After operatorChanged
        // the same call goes through.
        EXPECT_EQ(file.save(QStringLiteral("T"), QString()), ProtectedFile::WriteResult::Held);
        EXPECT_TRUE(SameBytes(info(), bytes));
        file.operatorChanged();
        EXPECT_EQ(file.save(QStringLiteral("T"), QString()), ProtectedFile::WriteResult::Written);
    }
}

TEST_F(SettingsFileTest, RegistrySaveReadsAndWritesTheValueInfo)
{
    {
        // The scope ends the QSettings object, which writes the key to disk before the settings
        // are opened again.
        QSettings ini(m_folder + QStringLiteral("/orvik.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("IsRegistrySave"), true);
    }
    // The object made in SetUp dates from before the key was set, so it is replaced.
    m_settings = std::make_unique<ShellSettings>(m_folder + QStringLiteral("/orvik.ini"));
    putInfo(hallImage());   // not read in this mode
    SettingsFile file(m_folder, *m_settings);
    TSettingsImage image;
    EXPECT_EQ(file.load(image).state, FileState::Missing);
    EXPECT_TRUE(file.isRegistrySave());
    EXPECT_EQ(image, TSettingsImage());
    // Loading with no stored value has itself created one, 5672 zero bytes long.
    ASSERT_TRUE(m_settings->registryInfo());
    EXPECT_TRUE(SameBytes(*m_settings->registryInfo(), QByteArray(5672, '\0')));

    EXPECT_EQ(file.save(QStringLiteral("Registry title"), QString()), ProtectedFile::WriteResult::Written);
    EXPECT_TRUE(SameBytes(info(), hallImage()));   // the file is left alone
    // A second pair of objects on the same path shows that the title comes from the stored value
    // and not from members of the first pair.
    ShellSettings reread(m_folder + QStringLiteral("/orvik.ini"));
    SettingsFile again(m_folder, reread);
    EXPECT_EQ(again.load(image).state, FileState::Ok);
    EXPECT_EQ(image.titleText(), QStringLiteral("Registry title"));
}

TEST(ShellSettings, DefaultAccountComesFromTheShippedDefaults)
{
    // The test puts nothing into this ini file, so the account does not come from a value set
    // here.
    ShellSettings settings(test::testRoot() + QStringLiteral("/default-account.ini"));
    EXPECT_FALSE(settings.readIsRegistrySave());
    const DefaultAccount account = settings.defaultAccount();
    EXPECT_EQ(account.name, QStringLiteral("plorv"));
    EXPECT_EQ(account.level, 1);
    // The password is held as a digest, so it is checked through PasswordMatches and not by
    // comparing text. A change of case in one letter must fail.
    EXPECT_TRUE(IsPasswordDigest(account.password));
    EXPECT_TRUE(PasswordMatches(account.password, QStringLiteral("plorv")));
    EXPECT_FALSE(PasswordMatches(account.password, QStringLiteral("Plorv")));
}

} // namespace
} // namespace orvik
