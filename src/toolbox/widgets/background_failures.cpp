#include "toolbox/widgets/background_failures.h"

#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/receive_wait.h"
#include "toolbox/widgets/failure_tally.h"
#include "toolbox/widgets/operator_action.h"

#include <QtCore/QEvent>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace orvik {

namespace {

struct Delivered
{
    QPointer<QObject> receiver;
    QEvent::Type type;
};

thread_local std::vector<Delivered> t_delivered;

std::mutex g_pageLock;
BackgroundPageProvider g_pageProvider;

QString ProvidedPage()
{
    BackgroundPageProvider provider;
    {
        std::lock_guard lock(g_pageLock);
        provider = g_pageProvider;
    }
    return provider ? provider() : QString();
}

const QWidget *WidgetOf(const QObject *object)
{
    for (; object; object = object->parent())
        if (object->isWidgetType())
            return static_cast<const QWidget *>(object);
    return nullptr;
}

bool InItemView(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(widget))
            return true;
    return false;
}

bool IsInput(QEvent::Type type)
{
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::KeyPress
        || type == QEvent::KeyRelease || type == QEvent::MouseButtonDblClick;
}

// A timer, or a press in a list or on a tab bar: the reads they start are the window's own.
bool StartsReadOfItsOwn(const Delivered &delivered)
{
    if (delivered.type == QEvent::Timer)
        return true;
    if (!IsInput(delivered.type))
        return false;
    const QWidget *widget = WidgetOf(delivered.receiver);
    return qobject_cast<const QTabBar *>(widget) || InItemView(widget);
}

// What started the read that is failing: the innermost event being delivered that says so.
QString StartedBy()
{
    for (auto it = t_delivered.rbegin(); it != t_delivered.rend(); ++it) {
        if (it->type == QEvent::Show)
            return QStringLiteral("read on show");
        if (it->type == QEvent::Timer)
            return QStringLiteral("read on timer");
        if (IsInput(it->type)) {
            const QWidget *widget = WidgetOf(it->receiver);
            if (qobject_cast<const QTabBar *>(widget))
                return QStringLiteral("read on tab change");
            if (InItemView(widget))
                return QStringLiteral("read on selection");
        }
    }
    return QStringLiteral("read");
}

// The page of the innermost widget being served; a widget on no tab page (the tree) stands for the
// page the window shows.
QString PageOfRead()
{
    const QWidget *widget = nullptr;
    for (auto it = t_delivered.rbegin(); it != t_delivered.rend() && !widget; ++it)
        widget = WidgetOf(it->receiver);
    QString page = TabPageCaptionOf(widget);
    if (page.isEmpty())
        page = ProvidedPage();
    if (page.isEmpty() && widget)
        page = PageCaptionOf(widget);
    return page;
}

class TBackgroundFailures : public QObject
{
public:
    explicit TBackgroundFailures(QObject *owner)
        : QObject(owner)
    {
        m_previousCollector = SetExchangeFailureCollector(
            [this](const TExchangeFailure &failure, bool told) { collect(failure, told); });
        m_previousObserver =
            SetExchangeAnsweredObserver([this](const QString &ip, int port, bool checked) { answered(ip, port, checked); });
    }
    ~TBackgroundFailures() override
    {
        SetExchangeFailureCollector(std::move(m_previousCollector));
        SetExchangeAnsweredObserver(std::move(m_previousObserver));
    }

    void flushNow()
    {
        flush();
        m_toldThisTurn.clear();
    }

    void reset()
    {
        m_tally.take();
        m_told.clear();
        m_toldThisTurn.clear();
    }

private:
    using Key = std::tuple<QString, int, ExchangeFailureKind>;

    void collect(TExchangeFailure failure, bool told)
    {
        if (!told || failure.page.isEmpty())
            failure.page = PageOfRead();
        if (!told || failure.action.isEmpty())
            failure.action = StartedBy();
        m_tally.collect(failure, told);
        // A told failure goes out at once (with the note of the exchange it tells of); a bare note
        // waits for the return to the event loop, in case its teller follows.
        if (told) {
            flush();
            m_toldThisTurn.insert({failure.ip, failure.port});
        }
        if (!m_flushQueued) {
            m_flushQueued = true;
            QMetaObject::invokeMethod(this, [this] { flushWhenBack(); }, Qt::QueuedConnection);
        }
    }

    // The window's events also run while a handler waits for its next reply: the stretch is over
    // only once no wait is open.
    void flushWhenBack()
    {
        if (ReceiveWaitBusy()) {
            QTimer::singleShot(10, this, [this] { flushWhenBack(); });
            return;
        }
        m_flushQueued = false;
        flush();
        m_toldThisTurn.clear();
    }

    void answered(const QString &ip, int port, bool checked)
    {
        m_tally.exchanged();
        // A unit that answers is no longer silent; a reply that also passed its checks ends every
        // cause of the unit.
        for (auto it = m_told.begin(); it != m_told.end();) {
            const auto &[keyIp, keyPort, kind] = *it;
            const bool silence = kind == ExchangeFailureKind::NoReply || kind == ExchangeFailureKind::NotSent;
            if (keyIp == ip && keyPort == port && (checked || silence))
                it = m_told.erase(it);
            else
                ++it;
        }
    }

    void flush()
    {
        for (const TFailureTally::Entry &entry : m_tally.take()) {
            const TExchangeFailure &failure = entry.failure;
            // A unit told of in this turn of the event loop has its row: what else failed with it
            // (a re-read after the write it told of) adds none.
            if (!entry.told && m_toldThisTurn.count({failure.ip, failure.port}))
                continue;
            if (!m_told.insert({failure.ip, failure.port, failure.kind}).second && !entry.told)
                continue; // told already, and the unit has not answered since
            DeliverExchangeFailure(failure);
        }
    }

    TFailureTally m_tally{false};
    std::set<Key> m_told;
    std::set<std::pair<QString, int>> m_toldThisTurn;
    bool m_flushQueued = false;
    ExchangeFailureCollector m_previousCollector;
    ExchangeAnsweredObserver m_previousObserver;
};

QPointer<TBackgroundFailures> g_installed;

} // namespace

void InstallBackgroundFailures(QObject *owner)
{
    g_installed = new TBackgroundFailures(owner);
}

void ResetBackgroundFailures()
{
    if (g_installed)
        g_installed->reset();
}

void FlushBackgroundFailures()
{
    if (g_installed && g_installed->thread() == QThread::currentThread())
        g_installed->flushNow();
}

BackgroundPageProvider SetBackgroundPageProvider(BackgroundPageProvider provider)
{
    std::lock_guard lock(g_pageLock);
    return std::exchange(g_pageProvider, std::move(provider));
}

int EventsInDelivery()
{
    return int(t_delivered.size());
}

bool ReadOfItsOwnSince(int depth)
{
    for (std::size_t i = std::size_t(std::max(depth, 0)); i < t_delivered.size(); ++i)
        if (StartsReadOfItsOwn(t_delivered[i]))
            return true;
    return false;
}

// Only the events that can start a read are marked: the rest (painting, layout, the many others)
// cost nothing here.
TEventInDelivery::TEventInDelivery(QObject *receiver, const QEvent *event)
    : m_marked(event->type() == QEvent::Show || event->type() == QEvent::Timer || IsInput(event->type()))
{
    if (m_marked)
        t_delivered.push_back({receiver, event->type()});
}

TEventInDelivery::~TEventInDelivery()
{
    if (m_marked)
        t_delivered.pop_back();
}

} // namespace orvik
