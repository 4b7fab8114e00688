/*
 * Tests the INI file that maps device type bytes to display names, by saving and loading it in a
 * folder of its own. Content goes through DeviceNameFile, while the stored text is checked
 * separately with IniText or as raw bytes, so that both directions are not trusted to agree by
 * accident. Sections are named by a two-digit hex type; saving merges rows into what the file
 * already holds and reports the rows it leaves out.
 */
#include "shell/core/device_name_file.h"

#include "shell/core/ini_text.h"
#include "support/test_env.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

namespace orvik {
namespace {

class DeviceNameFileTest : public testing::Test {
protected:
    // The folder is named after the running test and emptied first, so leftovers of an earlier run
    // cannot satisfy a test that expects no file.
    void SetUp() override
    {
        const QString folder = test::testRoot() + QStringLiteral("/devnames-")
                               + QString::fromUtf8(testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        m_path = QDir(folder).filePath(QStringLiteral("orvik_en.ini"));
    }

    // A failed ASSERT only leaves this helper; the calling test goes on.
    void store(const QByteArray &text) const
    {
        QFile file(m_path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Gives an empty array both for an empty file and for one that cannot be opened.
    QByteArray stored() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QString m_path;
};

TEST_F(DeviceNameFileTest, WrittenAndReadBack)
{
    TDevNameFileContent content;
    content.softwareName = QStringLiteral("Headend Console");
    // The third field is the old name and the fourth the new one; they differ here to show which
    // one reaches the file.
    content.rows = {{QStringLiteral("01"), QStringLiteral("1"), QStringLiteral("Encoder"), QStringLiteral("SD Encoder")},
                    {QStringLiteral("4A"), QStringLiteral("0"), QStringLiteral("QAM"), QStringLiteral("Edge QAM")},
                    {QStringLiteral("FE"), QStringLiteral("1"), QStringLiteral("Last"), QStringLiteral("Last one")}};
    QStringList skipped;
    QString error;
    ASSERT_TRUE(DeviceNameFile::save(m_path, content, &skipped, &error)) << error.toStdString();
    EXPECT_TRUE(skipped.isEmpty());

    const IniText ini = IniText::parse(stored());
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("SYSTEM"), QStringLiteral("01"), QStringLiteral("4A"),
                                           QStringLiteral("FE")}));
    EXPECT_EQ(ini.value(QStringLiteral("4A"), QStringLiteral("NAME")), QStringLiteral("Edge QAM"));
    // The equals sign keeps "Edge QAM" from matching, as its line ends in "=Edge QAM".
    EXPECT_FALSE(stored().contains("=QAM\r\n")); // the old name is not written

    TDevNameFileContent read;
    ASSERT_TRUE(DeviceNameFile::load(m_path, read, &error));
    EXPECT_EQ(read.softwareName, content.softwareName);
    ASSERT_EQ(read.rows.size(), 3);
    // Loading puts the stored NAME into both name fields, so the row differs from the one saved:
    // "QAM" is gone.
    EXPECT_EQ(read.rows[1], (TDevNameRow{QStringLiteral("4A"), QStringLiteral("0"), QStringLiteral("Edge QAM"),
                                         QStringLiteral("Edge QAM")}));
}

TEST_F(DeviceNameFileTest, OnlyTypeByteSectionsAreWrittenAndRead)
{
    store("; kept\r\n[OTHER]\r\nKEY=value\r\n[ff]\r\nNAME=not a type\r\n[4a]\r\nNAME=lower case\r\n"
          "[Network]\r\nNAME=ignored\r\n[02]\r\nDISPLAY=0\r\n");
    TDevNameFileContent read;
    QString error;
    ASSERT_TRUE(DeviceNameFile::load(m_path, read, &error));
    EXPECT_EQ(read.softwareName, QStringLiteral("ORVIK")); // no SYSTEM section
    ASSERT_EQ(read.rows.size(), 1);                         // 02 holds no NAME; FF and others are no type
    // The section name comes back in upper case, and the missing DISPLAY reads as "1".
    EXPECT_EQ(read.rows[0], (TDevNameRow{QStringLiteral("4A"), QStringLiteral("1"), QStringLiteral("lower case"),
                                         QStringLiteral("lower case")}));

    TDevNameFileContent content;
    content.softwareName = QStringLiteral("X");
    // "4a" is to update the section already stored in lower case. FF is outside the types and "1"
    // lacks its second digit.
    content.rows = {{QStringLiteral("4a"), QStringLiteral("1"), {}, QStringLiteral("New")},
                    {QStringLiteral("FF"), QStringLiteral("1"), {}, QStringLiteral("No")},
                    {QStringLiteral("1"), QStringLiteral("1"), {}, QStringLiteral("No")}};
    QStringList skipped;
    // Skipped rows do not make the save fail; they are only listed.
    ASSERT_TRUE(DeviceNameFile::save(m_path, content, &skipped, &error));
    EXPECT_EQ(skipped, (QStringList{QStringLiteral("FF"), QStringLiteral("1")}));
    const IniText ini = IniText::parse(stored());
    EXPECT_EQ(ini.value(QStringLiteral("OTHER"), QStringLiteral("KEY")), QStringLiteral("value")); // kept
    EXPECT_EQ(ini.value(QStringLiteral("4A"), QStringLiteral("NAME")), QStringLiteral("New"));
    // Skipping the FF row also leaves the existing ff section as it was, rather than renaming it
    // to "No".
    EXPECT_EQ(ini.value(QStringLiteral("ff"), QStringLiteral("NAME")), QStringLiteral("not a type"));
    EXPECT_TRUE(stored().startsWith("; kept\r\n"));
}

TEST_F(DeviceNameFileTest, MissingOrUnwritableFileIsAnError)
{
    TDevNameFileContent read;
    QString error;
    EXPECT_FALSE(DeviceNameFile::load(m_path, read, &error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the message from the failed load cannot satisfy the check after the save.
    error.clear();
    EXPECT_FALSE(DeviceNameFile::save(m_path + QStringLiteral("/no/such/folder.ini"), {}, nullptr, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace orvik
