/*
 * Moves values between a dialog's variables and its controls, in the one direction chosen when the
 * exchange is made. On the way out a call fills its control; on the way back a text or number is
 * checked first and stored only if it passes. The first failure sets m_failed, which each later
 * call tests before anything else, so one exchange shows at most one message. Values stored before
 * that failure stay stored.
 */
#include "DataExchange.h"

#include "ui/TextLimit.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <algorithm>
#include <optional>

namespace ui {
namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// A whole number as a field may hold it: blanks, an optional sign, digits, blanks, nothing else.
// A long row of digits saturates, far outside every range that a dialog checks. A negative number
// is a number for an unsigned field too: its range check tells the user what the field takes.
std::optional<qint64> ParseNumber(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    const qsizetype firstDigit = i;
    constexpr qint64 kSaturated = qint64{1} << 40;
    qint64 value = 0;
    while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        // Capping after every digit keeps the product near 10^13 at most, so qint64 cannot
        // overflow however long the input is. The cap, 2^40, lies beyond both int32_t and
        // uint32_t, so the range check turns it down.
        value = std::min(value * 10 + (text[i].unicode() - '0'), kSaturated);
        ++i;
    }
    // An empty field or a lone sign ends here, without a digit.
    if (i == firstDigit) {
        return std::nullopt;
    }
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    // Something other than blanks follows the digits: "12 3" stops at the 3, "1.5" at the point.
    if (i != text.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

} // namespace

QString DataExchange::TooLongMessage(int maxChars)
{
    return QStringLiteral("Please enter no more than %1 characters.").arg(maxChars);
}

QString DataExchange::NotAnIntegerMessage()
{
    return QStringLiteral("Please enter an integer.");
}

QString DataExchange::NotAPositiveIntegerMessage()
{
    return QStringLiteral("Please enter a positive integer.");
}

QString DataExchange::OutOfRangeMessage(qint64 min, qint64 max)
{
    return QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max);
}

void DataExchange::Fail(QWidget* control, const QString& message)
{
    m_failed = true;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Corvane"), message, QMessageBox::Ok, m_dialog);
    box.exec();
    // The focus moves only once the message box has closed. In an edit field the text is also
    // selected, so that typing replaces it.
    control->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        edit->selectAll();
    }
}

void DataExchange::Text(QLineEdit* edit, QString& value, int maxChars)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        edit->setText(value);
        LimitText(edit, maxChars);
        return;
    }
    const QString text = edit->text();
    // A text of exactly maxChars passes; a longer one leaves value as it was.
    if (text.size() > maxChars) {
        Fail(edit, TooLongMessage(maxChars));
        return;
    }
    value = text;
}

void DataExchange::ComboText(QComboBox* combo, QString& value, int maxChars)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        combo->setEditText(value);
        LimitText(combo->lineEdit(), maxChars);
        return;
    }
    const QString text = combo->currentText();
    if (text.size() > maxChars) {
        Fail(combo, TooLongMessage(maxChars));
        return;
    }
    value = text;
}

void DataExchange::ListIndex(QComboBox* combo, int& index)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        combo->setCurrentIndex(index);
    } else if (combo->currentIndex() >= 0) {
        index = combo->currentIndex();
    }
}

template <class Value>
void DataExchange::Number(QLineEdit* edit, Value& value, Value min, Value max, bool isSigned)
{
    if (m_failed) {
        return;
    }
    if (!m_save) {
        edit->setText(QString::number(value));
        return;
    }
    const std::optional<qint64> number = ParseNumber(edit->text());
    if (!number) {
        Fail(edit, isSigned ? NotAnIntegerMessage() : NotAPositiveIntegerMessage());
        return;
    }
    // Both sides are compared as qint64, so -1 typed for an unsigned value stays -1 instead of
    // wrapping to 4294967295, and gets the range message. The cast below then loses nothing.
    if (*number < qint64{min} || *number > qint64{max}) {
        Fail(edit, OutOfRangeMessage(min, max));
        return;
    }
    value = static_cast<Value>(*number);
}

void DataExchange::Number(QLineEdit* edit, int32_t& value, int32_t min, int32_t max)
{
    Number<int32_t>(edit, value, min, max, true);
}

void DataExchange::Number(QLineEdit* edit, uint32_t& value, uint32_t min, uint32_t max)
{
    Number<uint32_t>(edit, value, min, max, false);
}

} // namespace ui
