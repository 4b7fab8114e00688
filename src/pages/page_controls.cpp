/*
 * Builds the composite controls of the device pages and keeps each widget, its partner and the
 * field behind a `store` callback in step. Operator input and values set by a page mostly travel
 * through the same Qt signals, so showing a value normally stores it too. TBarEdit and TPidEdits
 * store during typing and, once editing is finished, bring the text back in line with what
 * `stored` returns. The functions at the end lay the widgets out as form rows and connect them to
 * these classes.
 */
#include "pages/page_controls.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/tables/hue_byte.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtGui/QPalette>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik::pages {

void SetTextAndRun(QLineEdit *edit, const QString &text, const std::function<void()> &handler)
{
    // QLineEdit emits textChanged only when the text differs, so an equal text needs the direct
    // call. In the other case the connected signal runs the handler, and calling it here as well
    // would run it twice.
    if (edit->text() == text) {
        handler();
        return;
    }
    edit->setText(text);
}

void SetEditEnabled(QLineEdit *edit, bool enabled)
{
    edit->setEnabled(enabled);
    QPalette palette = edit->palette();
    // The colours come from the style's standard palette, because the edit's own palette may still
    // hold the colour set by an earlier call.
    palette.setColor(QPalette::Base, enabled ? edit->style()->standardPalette().color(QPalette::Base)
                                             : edit->style()->standardPalette().color(QPalette::Light));
    edit->setPalette(palette);
}

// ---- TChoiceRadios --------------------------------------------------------------------------------

TChoiceRadios::TChoiceRadios(QWidget *parent, const QString &title, const char *box, TextValueTable rows,
                             const std::vector<const char *> &names, std::function<void(int value)> store)
    : QObject(parent), m_box(new QGroupBox(title, parent)), m_group(new QButtonGroup(this)), m_rows(rows)
{
    if (box)
        m_box->setObjectName(QLatin1String(box));
    auto *layout = new QVBoxLayout(m_box);
    // m_buttons grows in step with the rows, so one index finds both a row and its button; Button
    // and Value rely on that.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        auto *button = new QRadioButton(QString::fromUtf8(rows[i].text), m_box);
        if (i < names.size() && names[i])
            button->setObjectName(QLatin1String(names[i]));
        const int value = rows[i].value;
        // QButtonGroup picks an id itself when given -1, so no row may carry that value.
        m_group->addButton(button, value);
        layout->addWidget(button);
        m_buttons.push_back(button);
        // toggled also fires on the button that loses its check; without the test below its old
        // value could be stored over the new one.
        connect(button, &QRadioButton::toggled, this, [store, value](bool checked) {
            if (checked)
                store(value);
        });
    }
}

// When two rows share a value, the first one's button is returned.
QRadioButton *TChoiceRadios::Button(int value) const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].value == value)
            return m_buttons[i];
    }
    return nullptr;
}

bool TChoiceRadios::Select(std::int64_t value, bool quiet)
{
    // Quiet: the group's exclusivity still unchecks the others; their stores run on unchecking
    // only, which stores nothing.
    return CheckButtonOrTell(m_group, value, quiet);
}

// A value that no row has is ignored.
void TChoiceRadios::SetEnabled(int value, bool enabled)
{
    if (QRadioButton *button = Button(value))
        button->setEnabled(enabled);
}

// Asks the buttons, not the field, so it gives none while the field holds a value that no row has.
std::optional<int> TChoiceRadios::Value() const
{
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        if (m_buttons[i]->isChecked())
            return m_rows[i].value;
    }
    return std::nullopt;
}

// ---- TBarEdit -------------------------------------------------------------------------------------

TBarEdit::TBarEdit(QScrollBar *bar, QLineEdit *edit, const TBarEditRules &rules, std::function<void(int)> store,
                   std::function<int()> stored)
    : QObject(bar), m_bar(bar), m_edit(edit), m_rules(rules), m_store(std::move(store)), m_stored(std::move(stored))
{
    // Range, validator and text are set before the signals are connected, so building the control
    // stores nothing.
    m_bar->setRange(rules.minimum, rules.maximum);
    // The validator filters typed characters only: setText passes it by, and "5-" or "--5" match
    // the signed pattern, which is why editChanged checks the sign again.
    m_edit->setValidator(new QRegularExpressionValidator(
        QRegularExpression(rules.signedText ? QStringLiteral("[-0-9]*") : QStringLiteral("[0-9]*")), m_edit));
    m_edit->setText(QString::number(m_bar->value()));
    connect(m_bar, &QScrollBar::valueChanged, this, &TBarEdit::barChanged);
    connect(m_edit, &QLineEdit::textChanged, this, &TBarEdit::editChanged);
    connect(m_edit, &QLineEdit::editingFinished, this, &TBarEdit::editFinished);
}

void TBarEdit::SetValue(int value)
{
    m_bar->setValue(value);
    // The edit gets the bar's position, not `value`: with a range of 0 to 255, 300 shows as "255".
    SetTextAndRun(m_edit, QString::number(m_bar->value()), [this] { editChanged(); });
    // This store has the last word: where editChanged stored floorValue for a number below the
    // floor, the bar's position replaces it.
    m_store(m_bar->value());
}

void TBarEdit::SetEnabled(bool enabled)
{
    m_bar->setEnabled(enabled);
    SetEditEnabled(m_edit, enabled);
}

void TBarEdit::barChanged(int value)
{
    // A differing text runs editChanged, which sets the bar to the position it already has. The
    // bar emits nothing for an unchanged value, so the round ends there.
    m_edit->setText(QString::number(value));
    // Needed besides the nested editChanged, which does not run when the text already matches and
    // may store floorValue when it does.
    m_store(value);
}

void TBarEdit::editChanged()
{
    // Runs as a slot, and Qt does not support exceptions passing through signal delivery, so the
    // conversion is kept inside the guard.
    GuardConversion(
        [this] {
            const QString text = m_edit->text();
            if (text.isEmpty()) {
                m_bar->setValue(m_rules.emptyValue);
                // If the bar moved, barChanged has already written this text. If it stood at
                // emptyValue before, no signal came and this line fills the edit.
                m_edit->setText(QString::number(m_rules.emptyValue));
                m_store(m_bar->value());
                return;
            }
            // Such a text moves and stores nothing; a lone "-" counts as ending in the sign.
            if (m_rules.signedText && (text.count(QLatin1Char('-')) > 1 || text.endsWith(QLatin1Char('-')))) {
                ShowMessageBox(m_edit, m_rules.badSignMessage, QString(), QMessageBox::Ok, QMessageBox::Information);
                return;
            }
            const int number = StrToInt(text);
            // With a floor of 10 and a floorValue of 0, typing "5" stores 0 and leaves "5"
            // standing, so the operator can go on to "50".
            if (m_rules.floor && number < *m_rules.floor) {
                m_store(m_rules.floorValue);
                return;
            }
            m_bar->setValue(number);
            // Matters when the bar already stands at its limit: at 255, typing "2555" does not
            // move it, barChanged does not run, and the edit would keep "2555".
            if (m_bar->value() != number)
                m_edit->setText(QString::number(m_bar->value()));
            m_store(m_bar->value());
        },
        m_edit);
}

void TBarEdit::editFinished()
{
    const int stored = m_stored();
    // The texts are compared, not the numbers, so "007" with 7 stored is rewritten as "7".
    if (m_edit->text() != QString::number(stored))
        SetValue(stored);
}

// ---- TPidEdits ------------------------------------------------------------------------------------

TPidEdits::TPidEdits(std::array<QLineEdit *, 4> edits, std::array<QLabel *, 4> labels, std::array<int, 4> defaults,
                     std::array<int, 4> maximums, std::function<void(int, int)> store, std::function<int(int)> stored,
                     QObject *parent)
    : QObject(parent), m_edits(edits), m_labels(labels), m_defaults(defaults), m_maximums(maximums),
      m_store(std::move(store)), m_stored(std::move(stored))
{
    for (int i = 0; i < 4; ++i) {
        QLineEdit *edit = m_edits[std::size_t(i)];
        edit->setMaxLength(4);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f]*")), edit));
        // Set before the connects, so the defaults are shown but not stored here. The text is
        // hexadecimal without a prefix: 32 shows as "20".
        edit->setText(QString::number(m_defaults[std::size_t(i)], 16));
        // `i` is captured by value, so each connection keeps the index of its own edit.
        connect(edit, &QLineEdit::textChanged, this, [this, i] { changed(i); });
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { finished(i); });
    }
}

void TPidEdits::Show(int index, int value)
{
    // changed() runs for the new text as it does for typed text, so the range and duplicate rules
    // apply to `value` too.
    SetTextAndRun(m_edits[std::size_t(index)], QString::number(value, 16).toUpper(), [this, index] { changed(index); });
}

void TPidEdits::ShowDefaults()
{
    for (int i = 0; i < 4; ++i) {
        SetTextAndRun(m_edits[std::size_t(i)], QString::number(m_defaults[std::size_t(i)], 16),
                      [this, i] { changed(i); });
        m_store(i, m_defaults[std::size_t(i)]); // also where the duplicate check kept a field
    }
}

void TPidEdits::changed(int index)
{
    GuardConversion(
        [this, index] {
            const auto at = std::size_t(index);
            QLabel *label = m_labels[at];
            const QString text = m_edits[at]->text();
            if (text.isEmpty()) {
                // The edit itself stays empty for the moment, so the operator can type a new
                // number; finished() fills it in if none follows.
                m_store(index, m_defaults[at]);
                if (label)
                    label->clear();
            } else {
                // The prefix makes the text read as hexadecimal: "1FF" gives 511.
                const int value = StrToInt(QStringLiteral("0x") + text);
                const bool valid = value >= kMinimumPid && value <= m_maximums[at];
                if (label && (index != Pmt || valid))
                    label->setText(QString::number(value));
                bool keep = false;
                if (index == Video || index == Audio) {
                    // Remembered before any check, so a value that is out of range or not stored
                    // still counts in the next comparison. If "21" was last typed for video,
                    // typing "21" for audio finds 33 in both and leaves the audio field alone.
                    m_lastTyped[at] = value;
                    keep = value == m_lastTyped[std::size_t(index == Video ? Audio : Video)];
                }
                if (!keep)
                    m_store(index, valid ? value : m_defaults[at]);
            }
            for (int other = 0; other < 4; ++other) {
                QLineEdit *edit = m_edits[std::size_t(other)];
                // Filling another edit runs changed() for it, which stores its default and looks
                // at the remaining edits in turn. With non-zero defaults each nested call finds
                // fewer blank edits, so this comes to an end. The edit being changed is skipped,
                // or it could not be cleared for typing.
                if (other != index && (edit->text().isEmpty() || edit->text() == QLatin1String("0")))
                    edit->setText(QString::number(m_defaults[std::size_t(other)], 16));
            }
        },
        m_edits[std::size_t(index)]);
}

void TPidEdits::finished(int index)
{
    const auto at = std::size_t(index);
    const int stored = m_stored(index);
    const std::optional<int> shown = TryStrToInt(QStringLiteral("0x") + m_edits[at]->text());
    // Numbers are compared here, so "0021" stays as typed while 33 is stored. A text that gives no
    // number differs from any stored value and is replaced.
    if (m_edits[at]->text().isEmpty() || shown != stored)
        Show(index, stored);
}

// ---- Name edits -----------------------------------------------------------------------------------

void BindEncoderNameEdit(QLineEdit *edit, std::function<void(const QByteArray &)> store,
                         std::function<QByteArray()> stored)
{
    // This limit counts characters, while the 20 given to EncodeDeviceText counts bytes, so a text
    // that fits the edit can still be cut when a character takes more than one byte.
    edit->setMaxLength(20);
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, store](const QString &text) {
        const DeviceTextBytes encoded = EncodeDeviceText(text, 20);
        if (!encoded.ok()) {
            ShowMessageBox(edit, encoded.message(), QString(), QMessageBox::Ok, QMessageBox::Information);
            return;
        }
        store(encoded.bytes);
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, stored] {
        const DeviceTextBytes encoded = EncodeDeviceText(edit->text(), 20);
        // A text that cannot be encoded was already reported on the change, so only a cut one is
        // told here.
        if (!encoded.ok() || !encoded.cut)
            return;
        ShowMessageBox(edit, encoded.message(), QString(), QMessageBox::Ok, QMessageBox::Information);
        // Changes the text and so runs the handler above once more, now with the shortened name.
        edit->setText(DecodeDeviceText(stored()));
    });
}

TBarEdit *AddBarEditRow(QFormLayout *form, const QString &caption, const QString &barName, const QString &editName,
                        const TBarEditRules &rules, std::function<void(int)> store, std::function<int()> stored,
                        const QString &unit)
{
    auto *row = new QWidget(form->parentWidget());
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QScrollBar(Qt::Horizontal, row);
    bar->setObjectName(barName);
    auto *edit = new QLineEdit(row);
    edit->setObjectName(editName);
    rowLayout->addWidget(bar, 1);
    rowLayout->addWidget(edit);
    if (!unit.isEmpty())
        rowLayout->addWidget(new QLabel(unit, row));
    form->addRow(caption, row);
    // The TBarEdit is a child of the bar and is destroyed with it, so the caller must not keep the
    // pointer longer than the row.
    return new TBarEdit(bar, edit, rules, std::move(store), std::move(stored));
}

TBarEdit *AddPictureByteRow(QFormLayout *form, const QString &caption, const QString &barName,
                            const QString &editName, std::uint8_t &byte, bool hue, const QString &badSignMessage)
{
    // The callbacks below hold a reference to `byte`, so the block it lies in must stay at its
    // address for as long as the row is used.
    TBarEditRules rules;
    // The default rules run from 0 to 255, so the cast to a byte loses nothing.
    if (!hue)
        return AddBarEditRow(
            form, caption, barName, editName, rules, [&byte](int value) { byte = std::uint8_t(value); },
            [&byte] { return int(byte); });
    rules.minimum = kHueByteMinimum;
    rules.maximum = kHueByteMaximum;
    rules.signedText = true;
    rules.badSignMessage = badSignMessage;
    // EncodeHueByte and DecodeHueByte stand at the two ends, so the bar and the edit work with
    // signed numbers while the byte keeps its own form.
    return AddBarEditRow(
        form, caption, barName, editName, rules, [&byte](int value) { byte = EncodeHueByte(value); },
        [&byte] { return DecodeHueByte(byte); });
}

TPidEdits *AddPidEditRows(QFormLayout *form, const std::array<QString, 4> &editNames,
                          const std::array<QString, 4> &labelNames, std::array<int, 4> defaults,
                          std::array<int, 4> maximums, std::function<void(int index, int value)> store,
                          std::function<int(int index)> stored, QObject *owner)
{
    // The order must match TPidEdits::Index, because the position is also the index given to
    // `store` and `stored`.
    static const std::array<const char *, 4> kCaptions{"PMT PID:0x", "Video PID:0x", "Audio PID:0x", "PCR PID:0x"};
    std::array<QLineEdit *, 4> edits{};
    std::array<QLabel *, 4> labels{};
    for (std::size_t i = 0; i < 4; ++i) {
        auto *row = new QWidget(form->parentWidget());
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        edits[i] = new QLineEdit(row);
        edits[i]->setObjectName(editNames[i]);
        labels[i] = new QLabel(row);
        labels[i]->setObjectName(labelNames[i]);
        rowLayout->addWidget(edits[i]);
        rowLayout->addWidget(labels[i]);
        form->addRow(QLatin1String(kCaptions[i]), row);
    }
    // The object belongs to `owner`, not to the row widgets, and keeps plain pointers to the edits
    // and labels, so it must not be used after they are gone.
    return new TPidEdits(edits, labels, defaults, maximums, std::move(store), std::move(stored), owner);
}

} // namespace orvik::pages
