/*
 * Covers the report list shown to the operator's side of the program and the log file that
 * receives the same entries as text. Append puts a row into the list and, when given a log, writes
 * the matching line to it. The list is bounded and drops from the front, while the log grows by
 * appending.
 */
#include "shell/core/report_log.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Gives an empty array when the file cannot be opened, so a missing log fails the comparison with
// the expected bytes.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

TEST(LogFile, LinesAreTabSeparatedWithCrLfAndAppendAcrossRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("orvik_en.log"));
    {
        // The inner scope destroys this log before the next one opens the same path, as two runs
        // of the program would.
        TLogFile log(path);
        ASSERT_TRUE(log.IsValid());
        EXPECT_TRUE(log.Write(FormatLogLine(QStringLiteral("10.0.0.7"), QStringLiteral("QAM"),
                                            QStringLiteral("Online"), QStringLiteral("1/2/26 08:00:00"))));
    }
    {
        TLogFile log(path); // a second run appends
        log.Write(FormatLogLine(QStringLiteral("10.0.0.7"), QStringLiteral("QAM"), QString::fromUtf8("上线  "),
                                QStringLiteral("t")));
    }
    // The Chinese text is expected as UTF-8, and its two trailing blanks are kept before the tab.
    EXPECT_EQ(ReadAll(path), QByteArray("10.0.0.7\tQAM\tOnline\t1/2/26 08:00:00\r\n"
                                        "10.0.0.7\tQAM\t\xE4\xB8\x8A\xE7\xBA\xBF  \tt\r\n"));
}

TEST(LogFile, UnopenableFileFailsQuietly)
{
    QTemporaryDir dir;
    // The parent folders do not exist, so the file cannot be created; writing afterwards must
    // return false.
    TLogFile log(dir.filePath(QStringLiteral("missing/folder/x.log")));
    EXPECT_FALSE(log.IsValid());
    EXPECT_FALSE(log.Write("x\r\n"));
}

TEST(ReportList, RowAndLogLineCarryTheSameFields)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.log"));
    TLogFile log(path);
    TReportList list;
    const QDateTime when(QDate(2026, 12, 14), QTime(7, 30, 5));
    const TReportRow &row = list.Append(3, QStringLiteral("10.1.1.1"), QStringLiteral("Encoder"),
                                        QStringLiteral("Offline"), when, &log);
    EXPECT_EQ(row.image, 3);
    EXPECT_EQ(row.name, QStringLiteral("Encoder"));
    EXPECT_EQ(row.source, QStringLiteral("10.1.1.1"));
    EXPECT_EQ(row.time, ReportTimeText(when));
    // The log is still open here, so Append must have passed the line on to the file already, not
    // left it in a buffer until closing.
    EXPECT_EQ(ReadAll(path), FormatLogLine(row.source, row.name, row.message, row.time));
}

TEST(ReportList, HoldsAtMost101RowsDroppingTheOldest)
{
    TReportList list;
    const QDateTime when = QDateTime::currentDateTime();
    // Sources "0" to "100" fill the list exactly. The next append pushes out "0", which leaves "1"
    // at index 0 and "new" at index 100.
    for (int i = 0; i < 101; ++i)
        list.Append(0, QString::number(i), QStringLiteral("T"), QStringLiteral("m"), when, nullptr);
    EXPECT_EQ(list.count(), 101);
    list.Append(0, QStringLiteral("new"), QStringLiteral("T"), QStringLiteral("m"), when, nullptr);
    EXPECT_EQ(list.count(), 101);
    EXPECT_EQ(list.at(0).source, QStringLiteral("1"));
    EXPECT_EQ(list.at(100).source, QStringLiteral("new"));
}

TEST(ReportList, DeleteSelectedOrLast)
{
    TReportList list;
    // With no rows there is no last one to fall back on, so the call reports false.
    EXPECT_FALSE(list.DeleteSelectedOrLast(-1));
    const QDateTime when = QDateTime::currentDateTime();
    for (const char *s : {"a", "b", "c"})
        list.Append(0, QString::fromLatin1(s), QStringLiteral("T"), QStringLiteral("m"), when, nullptr);
    // Index 0 removes "a" and leaves "b" and "c"; the call with -1 then removes "c".
    EXPECT_TRUE(list.DeleteSelectedOrLast(0));
    EXPECT_EQ(list.at(0).source, QStringLiteral("b"));
    EXPECT_TRUE(list.DeleteSelectedOrLast(-1)); // no selection: the last row
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0).source, QStringLiteral("b"));
}

} // namespace
} // namespace orvik
