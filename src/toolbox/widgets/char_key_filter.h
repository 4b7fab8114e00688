#pragma once

#include <QtCore/QChar>
#include <QtCore/QObject>

class QLineEdit;

namespace orvik {

// The key filters of the entry fields, each a set of characters that may be typed. The plain
// filters also let copy (Ctrl+C) and paste (Ctrl+V) through; the strict ones drop them, so nothing
// can be pasted into such an edit. Backspace always passes; keys that type no character (arrows,
// Delete) are left alone.
enum class KeyFilterKind {
    Decimal,       // 0-9
    DecimalStrict,
    Address,       // 0-9 and "."
    AddressStrict,
    Hex,           // 0-9, A-F, a-f
    HexStrict,
};

// The characters of copy and paste as the filters see them.
inline constexpr char16_t kKeyCopy = 3;
inline constexpr char16_t kKeyPaste = 22;
inline constexpr char16_t kKeyBackspace = 8;

// Whether the typed character (or kKeyCopy / kKeyPaste / kKeyBackspace) passes the filter.
bool KeyFilterPasses(KeyFilterKind kind, QChar key);

// Installs the filter on the edit (it lives as long as the edit); a second call replaces the first.
void BindKeyFilter(QLineEdit *edit, KeyFilterKind kind);

} // namespace orvik
