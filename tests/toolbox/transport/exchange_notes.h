/*
 * Swaps its own failure collector and answer observer in on construction, keeps the ones it
 * displaced and puts them back on destruction. A test reuses one object by clearing it, running a
 * single exchange and asking for either one answer or one failure; each check also demands that
 * the other side stayed empty.
 */
#pragma once

#include "toolbox/transport/exchange_report.h"

#include <QtCore/QString>

#include <vector>

#include <gtest/gtest.h>

namespace orvik::test {

// What the exchanges of this thread noted while it lives: failures as an operator's press collects
// them, answers as the thread's observer sees them.
class ExchangeNotes
{
public:
    ExchangeNotes()
        : m_collector(SetExchangeFailureCollector(
              [this](const TExchangeFailure &failure, bool) { failures.push_back(failure.kind); })),
          m_observer(SetExchangeAnsweredObserver([this](const QString &, int, bool) { ++answered; }))
    {
    }
    ~ExchangeNotes()
    {
        SetExchangeFailureCollector(std::move(m_collector));
        SetExchangeAnsweredObserver(std::move(m_observer));
    }
    // Both callbacks hold this object's address, and a copy would hand the previous ones back a
    // second time.
    ExchangeNotes(const ExchangeNotes &) = delete;
    ExchangeNotes &operator=(const ExchangeNotes &) = delete;

    void clear()
    {
        failures.clear();
        answered = 0;
    }
    void expectOnlyAnswer() const
    {
        EXPECT_EQ(answered, 1);
        EXPECT_TRUE(failures.empty());
    }
    void expectOnlyFailure(ExchangeFailureKind kind) const
    {
        EXPECT_EQ(answered, 0);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0], kind) << ExchangeFailureText(kind).toStdString();
    }

    std::vector<ExchangeFailureKind> failures;
    int answered = 0;

private:
    ExchangeFailureCollector m_collector;
    ExchangeAnsweredObserver m_observer;
};

} // namespace orvik::test
