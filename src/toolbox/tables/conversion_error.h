#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <exception>

namespace orvik {

// The one error that a failed conversion of typed or loaded number text raises. Handlers of user
// actions let it travel up; the application's handler shows its text in a message box and the
// console carries on (see toolbox/widgets/conversion_guard.h).
class ConversionError : public std::exception
{
public:
    explicit ConversionError(QString message);

    // "'12x' is not a valid integer value" for a text that is not an integer.
    static ConversionError notInteger(QStringView text);
    // "'abc' is not a valid floating point value" for a text that is not a number.
    static ConversionError notNumber(QStringView text);

    const QString &message() const noexcept { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

} // namespace orvik
