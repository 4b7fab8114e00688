#pragma once

#include "toolbox/texts/map_long_to_ptr.h"

#include <QtCore/QDateTime>
#include <QtCore/QMutex>
#include <QtCore/QString>

#include <functional>

namespace orvik {

// One remembered alarm: when it was last reported and its code.
struct TErrInfo {
    QDateTime lastReport;
    qint32 code = 0;
};

// The alarm repeat table: device address (as InetAddr converts the IP text) -> its remembered
// alarms, at most one per (address, code). The table owns the lists. One lock serialises every
// operation: the monitor thread asks and records, the GUI thread clears ("Refresh Report").
class TDevWarringMange : private TMapLongToPtr {
public:
    static constexpr int kRepeatSeconds = 300;
    using Clock = std::function<QDateTime()>;

    TDevWarringMange();
    ~TDevWarringMange() override;
    TDevWarringMange(const TDevWarringMange &) = delete;
    TDevWarringMange &operator=(const TDevWarringMange &) = delete;

    // True when (address, code) was reported less than (or exactly) 300 seconds ago.
    bool IsRecent(const QString &ipText, qint32 code) const;
    // Sets the entry for (address, code) to now.
    void Record(const QString &ipText, qint32 code);
    void Clear();

    // The time source; tests put their own clock here.
    void SetClock(Clock clock);

private:
    QDateTime now() const;
    void clearLocked();

    mutable QMutex m_lock;
    Clock m_clock;
};

// The program's one table (g_DevWarringMange), alive for the whole run.
TDevWarringMange &GetDevWarringMange();
// Forgets every reported alarm, so active alarms are reported again on the next pass.
void ClearAlarmHistory();

} // namespace orvik
