#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <initializer_list>

namespace orvik {

// Which of a few controls (program trees, lists, source boxes) the operator went into last: by a
// click or with the keyboard, the focus came into it. A button that acts on "the list the operator
// works in" asks this, never the focus at the moment of the click: the click itself moves the focus
// (a button that refuses it passes it to what holds it, in the main window the scroll area of the
// panel's sheet). What the panel's own code selects in a control without the focus does not pick it;
// the focus coming in does, and so does a row moved to in a view that has the focus. A control
// destroyed is picked no more.
class TLastPicked : public QObject
{
public:
    TLastPicked(QObject *owner, std::initializer_list<QWidget *> watched);

    // The control picked last; null while none was.
    QWidget *control() const { return m_last; }
    // Its place in the watched list; -1 while none was.
    int index() const;
    // The control picked last when it is of type T (for example the output trees among a panel's
    // trees), else null.
    template <class T> T *as() const { return qobject_cast<T *>(m_last.data()); }
    // None is picked (the panel went to another unit).
    void Forget() { m_last.clear(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_watched;
    QPointer<QWidget> m_last;
};

} // namespace orvik
