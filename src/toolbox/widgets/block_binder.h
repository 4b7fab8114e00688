#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <vector>

class QGridLayout;
class QWidget;

namespace orvik {

// Binds a block layout's rows to the controls of a form, found by object name under `root`.
//
// Controls by kind: Choice a QComboBox, QListWidget or RadioGroup; Decimal, Whole and Hex a
// QLineEdit (a QLabel for read-only rows), Whole also a TExtrScrollBar (a level bar: Show moves it
// as far as the bar's limits let it and its edit shows the value; Collect takes the value shown
// until the operator moves the bar, whatever limits a variant gives it meanwhile, then the
// position); Flag a QCheckBox; IPv4 a TIPEdit or a QLineEdit holding the dotted text; Lamp a
// TYesNoShape.
//
// Bind fills the choices (FillStringsTable, first item selected), binds the exit clamps
// (TExit_Value10_Limit, ExitPortRange, ClampHexEdit; each runs when the operator leaves its edit)
// and the hex key filter. Show fills the controls with their signals blocked, so no change
// handler runs. Collect converts what the controls show, all or nothing.
class TBlockBinder
{
public:
    TBlockBinder(QWidget *root, const TBlockLayout &layout);

    const TBlockLayout &layout() const { return *m_layout; }

    // Finds every row's control and sets it up. Returns the control names not found (or found with
    // a type that does not suit the row's kind); those rows are skipped by Show and Collect.
    QStringList Bind();
    // Finds the controls only: lists keep their rows and selections, no clamp is bound. For a second
    // profile of a layout over controls another binder has set up.
    QStringList Find();
    // Lays the rows out in `grid` from `firstRow` on, one row per field: caption, control, unit.
    // Controls not found under the root are made (of the row's kind, named after the row); found
    // ones are moved into the grid. Call before Bind.
    void LayOut(QGridLayout *grid, int firstRow = 0);

    // The control of a row (after Bind); nullptr when it was not found.
    QWidget *control(int rowIndex) const;
    QWidget *control(QStringView name) const;

    // Shows the block in every bound control, signals blocked. A choice whose value no row holds
    // shows no row, never another row, and says which value it is (SelectByObject); a list refilled
    // later (RefillKeepingValue) shows the value where its new rows hold it. A level bar keeps the
    // value past its limits (GetPosition).
    void Show(const QByteArray &block) const;
    // Takes every choice's note away: what the controls show is no unit's (not read, or forgotten).
    void ClearChoiceNotes() const;
    // Reads every bound, not read-only row into a copy of `base` and returns it. A choice showing no
    // row (Show met a value no row holds) goes back as `read` holds it, else as `base` does. A box
    // showing what `read` shows goes back as `read` holds it (0x18 stays 0x18). Each text converts
    // as it stands: no clamp runs here, so a value shown from a block and not edited goes back byte
    // for byte. A value past a row's limits goes back only when it is the value of `read`, the block
    // read from the bound unit (often `base` itself; a layout that starts a Set from zeros passes the
    // read apart); an empty `read` (nothing read) lets no such value through. A text that does not
    // convert, or a value past its field, raises ConversionError after focusing that control; then
    // nothing has changed. `failedControl()` names it.
    QByteArray Collect(const QByteArray &base, const QByteArray &read) const;
    QString failedControl() const { return m_failed; }

    // The row's current value as the control shows it (Collect's conversion of one row).
    std::int64_t ControlValue(int rowIndex) const;

private:
    QStringList findControls(bool setUp);

    QPointer<QWidget> m_root;
    const TBlockLayout *m_layout;
    std::vector<QPointer<QWidget>> m_controls;
    mutable QString m_failed;
};

} // namespace orvik
