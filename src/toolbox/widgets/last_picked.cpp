#include "toolbox/widgets/last_picked.h"

#include <QtCore/QEvent>
#include <QtCore/QItemSelectionModel>
#include <QtWidgets/QAbstractItemView>

namespace orvik {

TLastPicked::TLastPicked(QObject *owner, std::initializer_list<QWidget *> watched)
    : QObject(owner)
{
    for (QWidget *w : watched) {
        m_watched.append(w);
        w->installEventFilter(this);
        // A row moved to in a view that has the focus (the focus came in before, unseen here) picks it
        // too; a row the panel's own code selects in a view without the focus does not.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this, view] {
                if (view->hasFocus())
                    m_last = view;
            });
    }
}

int TLastPicked::index() const
{
    if (!m_last)
        return -1;
    for (int i = 0; i < m_watched.size(); ++i)
        if (m_watched[i] == m_last)
            return i;
    return -1;
}

bool TLastPicked::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn)
        if (auto *w = qobject_cast<QWidget *>(watched); w && m_watched.contains(w))
            m_last = w;
    return false;
}

} // namespace orvik
