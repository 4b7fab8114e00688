#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QString>

namespace orvik {

// The date and time of a report as the report list and the log file show it: the short date, a
// blank, then the long time of the system's locale.
QString ReportTimeText(const QDateTime &when);

// One log line: source TAB device-type name TAB message TAB time CR LF, UTF-8.
QByteArray FormatLogLine(const QString &source, const QString &typeName, const QString &message,
                         const QString &timeText);

// The program's log file, named after the program with ".log" in place of its extension. Opened
// for reading and writing, created when missing, and written at its end, so each run appends.
// A file that cannot be opened leaves the holder invalid and every write fails quietly.
class TLogFile {
public:
    TLogFile() = default;
    explicit TLogFile(const QString &path) { Open(path); }

    bool Open(const QString &path);
    void Close() { m_file.close(); }
    bool IsValid() const { return m_file.isOpen(); }
    // One write of the whole line; false when it did not go out whole.
    bool Write(const QByteArray &line);

    // <folder>/<program base name>.log (the console keeps it in its data folder)
    static QString PathIn(const QString &folder);

private:
    QFile m_file;
};

// One row of the report list ("Alarm Box").
struct TReportRow {
    int image = 0;
    QString name;    // the device-type name (caption and column 3)
    QString source;  // the device's IP text for device events
    QString message;
    QString time;

    bool operator==(const TReportRow &) const = default;
};

// The report list's rows. It keeps at most kMaxRows rows: a report that finds more than
// kMaxRows - 1 rows first drops the oldest.
class TReportList {
public:
    static constexpr int kMaxRows = 101;

    // Adds the row (dropping row 0 when the list is full) and writes its log line to `log` when
    // one is given. Returns the row as added.
    const TReportRow &Append(int image, const QString &source, const QString &typeName, const QString &message,
                             const QDateTime &when, TLogFile *log);

    // "Delete Report": the row at `selected`, or the last row when `selected` is not a row.
    // False when the list is empty.
    bool DeleteSelectedOrLast(int selected);
    void Clear() { m_rows.clear(); }

    int count() const { return static_cast<int>(m_rows.size()); }
    const TReportRow &at(int i) const { return m_rows.at(i); }
    const QList<TReportRow> &rows() const { return m_rows; }

private:
    QList<TReportRow> m_rows;
};

} // namespace orvik
