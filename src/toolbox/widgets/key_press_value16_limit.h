#pragma once

#include <QtCore/QChar>
#include <QtCore/QObject>

class QLineEdit;

namespace orvik {

// The key filter of hexadecimal edits: one shared object for the whole console, installed on each
// hexadecimal edit with Bind. A typed letter a to z becomes upper case; digits 0 to 9, letters A
// to F and backspace pass; any other typed character is dropped. Keys that type no character
// (arrows, Delete, shortcuts such as Ctrl+C) are left alone.
class TKeyPress_Value16_Limit : public QObject
{
    Q_OBJECT

public:
    static TKeyPress_Value16_Limit &instance();

    // The filter on one typed character: the character to insert, or QChar() (0) to drop it.
    static QChar EditKeyPress(QChar key);

    void Bind(QLineEdit *edit);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TKeyPress_Value16_Limit() = default;
};

} // namespace orvik
