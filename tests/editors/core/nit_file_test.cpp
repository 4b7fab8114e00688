/*
 * Checks the binary file form of the NIT editor's content by encoding, saving, decoding and
 * loading it through NitFile. Most tests start from sample() and change one thing, then compare
 * bytes or the content read back. The full form is the cable-only form with a satellite part after
 * it, and that relation is what lets each form read the other. Files are written below the test
 * root through path().
 */
#include "editors/core/nit_file.h"

#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace orvik {
namespace {

QByteArray fileHex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Spellings here are the ones loading produces: a decimal network ID, 0x-prefixed row IDs and
// shortest decimals. Another spelling such as 0x0A would save well but fail the text comparison in
// the round trip.
NitContent sample()
{
    NitContent c;
    c.networkId = QStringLiteral("4660");
    c.networkName = QStringLiteral("DTV");
    c.privateTag = QStringLiteral("80");
    c.privateContent = QStringLiteral("ABC");
    c.cable = {{QStringLiteral("0x1F"), QStringLiteral("0x2"), QStringLiteral("474.5"),
                QStringLiteral("6.875"), 3},
               {QStringLiteral("0xA"), QStringLiteral("0x2"), QStringLiteral("100"),
                QStringLiteral("4.35"), 0xFF}};
    c.satellite = {{QStringLiteral("0x3"), QStringLiteral("0x4"), QStringLiteral("11.725"),
                    QStringLiteral("27.5"), 1}};
    return c;
}

// Creates the folder on each call, so no test relies on another having run first.
QString path(const char *name)
{
    QDir().mkpath(test::testRoot() + QStringLiteral("/nit"));
    return test::testRoot() + QStringLiteral("/nit/") + QString::fromLatin1(name);
}

TEST(NitFileTest, CableRecordLayoutIsLittleEndian)
{
    NitContent c;
    c.networkId = QStringLiteral("0x1234");
    c.networkName = QStringLiteral("N");
    c.cable = {{QStringLiteral("0x1F"), QStringLiteral("0x2"), QStringLiteral("100"),
                QStringLiteral("6.875"), 3}};
    QString error;
    const QByteArray bytes = NitFile::encode(c, NitFileForm::CableOnly, &error);
    ASSERT_TRUE(error.isEmpty());
    // The header is the letter A, the ID 0x1234 low byte first, a length-prefixed name, two zero
    // bytes for the empty private part and a 32-bit row count. The row takes 40 bytes: two IDs,
    // four zero bytes, the frequency as an 8-byte double (100.0 ends in 5940), a zero byte,
    // modulation 3, six zero bytes, the symbol rate as a double, and eight zero bytes.
    EXPECT_EQ(bytes, fileHex("41 3412 01 4E 00 00 01000000"
                         "1F00 0200 00000000 0000000000005940 00 03 000000000000"
                         "0000000000801B40 00 00000000000000"));
    QByteArray full = NitFile::encode(c, NitFileForm::Full, &error);
    // With no satellite rows the full form adds only their 32-bit count, zero.
    EXPECT_EQ(full, bytes + fileHex("00000000"));
}

TEST(NitFileTest, RoundTripKeepsEveryRow)
{
    const QString file = path("round.bin");
    ASSERT_TRUE(NitFile::save(file, sample(), NitFileForm::Full).ok());
    const NitFileLoad loaded = NitFile::load(file, NitFileForm::Full);
    ASSERT_TRUE(loaded.ok()) << loaded.error.toStdString();
    NitContent expected = sample();
    expected.cable[1].tsId = QStringLiteral("0xA");
    EXPECT_EQ(loaded.content.networkId, QStringLiteral("4660"));
    EXPECT_EQ(loaded.content.privateTag, QStringLiteral("80"));
    EXPECT_EQ(loaded.content.privateContent, QStringLiteral("ABC"));
    EXPECT_EQ(loaded.content.cable, expected.cable);
    EXPECT_EQ(loaded.content.satellite, expected.satellite);

    // Encoding what was loaded gives the same bytes again.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(NitFile::encode(loaded.content, NitFileForm::Full, nullptr), f.readAll());
}

TEST(NitFileTest, CableOnlyFilesAndFullFilesReadEachOther)
{
    QString error;
    const QByteArray full = NitFile::encode(sample(), NitFileForm::Full, &error);
    const QByteArray cableOnly = NitFile::encode(sample(), NitFileForm::CableOnly, &error);
    // Reading a full file as cable-only leaves the satellite tail alone, and the reverse takes the
    // missing tail as no satellite rows; neither is an error.
    const NitFileLoad a = NitFile::decode(full, NitFileForm::CableOnly);
    ASSERT_TRUE(a.ok());
    EXPECT_EQ(a.content.cable.size(), 2);
    EXPECT_TRUE(a.content.satellite.isEmpty());
    const NitFileLoad b = NitFile::decode(cableOnly, NitFileForm::Full);
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(b.content.cable.size(), 2);
    EXPECT_TRUE(b.content.satellite.isEmpty());
}

TEST(NitFileTest, DamagedFilesLoadNothingAndSaySo)
{
    QString error;
    const QByteArray full = NitFile::encode(sample(), NitFileForm::Full, &error);
    QByteArray wrongMagic = full;
    wrongMagic[0] = 'B';
    // The sample's first 12 bytes are the letter, 2 for the ID, 4 for the name, 2 for the private
    // tag and length and 3 for its text, so the bytes added next are read as the cable count: once
    // 2147483647, once -1 when signed.
    QByteArray hugeCount = full.left(12);
    hugeCount += fileHex("FFFFFF7F");
    QByteArray negative = full.left(12);
    negative += fileHex("FFFFFFFF");
    // The cuts fall inside the ID (2), the name (5), the first cable row (30) and the last
    // satellite row (size - 1).
    const QByteArray cases[] = {QByteArray(), wrongMagic, full.left(2), full.left(5), full.left(30),
                                full.left(full.size() - 1), hugeCount, negative};
    for (const QByteArray &bytes : cases) {
        const NitFileLoad r = NitFile::decode(bytes, NitFileForm::Full);
        EXPECT_FALSE(r.ok()) << bytes.size();
        EXPECT_TRUE(r.content.cable.isEmpty());
    }
    EXPECT_TRUE(NitFile::decode(wrongMagic, NitFileForm::Full).error.contains(QStringLiteral("'A'")));
}

TEST(NitFileTest, SaveValidatesFirstAndKeepsTheOldFile)
{
    const QString file = path("keep.bin");
    ASSERT_TRUE(NitFile::save(file, sample(), NitFileForm::Full).ok());
    QFile before(file);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();

    NitContent bad = sample();
    bad.satellite[0].symbolRate = QStringLiteral("fast");
    const NitFileResult r = NitFile::save(file, bad, NitFileForm::Full);
    // Row numbers in messages count from 1, so index 0 is reported as row 1.
    EXPECT_TRUE(r.error.contains(QStringLiteral("Satellite row 1")));
    bad = sample();
    bad.networkId = QStringLiteral("x");
    EXPECT_FALSE(NitFile::save(file, bad, NitFileForm::Full).ok());

    QFile after(file);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    // Just one matching file may remain, so a refused save leaves no temporary file behind either.
    EXPECT_EQ(QDir(test::testRoot() + QStringLiteral("/nit")).entryList(QDir::Files).filter(QStringLiteral("keep")).size(), 1);
}

} // namespace
} // namespace orvik
