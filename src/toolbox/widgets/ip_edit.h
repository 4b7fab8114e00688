#pragma once

#include <QtCore/QList>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

namespace orvik {

// A field range: minimum in the low byte, maximum in the high byte.
using TFieldRange = std::uint16_t;

// FieldRange(224, 239) is the range of the first field of a multicast address.
constexpr TFieldRange FieldRange(std::uint8_t minimum, std::uint8_t maximum)
{
    return static_cast<TFieldRange>(maximum << 8 | minimum);
}

// The IPv4 address entry of the panels: four numeric fields separated by dots, each kept within its
// own range. Its value is a host-order 32-bit number with field 0 (the first octet) in bits 31-24
// and field 3 in bits 7-0: 224.0.0.1 is 0xE0000001. It is not in network byte order; requests and
// socket addresses convert it (qToBigEndian).
//
// Typing: digits only; a field takes three digits and then moves on, '.' or a blank moves to the
// next field, backspace at the start of a field goes back to the previous one. A field's value is
// brought into its range when the field is left.
class TIPEdit : public QWidget
{
    Q_OBJECT

public:
    explicit TIPEdit(QWidget *parent = nullptr);
    ~TIPEdit() override;

    quint32 GetIP() const;
    // Writes the four fields of the value when it differs from GetIP(); nothing happens otherwise.
    void SetIP(quint32 value);

    // The stored byte of a field 0 to 3; 0 for any other index.
    std::uint8_t GetField(int index) const;
    // Stores and shows a field 0 to 3 when it differs; other indexes are ignored.
    void SetField(int index, std::uint8_t value);

    TFieldRange GetFieldRange(int index) const;
    // A range whose maximum is below its minimum is ignored, and so is an index outside 0 to 3.
    void SetFieldRange(int index, TFieldRange range);

    // True when all four fields are empty.
    bool GetBlank() const;
    // Empties every field.
    void Clear();
    // Moves the caret into a field.
    void SetFieldFocus(int field);

    QLineEdit *fieldEdit(int index) const { return m_edits.at(static_cast<std::size_t>(index)); }

    QSize sizeHint() const override { return {152, 25}; }

signals:
    // The shown address changed (typing or SetIP/SetField/Clear); not while the control is made.
    void changed();
    // The operator changed a field and left it: its index and new value.
    void fieldChanged(int field, std::uint8_t value);
    // The focus came into the control from outside / left the control.
    void entered();
    void exited();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int indexOf(const QObject *field) const;
    bool ownsWidget(const QWidget *widget) const;
    void writeFields();
    void fieldTextEdited(int index);
    void leaveField(int index);
    void focusField(int index, bool atEnd);

    std::array<QLineEdit *, 4> m_edits{};
    std::array<std::uint8_t, 4> m_fields{};
    std::array<TFieldRange, 4> m_ranges{};
    std::array<bool, 4> m_editedSinceEnter{};
    bool m_writing = false;
    bool m_justAdvanced = false;
    // The application's focus watch; cut when the control goes, since its fields still give up the
    // focus while the base destructor deletes them.
    QMetaObject::Connection m_focusWatch;
};

} // namespace orvik
