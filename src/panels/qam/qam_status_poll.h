#pragma once

#include "toolbox/widgets/poll_off_gui_thread.h"

namespace orvik {

// The QAM pages' status reads: the toolbox's read off the GUI thread.
template <class Result>
bool QamPollOffGuiThread(QObject *owner, const std::shared_ptr<bool> &busy, std::function<Result()> read,
                         std::function<void(const Result &)> apply)
{
    return PollOffGuiThread<Result>(owner, busy, std::move(read), std::move(apply));
}

} // namespace orvik
