#include "support/exchange_failure_recorder.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/writes_in_turn.h"

#include <gtest/gtest.h>

#include <vector>

namespace orvik::test {
namespace {

const QString kIp = QStringLiteral("127.0.0.9");
constexpr int kPort = 5000;

// What an exchange helper notes of an exchange that failed, and what a teller reports of it.
void note(ExchangeFailureKind kind) { NoteExchangeFailure(kIp, kPort, kind); }
void report(ExchangeFailureKind kind, const QString &detail)
{
    ReportExchangeFailure({kIp, kPort, QString(), QString(), kind, detail});
}

// What reached the operator: the rows a reporter got, or what a press's collector took as told.
struct Told
{
    QString detail;
    ExchangeFailureKind kind;
};

// A teller's report made inside a step is told once, whatever the step returns: passed on as it
// came (to the press's collector, else to the reporter) when it is of an exchange before the step's
// last, or the step went; the one row of the write when it tells the exchange that failed the step.
// The bare notes under a step that went (a datagram the unit never answers) are told not at all.
TEST(WritesInTurn, AReportMadeInsideAStepIsToldOnceWhateverTheStepReturns)
{
    const QString readBack = QStringLiteral("the read-back of the table gave a short reply");
    const struct {
        const char *name;
        std::function<bool()> send;
        bool complete;
        std::vector<QString> told; // the details told, in order ("" stands for the write's row)
        ExchangeFailureKind lastKind;
    } cases[] = {
        {"went, its read-back reported",
         [&] {
             note(ExchangeFailureKind::ShortReply);
             report(ExchangeFailureKind::ShortReply, readBack);
             return true;
         },
         true, {readBack}, ExchangeFailureKind::ShortReply},
        {"went, its read-back reported, then a datagram never answered",
         [&] {
             note(ExchangeFailureKind::ShortReply);
             report(ExchangeFailureKind::ShortReply, readBack);
             note(ExchangeFailureKind::NoReply);
             return true;
         },
         true, {readBack}, ExchangeFailureKind::ShortReply},
        {"failed after a read-back reported",
         [&] {
             note(ExchangeFailureKind::ShortReply);
             report(ExchangeFailureKind::ShortReply, readBack);
             note(ExchangeFailureKind::NotEchoed);
             return false;
         },
         false, {readBack, QString()}, ExchangeFailureKind::NotEchoed},
        {"failed at the exchange its teller reported",
         [&] {
             note(ExchangeFailureKind::ShortReply);
             report(ExchangeFailureKind::ShortReply, readBack);
             return false;
         },
         false, {QString()}, ExchangeFailureKind::ShortReply},
    };
    for (const bool underPress : {false, true}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (underPress ? ", under a press" : ", to the reporter"));
            ExchangeFailureRecorder reporter;
            std::vector<Told> told;
            int notes = 0;
            // A press's collector on the thread, or none (the reporter gets the rows).
            const TExchangeFailureCollectorScope press(
                underPress ? ExchangeFailureCollector([&](const TExchangeFailure &failure, bool isTold) {
                    if (isTold)
                        told.push_back({failure.detail, failure.kind});
                    else
                        ++notes;
                })
                           : ExchangeFailureCollector());
            const TWriteSteps steps{{QStringLiteral("table"), c.send}, {QStringLiteral("end"), [] { return true; }}};
            EXPECT_EQ(WriteInTurnAndTell(steps, kIp, kPort), c.complete);
            for (const TExchangeFailure &row : reporter.rows)
                told.push_back({row.detail, row.kind});
            EXPECT_EQ(notes, 0);
            EXPECT_EQ(told.size(), c.told.size());
            if (told.size() != c.told.size())
                continue;
            for (std::size_t i = 0; i < told.size(); ++i) {
                if (c.told[i].isEmpty())
                    EXPECT_TRUE(told[i].detail.startsWith(QStringLiteral("table: "))) << told[i].detail.toStdString();
                else
                    EXPECT_EQ(told[i].detail, c.told[i]);
            }
            EXPECT_EQ(told.back().kind, c.lastKind);
        }
    }
}

} // namespace
} // namespace orvik::test
