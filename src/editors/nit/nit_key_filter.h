#pragma once

#include <QtCore/QObject>

namespace orvik {

// Key filter of the NIT entry edits: keeps the digits (and the point when asked), backspace and
// the copy and paste keys, and drops every other typed character. Pasted text is not filtered.
class NitKeyFilter : public QObject {
    Q_OBJECT
public:
    NitKeyFilter(bool allowPoint, QObject *parent);
    static void install(QObject *edit, bool allowPoint);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_allowPoint;
};

} // namespace orvik
