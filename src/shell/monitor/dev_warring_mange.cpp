/*
 * Remembers when a device last reported an alarm code, so that a caller can hold back repeats. The
 * map keeps one heap-allocated list per address as an untyped pointer, which Record creates on
 * first use and clearLocked deletes. The public operations take the lock, while now() and
 * clearLocked() take none and leave that to their callers.
 */
#include "shell/monitor/dev_warring_mange.h"

#include "panels/base/dev_mange.h"

#include <QtCore/QList>
#include <QtCore/QMutexLocker>

namespace orvik {
namespace {

using ErrList = QList<TErrInfo>;

} // namespace

TDevWarringMange::TDevWarringMange() = default;

TDevWarringMange::~TDevWarringMange()
{
    clearLocked();
}

void TDevWarringMange::SetClock(Clock clock)
{
    QMutexLocker lock(&m_lock);
    m_clock = std::move(clock);
}

QDateTime TDevWarringMange::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

bool TDevWarringMange::IsRecent(const QString &ipText, qint32 code) const
{
    QMutexLocker lock(&m_lock);
    void *value = nullptr;
    if (!Find(static_cast<qint32>(InetAddr(ipText)), value))
        return false;
    for (const TErrInfo &info : *static_cast<const ErrList *>(value)) {
        // The window includes its end: an alarm reported at 12:00:00 is still recent at 12:05:00,
        // but not a second later.
        if (info.code == code)
            return info.lastReport.addSecs(kRepeatSeconds) >= now();
    }
    return false;
}

void TDevWarringMange::Record(const QString &ipText, qint32 code)
{
    QMutexLocker lock(&m_lock);
    const auto key = static_cast<qint32>(InetAddr(ipText));
    void *value = nullptr;
    if (!Find(key, value)) {
        value = new ErrList;
        Add(key, value);
    }
    auto *list = static_cast<ErrList *>(value);
    for (TErrInfo &info : *list) {
        if (info.code == code) {
            info.lastReport = now();
            return;
        }
    }
    list->append(TErrInfo{now(), code});
}

void TDevWarringMange::Clear()
{
    QMutexLocker lock(&m_lock);
    clearLocked();
}

void TDevWarringMange::clearLocked()
{
    // The map knows only void pointers, so the lists must be deleted before the base Clear()
    // forgets them.
    for (int i = 0; i < Count(); ++i)
        delete static_cast<ErrList *>(ValueAt(i));
    TMapLongToPtr::Clear();
}

TDevWarringMange &GetDevWarringMange()
{
    static TDevWarringMange table;
    return table;
}

void ClearAlarmHistory()
{
    GetDevWarringMange().Clear();
}

} // namespace orvik
