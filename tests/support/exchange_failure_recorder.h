#pragma once

#include "toolbox/transport/exchange_report.h"

#include <vector>

namespace orvik::test {

// Stands in for the main window as the reporter of failed exchanges while it lives: keeps what
// would have become report rows.
class ExchangeFailureRecorder
{
public:
    ExchangeFailureRecorder()
        : m_previous(SetExchangeFailureReporter([this](const TExchangeFailure &failure) { rows.push_back(failure); }))
    {
    }
    ~ExchangeFailureRecorder() { SetExchangeFailureReporter(std::move(m_previous)); }
    ExchangeFailureRecorder(const ExchangeFailureRecorder &) = delete;
    ExchangeFailureRecorder &operator=(const ExchangeFailureRecorder &) = delete;

    std::vector<TExchangeFailure> rows;

private:
    ExchangeFailureReporter m_previous;
};

} // namespace orvik::test
