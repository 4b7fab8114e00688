#pragma once

// What the process kept of the first unit it read. A value kept once for the whole process (a static
// filled by the first read) goes to every later unit as the first one's, in every copy of a panel or
// page alike. The walk's process reads B first and A later; the same test, run again in a process of
// its own with the variable below naming a file, never reads B: it reads A first, twice, and writes
// each run's writes to A into that file, for the walk to compare (KeptOfTheFirstUnit).

#include "support/panel_walk.h"

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace orvik::test {

class FirstUnitRun
{
public:
    // In the process of its own: the file its runs go to; elsewhere empty.
    static QString AloneFile();
    // There: writes the runs into that file.
    static void WriteAloneRuns(const QString &path, const std::vector<WriterDatagrams> &runs);

    // Starts the test under way in a process of its own, its runs to go into a file of this object.
    void Start();
    bool Started() const { return m_process != nullptr; }
    // Waits for that process to end and gives the runs it wrote: none, with what went wrong in
    // `failure`, when it did not start, did not end normally, failed its own checks or wrote fewer
    // than `runs` runs.
    std::vector<WriterDatagrams> Finish(int runs, std::string *failure);

    // Where the runs of a process go (for a caller that starts it itself).
    QString path() const { return m_folder.filePath(QStringLiteral("a-alone.txt")); }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<QProcess> m_process;
};

// The runs a file of WriteAloneRuns holds.
std::vector<WriterDatagrams> ReadAloneRuns(const QString &path);

// The writes of `sent` (neither a declared read request of `reads` nor a command without data), in the
// order sent, as the datagrams of one writer named `writer`: a page pressed by its own buttons, whose
// presses are not recorded one by one.
WriterDatagrams WritesInOrder(const std::vector<QByteArray> &sent, const std::vector<TReadRequest> &reads,
                              const QString &writer);

} // namespace orvik::test
