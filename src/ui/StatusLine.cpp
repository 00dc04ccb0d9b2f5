#include "StatusLine.h"

#include "ui/TextAccessible.h"

#include <QEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>

namespace ui {
namespace {

// The text as the line shows it: line breaks become blanks.
QString OneLine(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("[\r\n]+"));
    return QString(text).replace(breaks, QStringLiteral(" "));
}

// A text a little too long for the line is drawn a little narrower rather than cut: down to this
// stretch of the font, in percent; beyond it the line cuts the text.
constexpr int kNarrowestStretch = 84;
constexpr int kStretchStep = 4;

} // namespace

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    InstallAccessible<TextAccessible<StatusLine, &StatusLine::text, QAccessible::StatusBar>, StatusLine>();
    // What the line shows comes from outside too (a caster's reply): never read it as markup,
    // which could load files or take minutes to lay out.
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

StatusLine::~StatusLine() = default;

void StatusLine::SetStatus(const QString& status, const QString& detail)
{
    if (status == text() && detail == m_detail) {
        return;
    }
    m_detail = detail;
    setText(status);
    Explain();
}

bool StatusLine::Fits(const QString& text) const
{
    return QFontMetrics(FontFor(text)).horizontalAdvance(OneLine(text)) <= TextRect().width();
}

QFont StatusLine::FontFor(const QString& text) const
{
    const QString line = OneLine(text);
    const int room = TextRect().width();
    QFont narrower = font();
    for (int stretch = QFont::Unstretched; stretch >= kNarrowestStretch; stretch -= kStretchStep) {
        narrower.setStretch(stretch);
        if (QFontMetrics(narrower).horizontalAdvance(line) <= room) {
            return narrower;
        }
    }
    return narrower;
}

// As QLabel draws a plain text, on one line, narrower where that makes it fit, else with an
// ellipsis where the line cuts it.
void StatusLine::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect rect = TextRect();
    const QFont shownFont = FontFor(text());
    painter.setFont(shownFont);
    const QString shown = QFontMetrics(shownFont).elidedText(OneLine(text()), Qt::ElideRight, rect.width());
    style()->drawItemText(&painter, rect, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

void StatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    Explain();
}

void StatusLine::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Explain();
    }
}

QRect StatusLine::TextRect() const
{
    QRect rect = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    int left = indent();
    if (left < 0 && frameWidth() > 0) {
        left = fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin();
    }
    if (left > 0) {
        rect.setLeft(rect.left() + left);
    }
    return rect;
}

void StatusLine::Explain()
{
    QStringList lines;
    if (!Fits(text())) {
        lines.append(text());
    }
    if (!m_detail.isEmpty()) {
        lines.append(m_detail);
    }
    // A line that shows its text whole needs no tooltip, and a screen reader would read it twice.
    const QString explanation = lines.join(QLatin1Char('\n'));
    setAccessibleDescription(explanation);
    // Escaped, so that a caster's markup shows as it came; as rich text, a long reply wraps.
    setToolTip(explanation.isEmpty() ? QString()
                                     : Qt::convertFromPlainText(explanation, Qt::WhiteSpaceNormal));
}

} // namespace ui
