#include "toolbox/widgets/block_binder.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/exit_value10_limit.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>

#include <algorithm>
#include <limits>
#include <utility>

namespace orvik {

namespace {

std::span<const std::uint8_t> binderBytes(const QByteArray &block)
{
    return {reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size())};
}

std::span<std::uint8_t> binderBytes(QByteArray &block)
{
    return {reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size())};
}

// Whether the control suits the row's kind.
bool binderControlSuits(const TFieldRow &row, QWidget *w)
{
    switch (row.kind) {
    case FieldKind::Choice:
        return qobject_cast<QComboBox *>(w) || qobject_cast<QListWidget *>(w) || qobject_cast<RadioGroup *>(w);
    case FieldKind::Whole:
        if (qobject_cast<TExtrScrollBar *>(w))
            return true;
        [[fallthrough]];
    case FieldKind::Decimal:
    case FieldKind::Hex:
        return qobject_cast<QLineEdit *>(w) || (row.readOnly && qobject_cast<QLabel *>(w));
    case FieldKind::Flag:
        return qobject_cast<QCheckBox *>(w) != nullptr;
    case FieldKind::IPv4:
        return qobject_cast<TIPEdit *>(w) != nullptr || qobject_cast<QLineEdit *>(w) != nullptr;
    case FieldKind::Lamp:
        return qobject_cast<TYesNoShape *>(w) != nullptr;
    }
    return false;
}

QWidget *binderMakeControl(const TFieldRow &row, QWidget *parent)
{
    QWidget *w = nullptr;
    switch (row.kind) {
    case FieldKind::Choice:
        w = new QComboBox(parent);
        break;
    case FieldKind::Decimal:
    case FieldKind::Whole:
    case FieldKind::Hex: {
        auto *edit = new QLineEdit(parent);
        edit->setReadOnly(row.readOnly);
        w = edit;
        break;
    }
    case FieldKind::Flag:
        w = new QCheckBox(parent);
        break;
    case FieldKind::IPv4:
        w = new TIPEdit(parent);
        break;
    case FieldKind::Lamp:
        w = new TYesNoShape(parent);
        w->setFixedSize(16, 16);
        break;
    }
    w->setObjectName(QString::fromUtf8(row.control));
    return w;
}

// The text of a text control.
QString binderText(QWidget *w)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    return {};
}

void binderSetText(QWidget *w, const QString &text)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // A length limit is for typing: a value shown is never cut (it would go back cut).
        if (edit->maxLength() < text.size())
            edit->setMaxLength(int(text.size()));
        edit->setText(text);
    }
    else if (auto *label = qobject_cast<QLabel *>(w))
        label->setText(text);
}

bool binderShowsNoRow(QWidget *w)
{
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return items::Selected(combo) < 0 || items::Selected(combo) >= items::Count(combo);
    if (auto *list = qobject_cast<QListWidget *>(w))
        return items::Selected(list) < 0 || items::Selected(list) >= items::Count(list);
    if (auto *group = qobject_cast<RadioGroup *>(w))
        return items::Selected(group) < 0 || items::Selected(group) >= items::Count(group);
    return false;
}

std::int64_t binderSelectedChoice(const TFieldRow &row, QWidget *w)
{
    const std::int64_t none = NoneSelectedValue(row);
    qint64 value = none;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        value = SelectedObject(combo, none);
    else if (auto *list = qobject_cast<QListWidget *>(w))
        value = SelectedObject(list, none);
    else if (auto *group = qobject_cast<RadioGroup *>(w))
        value = SelectedObject(group, none);
    if (value == none)
        return none;
    // An item's value is a 32-bit int; an unsigned field takes its bit pattern.
    if (row.sign == FieldSign::Unsigned && value < 0)
        value = std::int64_t(std::uint32_t(value)) & FieldMaximum(row);
    return value;
}

// The value a row's control shows, converted as it stands: the exit clamp of an edit with limits
// runs when the operator leaves the edit, never here, so a value read between two steps (or past
// the limits) goes back as read. Raises ConversionError.
std::int64_t binderRowValue(const TFieldRow &row, QWidget *w)
{
    switch (row.kind) {
    case FieldKind::Choice: {
        const std::int64_t value = binderSelectedChoice(row, w);
        if (!FieldFits(row, value))
            throw ConversionError(OutOfRangeMessage(row, QString::number(value)));
        return value;
    }
    case FieldKind::Flag:
        return qobject_cast<QCheckBox *>(w)->isChecked() ? row.onValue : row.offValue;
    case FieldKind::IPv4: {
        // A plain edit holds the dotted text.
        if (auto *edit = qobject_cast<QLineEdit *>(w))
            return FieldValueFromText(row, edit->text().trimmed());
        const std::int64_t value = qobject_cast<TIPEdit *>(w)->GetIP();
        return value;
    }
    case FieldKind::Decimal:
    case FieldKind::Whole:
    case FieldKind::Hex: {
        // A level bar gives the value shown until the operator moves it, in its limits or not.
        if (auto *bar = qobject_cast<TExtrScrollBar *>(w)) {
            const std::int64_t value = bar->GetPosition();
            if (!FieldFits(row, value))
                throw ConversionError(OutOfRangeMessage(row, QString::number(value)));
            return value;
        }
        return FieldValueFromText(row, binderText(w));
    }
    case FieldKind::Lamp:
        break;
    }
    throw ConversionError(QStringLiteral("%1 is not collected").arg(QString::fromUtf8(row.control)));
}

} // namespace

TBlockBinder::TBlockBinder(QWidget *root, const TBlockLayout &layout)
    : m_root(root)
    , m_layout(&layout)
    , m_controls(layout.rows.size())
{
}

QStringList TBlockBinder::Find()
{
    return findControls(false);
}

QStringList TBlockBinder::Bind()
{
    return findControls(true);
}

QStringList TBlockBinder::findControls(bool setUp)
{
    QStringList missing;
    for (std::size_t i = 0; i < m_layout->rows.size(); ++i) {
        const TFieldRow &row = m_layout->rows[i];
        const QString name = QString::fromUtf8(row.control);
        QWidget *w = m_root ? m_root->findChild<QWidget *>(name) : nullptr;
        if (!w || !binderControlSuits(row, w)) {
            m_controls[i] = nullptr;
            missing << name;
            continue;
        }
        m_controls[i] = w;
        if (!setUp)
            continue;
        if (row.kind == FieldKind::Choice) {
            if (auto *combo = qobject_cast<QComboBox *>(w)) {
                const QSignalBlocker quiet(combo);
                FillStringsTable(combo, row.choices);
                combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
            } else if (auto *list = qobject_cast<QListWidget *>(w)) {
                const QSignalBlocker quiet(list);
                FillStringsTable(list, row.choices);
                list->setCurrentRow(list->count() > 0 ? 0 : -1);
            } else if (auto *group = qobject_cast<RadioGroup *>(w)) {
                const QSignalBlocker quiet(group);
                FillStringsTable(group, row.choices);
                group->setItemIndex(group->count() > 0 ? 0 : -1);
            }
        }
        auto *edit = qobject_cast<QLineEdit *>(w);
        // A hex edit holds every digit of its field.
        if (edit && row.kind == FieldKind::Hex && edit->maxLength() < 2 * row.width)
            edit->setMaxLength(2 * row.width);
        // The edit (a level bar's too) shows the widest value of its row whole.
        QLineEdit *shows = edit ? edit : qobject_cast<TExtrScrollBar *>(w) ? qobject_cast<TExtrScrollBar *>(w)->edit() : nullptr;
        if (shows && row.kind != FieldKind::Choice && row.kind != FieldKind::Flag && row.kind != FieldKind::Lamp)
            HoldTextWhole(shows, FieldText(row, WidestFieldValue(row)));
        if (!edit || row.readOnly)
            continue;
        // The clamps repair an edit when the operator leaves it; Collect never runs them.
        if (row.kind == FieldKind::Hex) {
            TKeyPress_Value16_Limit::instance().Bind(edit);
            if (row.hasLimits)
                BindEditExit(edit, [low = int(row.limits.minimum), high = int(row.limits.maximum)](QLineEdit *e) {
                    ClampHexEdit(e, low, high);
                });
        } else if (row.portEdit) {
            BindEditExit(edit, ExitPortRange);
        } else if (row.hasLimits) {
            TExit_Value10_Limit{row.limits}.Bind(edit);
        }
    }
    return missing;
}

void TBlockBinder::LayOut(QGridLayout *grid, int firstRow)
{
    QWidget *parent = grid->parentWidget() ? grid->parentWidget() : m_root.data();
    int line = firstRow;
    for (const TFieldRow &row : m_layout->rows) {
        const QString name = QString::fromUtf8(row.control);
        QWidget *w = m_root ? m_root->findChild<QWidget *>(name) : nullptr;
        if (!w)
            w = binderMakeControl(row, parent);
        if (row.caption && row.kind != FieldKind::Flag) {
            auto *caption = new QLabel(QString::fromUtf8(row.caption), parent);
            caption->setObjectName(QStringLiteral("lbl") + name);
            grid->addWidget(caption, line, 0);
        } else if (row.caption) {
            if (auto *box = qobject_cast<QCheckBox *>(w))
                box->setText(QString::fromUtf8(row.caption));
        }
        grid->addWidget(w, line, 1);
        if (row.unit)
            grid->addWidget(new QLabel(QString::fromUtf8(row.unit), parent), line, 2);
        ++line;
    }
}

QWidget *TBlockBinder::control(int rowIndex) const
{
    if (rowIndex < 0 || std::size_t(rowIndex) >= m_controls.size())
        return nullptr;
    return m_controls[std::size_t(rowIndex)];
}

QWidget *TBlockBinder::control(QStringView name) const
{
    for (std::size_t i = 0; i < m_layout->rows.size(); ++i) {
        if (QLatin1StringView(m_layout->rows[i].control) == name)
            return m_controls[i];
    }
    return nullptr;
}

void TBlockBinder::Show(const QByteArray &block) const
{
    if (block.size() != m_layout->size)
        return;
    for (std::size_t i = 0; i < m_layout->rows.size(); ++i) {
        const TFieldRow &row = m_layout->rows[i];
        QWidget *w = m_controls[i];
        if (!w)
            continue;
        const QSignalBlocker quiet(w);
        const std::int64_t value = ReadFieldValue(binderBytes(block), row);
        switch (row.kind) {
        case FieldKind::Choice: {
            // A value none of the list's rows holds (the rows it holds now: a panel may refill it
            // for a variant) shows no row; Collect gives it back as read.
            const int asItem = int(std::int32_t(std::uint32_t(value)));
            if (auto *combo = qobject_cast<QComboBox *>(w))
                SelectByObject(combo, asItem);
            else if (auto *list = qobject_cast<QListWidget *>(w))
                SelectByObject(list, asItem);
            else if (auto *group = qobject_cast<RadioGroup *>(w))
                SelectByObject(group, asItem);
            break;
        }
        case FieldKind::Flag:
            qobject_cast<QCheckBox *>(w)->setChecked(FlagShowsOn(row, value));
            break;
        case FieldKind::IPv4:
            if (auto *edit = qobject_cast<QLineEdit *>(w))
                binderSetText(edit, FieldText(row, value));
            else
                qobject_cast<TIPEdit *>(w)->SetIP(quint32(value));
            break;
        case FieldKind::Lamp:
            qobject_cast<TYesNoShape *>(w)->setLamp(value == row.onValue ? row.lampOn : row.lampOther);
            break;
        case FieldKind::Decimal:
        case FieldKind::Whole:
        case FieldKind::Hex:
            if (auto *bar = qobject_cast<TExtrScrollBar *>(w))
                bar->SetPosition(int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                               std::numeric_limits<int>::max())));
            else
                binderSetText(w, FieldText(row, value));
            break;
        }
    }
}

void TBlockBinder::ClearChoiceNotes() const
{
    for (std::size_t i = 0; i < m_layout->rows.size(); ++i) {
        QWidget *w = m_controls[i];
        if (!w || m_layout->rows[i].kind != FieldKind::Choice)
            continue;
        if (auto *combo = qobject_cast<QComboBox *>(w))
            items::Note(combo, std::nullopt);
        else if (auto *list = qobject_cast<QListWidget *>(w))
            items::Note(list, std::nullopt);
        else if (auto *group = qobject_cast<RadioGroup *>(w))
            items::Note(group, std::nullopt);
        SetShownValue(w, std::nullopt); // forgotten: a later refill holds no value of this unit
    }
}

std::int64_t TBlockBinder::ControlValue(int rowIndex) const
{
    QWidget *w = control(rowIndex);
    if (!w)
        throw ConversionError(QStringLiteral("row %1 has no control").arg(rowIndex));
    return binderRowValue(m_layout->rows[std::size_t(rowIndex)], w);
}

QByteArray TBlockBinder::Collect(const QByteArray &base, const QByteArray &read) const
{
    m_failed.clear();
    const bool haveRead = read.size() == m_layout->size;
    QByteArray block = base;
    if (block.size() != m_layout->size)
        block = QByteArray(m_layout->size, '\0');
    for (std::size_t i = 0; i < m_layout->rows.size(); ++i) {
        const TFieldRow &row = m_layout->rows[i];
        QWidget *w = m_controls[i];
        if (!w || row.readOnly || row.kind == FieldKind::Lamp)
            continue;
        try {
            // A choice showing no row was shown from a value no row holds: that value goes back as
            // read (from `read`, else as `base` holds it); with nothing read it is the row's none.
            if (row.kind == FieldKind::Choice && binderShowsNoRow(w)) {
                if (haveRead)
                    WriteFieldValue(binderBytes(block), row, ReadFieldValue(binderBytes(read), row));
                else if (base.size() != m_layout->size)
                    WriteFieldValue(binderBytes(block), row, NoneSelectedValue(row));
                continue;
            }
            // A box the operator left as the read showed it goes back as read (a unit's 0x18 stays
            // 0x18); only a box moved from that state takes the row's on or off value.
            if (row.kind == FieldKind::Flag && haveRead) {
                const std::int64_t asRead = ReadFieldValue(binderBytes(read), row);
                WriteFieldValue(binderBytes(block), row,
                                TwoStateValue(qobject_cast<QCheckBox *>(w)->isChecked(), FlagShowsOn(row, asRead), asRead,
                                              row.onValue, row.offValue));
                continue;
            }
            const std::int64_t value = binderRowValue(row, w);
            // A typed value past the edit's limits that was never left (so never clamped) is refused;
            // the value read from the unit goes back as it is, in the limits or not.
            if (row.hasLimits && !qobject_cast<TExtrScrollBar *>(w) && !FieldValueAllowed(row, value)
                && !(haveRead && value == ReadFieldValue(binderBytes(read), row)))
                throw ConversionError(QStringLiteral("'%1' is out of range (%2 to %3)")
                                          .arg(binderText(w).trimmed(), QString::number(row.limits.minimum, 'g', 15),
                                               QString::number(row.limits.maximum, 'g', 15)));
            WriteFieldValue(binderBytes(block), row, value);
        } catch (const ConversionError &) {
            m_failed = QString::fromUtf8(row.control);
            w->setFocus();
            throw;
        }
    }
    return block;
}

} // namespace orvik
