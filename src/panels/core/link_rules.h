#pragma once

// What the panels hold a unit's reply to when they talk to it through a device link, in the words
// the plain exchange uses, and what a failed link outcome is called in a panel's own failure lists.
// Core only: no widget header.

#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange_report.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <algorithm>
#include <cstddef>

namespace orvik::panels {

// The header a reply must begin with to answer a request, as the plain exchange takes it: 'G', the
// type byte and the command of a 'G' request (the whole of a shorter one); nothing for a request
// that does not begin with 'G'. The rule points into `request`, which must outlive it.
inline TReplyRule HeaderEchoRule(LinkConstBytes request, int minLength = 0)
{
    const std::size_t echo = !request.empty() && request[0] == 0x47 ? std::min<std::size_t>(3, request.size()) : 0;
    return TReplyRule{request.first(echo), minLength};
}

inline TReplyRule HeaderEchoRule(const QByteArray &request, int minLength = 0)
{
    return HeaderEchoRule(LinkBytes(QByteArrayView(request)), minLength);
}

// The first three bytes of a list request, which every datagram of its reply begins with.
inline QByteArrayView ListHead(const QByteArray &request)
{
    return QByteArrayView(request).first(std::min<qsizetype>(3, request.size()));
}

// Sends header + data to ip:port as numbered fragments {header, 0x01, index, count, chunk}, back to
// back, reading no reply. False when the data is empty or longer than maxData (nothing is sent), or
// when a fragment could not leave (noted by the link).
inline bool SendFragmentsToUnit(const QString &ip, int port, const QByteArray &header, const QByteArray &data,
                                int maxData, int chunkSize)
{
    if (data.isEmpty() || data.size() > maxData)
        return false;
    TDeviceLink link(ip, port);
    return link.SendFragmented(LinkBytes(QByteArrayView(header)), LinkBytes(QByteArrayView(data)), chunkSize);
}

// A failed link outcome as a panel's failure list names it.
inline ExchangeFailureKind LinkFailureKind(LinkOutcome outcome)
{
    switch (outcome) {
    case LinkOutcome::NotSent:
        return ExchangeFailureKind::NotSent;
    case LinkOutcome::NotEchoed:
        return ExchangeFailureKind::NotEchoed;
    case LinkOutcome::Short:
    case LinkOutcome::Cut:
        return ExchangeFailureKind::ShortReply;
    case LinkOutcome::TooLong:
        return ExchangeFailureKind::LongReply;
    case LinkOutcome::Refused:
        return ExchangeFailureKind::Refused;
    case LinkOutcome::Cancelled:
        return ExchangeFailureKind::Cancelled;
    case LinkOutcome::Answered:
    case LinkOutcome::NoReply:
        break;
    }
    return ExchangeFailureKind::NoReply;
}

} // namespace orvik::panels
