#pragma once

#include "editors/core/nit_section.h"

#include <QtWidgets/QTreeWidget>

namespace orvik {

// The list of cable or satellite transport streams of a NIT frame: five text columns (TS id,
// original network id, frequency, symbol rate, modulation or polarization), held as typed.
class NitEntryList : public QTreeWidget {
    Q_OBJECT
public:
    enum class Kind { Cable, Satellite };
    NitEntryList(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setColumnTitles(const QStringList &titles);

    // Row texts <-> row; the fifth column shows the modulation or polarization by name and keeps
    // its value (a value no name stands for shows blank and comes back as it was set).
    void appendRow(const NitEntryRow &row);
    void setRow(QTreeWidgetItem *item, const NitEntryRow &row);
    NitEntryRow row(const QTreeWidgetItem *item) const;
    QList<NitEntryRow> rows() const;
    QString choiceText(quint8 value) const;
    quint8 choiceValue(const QString &text) const;

    // The first selected row (in list order), or null.
    QTreeWidgetItem *firstSelected() const;

private:
    Kind m_kind;
};

} // namespace orvik
