#pragma once

// Telling the operator of a failed exchange. The kit and the exchange helpers say what failed; the
// main window installs the reporter that turns it into a row of the report list naming the device.
// Panels reach it without knowing the main window. Core only: no widget header.

#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <utility>

namespace orvik {

enum class ExchangeFailureKind {
    NotSent,   // the datagram could not leave (bad address, port 0)
    NoReply,   // nothing came within the time-out
    ShortReply,
    Cut,       // a reply in parts lacks one of them, or one does not fit
    NotEchoed, // the reply does not begin with the request
    Refused,   // the device answered that it did not take the request
    LongReply, // the reply was longer than the reader takes (its bytes are lost)
    NotApplied, // a job ended after its panel or page had moved to another unit: its result was dropped
    Cancelled,  // the operator cancelled a job that writes: the unit may hold part of what it sent
};

// "no reply", "short reply", "reply cut", "not echoed", "refused by the device", "not sent", "reply longer than
// expected", "cancelled".
QString ExchangeFailureText(ExchangeFailureKind kind);

struct TExchangeFailure
{
    QString ip;
    int port = 0;
    QString page;   // where the operator asked for it (a tab's caption); may be empty
    QString action; // what was asked ("Get", "Set", a button's caption); may be empty
    ExchangeFailureKind kind = ExchangeFailureKind::NoReply;
    // What failed, in the panel's words ("the device did not answer the BISS settings"), in place of
    // the bare kind; several of one press are joined with "; ". May be empty.
    QString detail = {};
    // Which of the page's blocks or parts the exchange was for ("D65 service IP"), where a page
    // reads several; several of one press are joined with ", ". May be empty.
    QString part = {};
};

// The row's message: "<unit> <ip>:<port>, <page>, <action> (<part>): <detail, else the kind's
// text>", the parts that are empty left out. `unit` is the device's name as the tree shows it.
QString ExchangeFailureMessage(const TExchangeFailure &failure, const QString &unit);

using ExchangeFailureReporter = std::function<void(const TExchangeFailure &failure)>;

// Installs the reporter (the main window's) and returns the one it replaces. None at first: then
// failures are not told.
ExchangeFailureReporter SetExchangeFailureReporter(ExchangeFailureReporter reporter);

// While the operator's press is being handled on a thread, the widget layer collects that thread's
// failures, so that one press tells each device's failure once. `told` is true for a failure the
// kit reports with its page (it wins over a bare note of the same device).
using ExchangeFailureCollector = std::function<void(const TExchangeFailure &failure, bool told)>;
// Sets the calling thread's collector and returns the one it replaces.
ExchangeFailureCollector SetExchangeFailureCollector(ExchangeFailureCollector collector);

// Sets the calling thread's collector for its lifetime and puts back the one it replaced, also when
// what runs under it throws.
class TExchangeFailureCollectorScope
{
public:
    explicit TExchangeFailureCollectorScope(ExchangeFailureCollector collector)
        : m_previous(SetExchangeFailureCollector(std::move(collector)))
    {
    }
    ~TExchangeFailureCollectorScope() { SetExchangeFailureCollector(std::move(m_previous)); }
    TExchangeFailureCollectorScope(const TExchangeFailureCollectorScope &) = delete;
    TExchangeFailureCollectorScope &operator=(const TExchangeFailureCollectorScope &) = delete;

private:
    ExchangeFailureCollector m_previous;
};

// A failure the operator must be told of: to the thread's collector if one is set, else straight
// to the reporter. Within a press an empty page or action is the press's.
void ReportExchangeFailure(const TExchangeFailure &failure);
// What an exchange helper saw fail, without knowing why it was asked: kept only by a collector (a
// press of the operator), dropped otherwise (the presence monitor's probes, a worker's reads).
void NoteExchangeFailure(const QString &ip, int port, ExchangeFailureKind kind);
// The same, naming the block the exchange was for (ShortReplyPart).
void NoteExchangeFailure(const QString &ip, int port, ExchangeFailureKind kind, const QString &part);
// Names the read that runs while it lives: what an exchange helper notes bare on the calling thread
// meanwhile (a silence, a cut reply) names it as its part, so that a row says which read failed
// ("read on selection (hardware variant): no reply"), not only that one did. An outer scope wins:
// a status query asked for the hardware variant is named after the variant.
class TExchangePartScope
{
public:
    explicit TExchangePartScope(QString part);
    ~TExchangePartScope();
    TExchangePartScope(const TExchangePartScope &) = delete;
    TExchangePartScope &operator=(const TExchangePartScope &) = delete;

private:
    bool m_named;
};

// Which block a short reply was for, and how much of it came: "reply to 47 92 11, 40 of 99 bytes"
// (the request's first three bytes, the reply's length and the length the reader wanted).
QString ShortReplyPart(std::span<const std::uint8_t> request, std::size_t got, std::size_t wanted);
// Hands a failure to the calling thread's collector as ReportExchangeFailure (told) or
// NoteExchangeFailure (not told) would; false, with nothing done, when the thread has none.
bool CollectExchangeFailure(const TExchangeFailure &failure, bool told);
// Hands a collected failure to the reporter.
void DeliverExchangeFailure(const TExchangeFailure &failure);

// The device at ip:port answered. `checked` is true once the reply passed the helper's checks (its
// echo, its length); false when it only came. Seen only by the calling thread's observer, so that
// one that tells a silent device once can tell it again after it has answered.
using ExchangeAnsweredObserver = std::function<void(const QString &ip, int port, bool checked)>;
// Sets the calling thread's observer and returns the one it replaces.
ExchangeAnsweredObserver SetExchangeAnsweredObserver(ExchangeAnsweredObserver observer);
void NoteExchangeAnswered(const QString &ip, int port, bool checked);

} // namespace orvik
