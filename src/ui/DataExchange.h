#pragma once

#include <QString>

#include <cstdint>

class QComboBox;
class QDialog;
class QLineEdit;
class QWidget;

namespace ui {

// One exchange between a dialog's members and its controls, in the order of its calls: towards the
// controls when the dialog opens (which also sets the text limits, so that longer input cannot be
// typed), or back into the members on OK. There the first failing check shows its message, puts
// the focus on its control and ends the exchange: the calls after it change nothing.
class DataExchange
{
public:
    DataExchange(QDialog* dialog, bool saveAndValidate) : m_dialog(dialog), m_save(saveAndValidate) {}

    bool Failed() const { return m_failed; }
    // Whether the values go back into the members (OK), or out to the controls.
    bool SaveAndValidate() const { return m_save; }

    void Text(QLineEdit* edit, QString& value, int maxChars);
    // The text of an editable pick list: its edit field, which shows the selected entry's text.
    void ComboText(QComboBox* combo, QString& value, int maxChars);
    // The entry chosen in a list that takes no typing, by its index.
    void ListIndex(QComboBox* combo, int& index);
    void Number(QLineEdit* edit, int32_t& value, int32_t min, int32_t max);
    void Number(QLineEdit* edit, uint32_t& value, uint32_t min, uint32_t max);

    // The messages of the failing checks.
    static QString TooLongMessage(int maxChars);
    static QString NotAnIntegerMessage();
    static QString NotAPositiveIntegerMessage();
    static QString OutOfRangeMessage(qint64 min, qint64 max);

private:
    void Fail(QWidget* control, const QString& message);
    template <class Value> void Number(QLineEdit* edit, Value& value, Value min, Value max, bool isSigned);

    QDialog* m_dialog;
    bool m_save;
    bool m_failed = false;
};

} // namespace ui
