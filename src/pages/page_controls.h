#pragma once

#include "toolbox/tables/text_value.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QWidget;

// Controls shared by the device pages of the main window. Each control writes its field the moment
// it changes, also when the page sets it while showing a block, so the block always holds what the
// page shows and accepts.

namespace orvik::pages {

// Sets the edit's text; when the text is already there, runs `handler` as a change would have.
void SetTextAndRun(QLineEdit *edit, const QString &text, const std::function<void()> &handler);

// Paints an edit enabled (window colour) or disabled (light 3D colour).
void SetEditEnabled(QLineEdit *edit, bool enabled);

// A set of radio buttons in a titled box, one per table row, each storing its row's value when it
// becomes checked.
class TChoiceRadios : public QObject {
    Q_OBJECT

public:
    // names: the buttons' object names in table order; box: the group's object name (may be null).
    TChoiceRadios(QWidget *parent, const QString &title, const char *box, TextValueTable rows,
                  const std::vector<const char *> &names, std::function<void(int value)> store);

    QGroupBox *Box() const { return m_box; }
    QRadioButton *Button(int value) const; // the button of the value, or none
    // Checks the button of the value (its store runs when it was not checked, unless `quiet`).
    // When no button has the value: no button is checked, no store runs (the field keeps the value
    // read, and goes back as read) and a line in the box tells the value; false.
    bool Select(std::int64_t value, bool quiet = false);
    void SetEnabled(int value, bool enabled);
    // The checked button's value, or none.
    std::optional<int> Value() const;

private:
    QGroupBox *m_box;
    QButtonGroup *m_group; // the buttons' ids are their rows' values
    TextValueTable m_rows;
    std::vector<QRadioButton *> m_buttons;
};

// What an edit paired with a scroll bar does with its text.
struct TBarEditRules {
    int minimum = 0;
    int maximum = 255;
    int emptyValue = 0;                 // an empty text sets the bar here and shows it
    std::optional<int> floor;           // a number below it stores floorValue, bar and text left alone
    int floorValue = 0;
    bool signedText = false;            // hue: digits and one leading '-'
    QString badSignMessage;             // hue: a text with more than one '-' or ending in '-'
};

// A scroll bar and its value edit. The bar's change writes its position into the edit and the
// field; the edit's change moves the bar (limited to its range) and the field takes the bar's
// position. When the edit loses focus it shows the stored value.
class TBarEdit : public QObject {
    Q_OBJECT

public:
    TBarEdit(QScrollBar *bar, QLineEdit *edit, const TBarEditRules &rules, std::function<void(int)> store,
             std::function<int()> stored);

    QScrollBar *Bar() const { return m_bar; }
    QLineEdit *Edit() const { return m_edit; }
    // Moves the bar to the value (limited to its range), shows it and stores the bar's position.
    void SetValue(int value);
    void SetEnabled(bool enabled);

private:
    void barChanged(int value);
    void editChanged();
    void editFinished();

    QScrollBar *m_bar;
    QLineEdit *m_edit;
    TBarEditRules m_rules;
    std::function<void(int)> m_store;
    std::function<int()> m_stored;
};

// The four PID edits of one program (PMT, video, audio, PCR), typed in hexadecimal. A value out of
// range, or an empty edit, stores the edit's default; a video or audio PID equal to the last one
// typed into the other of the two leaves its field as it was; after each change the other edits
// that are empty or "0" get their default back. Labels show the decimal value (the PMT's only when
// it is valid). When an edit loses focus it shows the stored value.
class TPidEdits : public QObject {
    Q_OBJECT

public:
    enum Index { Pmt = 0, Video = 1, Audio = 2, Pcr = 3 };

    TPidEdits(std::array<QLineEdit *, 4> edits, std::array<QLabel *, 4> labels, std::array<int, 4> defaults,
              std::array<int, 4> maximums, std::function<void(int index, int value)> store,
              std::function<int(int index)> stored, QObject *parent);

    QLineEdit *Edit(int index) const { return m_edits[std::size_t(index)]; }
    // Shows a PID as the page does after a read: hexadecimal text, upper case, no leading zeros.
    void Show(int index, int value);
    // The default texts ("20", "21" ...) into the four edits.
    void ShowDefaults();

    static constexpr int kMinimumPid = 32;

private:
    void changed(int index);
    void finished(int index);

    std::array<QLineEdit *, 4> m_edits;
    std::array<QLabel *, 4> m_labels;
    std::array<int, 4> m_defaults;
    std::array<int, 4> m_maximums;
    std::array<int, 4> m_lastTyped{};
    std::function<void(int, int)> m_store;
    std::function<int(int)> m_stored;
};

// A name edit of an encoder block: device text of at most 20 bytes. An empty text stores length 0;
// a longer text stores its first whole characters, and leaving the edit says so and shows what was
// stored; a character the device's code page lacks is refused with a message and stores nothing.
// `stored` gives the field's characters back.
void BindEncoderNameEdit(QLineEdit *edit, std::function<void(const QByteArray &bytes)> store,
                         std::function<QByteArray()> stored);

// A bar with its edit (and the unit after it, when given) as one row of the form under the caption.
TBarEdit *AddBarEditRow(QFormLayout *form, const QString &caption, const QString &barName, const QString &editName,
                        const TBarEditRules &rules, std::function<void(int)> store, std::function<int()> stored,
                        const QString &unit = {});

// A picture byte of an encoder block as a bar row: brightness, contrast or saturation 0..255, or
// the hue in sign and magnitude (-127..127) with its message for a misplaced sign.
TBarEdit *AddPictureByteRow(QFormLayout *form, const QString &caption, const QString &barName,
                            const QString &editName, std::uint8_t &byte, bool hue, const QString &badSignMessage);

// The four PID rows of a program (PMT, video, audio, PCR: an edit and the label of its decimal value).
TPidEdits *AddPidEditRows(QFormLayout *form, const std::array<QString, 4> &editNames,
                          const std::array<QString, 4> &labelNames, std::array<int, 4> defaults,
                          std::array<int, 4> maximums, std::function<void(int index, int value)> store,
                          std::function<int(int index)> stored, QObject *owner);

} // namespace orvik::pages
