/*
 * Keeps reports in a bounded list and appends them to a log file when one is given. Append formats
 * the time once, so the row and its log line show the same text, and a failed log write does not
 * affect the list.
 */
#include "shell/core/report_log.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>

namespace orvik {

QString ReportTimeText(const QDateTime &when)
{
    const QLocale locale = QLocale::system();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ')
        + locale.toString(when.time(), QLocale::LongFormat);
}

QByteArray FormatLogLine(const QString &source, const QString &typeName, const QString &message,
                         const QString &timeText)
{
    QByteArray line = source.toUtf8();
    line += '\t';
    line += typeName.toUtf8();
    line += '\t';
    line += message.toUtf8();
    line += '\t';
    line += timeText.toUtf8();
    line += "\r\n";
    return line;
}

bool TLogFile::Open(const QString &path)
{
    // QFile does not take a new name while it is open. A failed Open therefore also leaves the
    // earlier log closed.
    m_file.close();
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadWrite))
        return false;
    // ReadWrite keeps the old content but starts at position 0, where a write would replace the
    // first lines.
    if (!m_file.seek(m_file.size())) {
        m_file.close();
        return false;
    }
    return true;
}

bool TLogFile::Write(const QByteArray &line)
{
    if (!m_file.isOpen())
        return false;
    const bool whole = m_file.write(line) == line.size();
    m_file.flush();
    return whole;
}

QString TLogFile::PathIn(const QString &folder)
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    // completeBaseName cuts just the last suffix: "a.b.exe" gives "a.b.log".
    return QDir(folder).filePath(program.completeBaseName() + QStringLiteral(".log"));
}

const TReportRow &TReportList::Append(int image, const QString &source, const QString &typeName,
                                      const QString &message, const QDateTime &when, TLogFile *log)
{
    // At 101 rows the oldest goes first, so the count is 101 again after the append.
    if (m_rows.size() >= kMaxRows)
        m_rows.removeFirst();
    const QString time = ReportTimeText(when);
    m_rows.append(TReportRow{image, typeName, source, message, time});
    if (log)
        log->Write(FormatLogLine(source, typeName, message, time));
    // The reference points into the list, so use it before the list changes again.
    return m_rows.constLast();
}

bool TReportList::DeleteSelectedOrLast(int selected)
{
    if (m_rows.isEmpty())
        return false;
    if (selected >= 0 && selected < m_rows.size())
        m_rows.removeAt(selected);
    else
        m_rows.removeLast();
    return true;
}

} // namespace orvik
