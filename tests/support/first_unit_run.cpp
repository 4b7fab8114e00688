/*
 * Runs the test under way a second time in a child process and brings back the datagrams that
 * child recorded. Start hands the child a file path through an environment variable; the child
 * finds it with AloneFile and fills the file with WriteAloneRuns. Finish waits for the child,
 * checks how it ended, and only then parses the file with ReadAloneRuns.
 */
#include "support/first_unit_run.h"

#include "toolbox/widgets/read_requests.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QProcessEnvironment>

#include <gtest/gtest.h>

namespace orvik::test {

namespace {

constexpr const char *kAloneVariable = "ORVIK_WALK_A_ALONE";

} // namespace

QString FirstUnitRun::AloneFile()
{
    return qEnvironmentVariable(kAloneVariable);
}

void FirstUnitRun::WriteAloneRuns(const QString &path, const std::vector<WriterDatagrams> &runs)
{
    QFile file(path);
    // A failed assertion leaves only this function; the caller runs on, with the test marked as
    // failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    for (const WriterDatagrams &run : runs) {
        // Hex keeps spaces and newlines in a name or datagram from splitting the line: writer "ab"
        // with bytes 47 05 becomes "6162 4705".
        for (const auto &[writer, datagram] : run)
            file.write(writer.toUtf8().toHex() + ' ' + datagram.toHex() + '\n');
        file.write("--\n");
    }
}

std::vector<WriterDatagrams> ReadAloneRuns(const QString &path)
{
    // Each "--" closes a run and opens the next, so two runs give three entries and the last is
    // dropped; an empty file gives none.
    std::vector<WriterDatagrams> runs(1);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line == "--")
            runs.emplace_back();
        else if (const qsizetype space = line.indexOf(' '); space > 0)
            runs.back().emplace_back(QString::fromUtf8(QByteArray::fromHex(line.left(space))),
                                     QByteArray::fromHex(line.mid(space + 1)));
    }
    runs.pop_back(); // after the last "--"
    return runs;
}

void FirstUnitRun::Start()
{
    // Null outside a running test, so Start must be called from within one.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    m_process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kAloneVariable), path());
    m_process->setProcessEnvironment(environment);
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Returns without waiting; a child that could not start shows up in Finish.
    m_process->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test->test_suite_name()),
                                                                  QString::fromUtf8(test->name()))});
}

std::vector<WriterDatagrams> FirstUnitRun::Finish(int runs, std::string *failure)
{
    if (!m_process) {
        *failure = "the run that reads A alone was not started";
        return {};
    }
    if (m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(-1);
    // UnknownError is the value QProcess holds while no error has occurred.
    if (m_process->error() != QProcess::UnknownError) {
        *failure = "the run that reads A alone did not run: " + m_process->errorString().toStdString();
        return {};
    }
    if (m_process->exitStatus() != QProcess::NormalExit || m_process->exitCode() != 0) {
        *failure = "the run that reads A alone failed (exit code " + std::to_string(m_process->exitCode()) + ")";
        return {};
    }
    std::vector<WriterDatagrams> found = ReadAloneRuns(path());
    if (int(found.size()) < runs) {
        *failure = "the run that reads A alone wrote " + std::to_string(found.size()) + " runs, not "
                   + std::to_string(runs);
        return {};
    }
    return found;
}

WriterDatagrams WritesInOrder(const std::vector<QByteArray> &sent, const std::vector<TReadRequest> &reads,
                              const QString &writer)
{
    WriterDatagrams writes;
    // Order and repeats are kept, since KeptOfTheFirstUnit matches datagrams by position.
    for (const QByteArray &datagram : sent)
        if (!IsReadOrDataFree(datagram, reads))
            writes.emplace_back(writer, datagram);
    return writes;
}

} // namespace orvik::test
