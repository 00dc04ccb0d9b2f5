#include "CStaticLink.h"

#include "ui/TextAccessible.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

CStaticLink::CStaticLink(const QString& text, QWidget* parent)
    : QLabel(parent), m_beep([] { QApplication::beep(); })
{
    // A screen reader sees a link: its role, its text, and the press that activates it.
    ui::InstallAccessible<ui::PressableAccessible<CStaticLink, &CStaticLink::text, QAccessible::Link>,
                          CStaticLink>();
    setTextFormat(Qt::PlainText);
    setText(text);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

CStaticLink::~CStaticLink() = default;

void CStaticLink::Activate()
{
    emit clicked();
}

int CStaticLink::TextFlags() const
{
    return static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
}

QRect CStaticLink::TextRect() const
{
    return QFontMetrics(m_font.value_or(font())).boundingRect(rect(), TextFlags(), text()) & rect();
}

QRect CStaticLink::FocusRect() const
{
    if (!(alignment() & Qt::AlignLeft)) {
        return rect();
    }
    // A pixel of room on each side, so that the rectangle does not touch the text.
    return TextRect().adjusted(-1, -1, 1, 1) & rect();
}

void CStaticLink::paintEvent(QPaintEvent*)
{
    if (!m_font) {
        QFont underlined = font();
        underlined.setUnderline(true);
        m_font = underlined;
    }
    QPainter painter(this);
    // White behind the text alone: the rest of the control, which the template makes wider than
    // its text, shows the dialog behind it.
    painter.fillRect(TextRect(), Qt::white);
    painter.setFont(*m_font);
    painter.setPen(m_color);
    painter.drawText(rect(), TextFlags(), text());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = FocusRect();
        option.backgroundColor = Qt::white;
        // The link is reached by the keyboard alone, so its focus is always worth showing.
        option.state |= QStyle::State_KeyboardFocusChange;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void CStaticLink::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        Activate();
    }
    event->accept();
}

void CStaticLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_beep();
    }
    event->accept();
}

void CStaticLink::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) {
        QLabel::keyPressEvent(event);
        return;
    }
    // A held key repeats the beep but opens the link once.
    if (!event->isAutoRepeat()) {
        Activate();
    }
    m_beep();
    event->accept();
}
