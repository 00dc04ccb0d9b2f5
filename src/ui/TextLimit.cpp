#include "TextLimit.h"

#include <QLineEdit>
#include <QValidator>

namespace ui {
namespace {

class TextLimitValidator : public QValidator
{
public:
    TextLimitValidator(QLineEdit* edit, int maxChars)
        : QValidator(edit), m_maxChars(maxChars), m_lastLength(edit->text().size())
    {
        // The field has changed its text by the time it asks: the length before the change is kept
        // from the last text it showed.
        connect(edit, &QLineEdit::textChanged, this,
                [this](const QString& text) { m_lastLength = text.size(); });
    }

    void SetLimit(int maxChars) { m_maxChars = maxChars; }

    State validate(QString& input, int&) const override
    {
        // A change is refused only when it would make the text longer than the limit allows.
        return input.size() <= m_maxChars || input.size() <= m_lastLength ? Acceptable : Invalid;
    }

private:
    int m_maxChars;
    qsizetype m_lastLength;
};

} // namespace

void LimitText(QLineEdit* edit, int maxChars)
{
    // Each opening of a dialog sets its limits again.
    for (QValidator* validator : edit->findChildren<QValidator*>(Qt::FindDirectChildrenOnly)) {
        if (auto* limit = dynamic_cast<TextLimitValidator*>(validator)) {
            limit->SetLimit(maxChars);
            return;
        }
    }
    edit->setValidator(new TextLimitValidator(edit, maxChars));
}

} // namespace ui
