#include "HealthLineView.h"

#include "health/HealthLine.h"
#include "ui/TextAccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>

namespace ui {
HealthLineView::HealthLineView(QWidget* parent) : QFrame(parent)
{
    InstallAccessible<PressableAccessible<HealthLineView, &HealthLineView::SpokenText, QAccessible::Button>,
                      HealthLineView>();
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Opens the Stream dialog"));
}

HealthLineView::~HealthLineView() = default;

QString HealthLineView::SpokenText() const
{
    // The line is empty exactly while no stream runs: a running stream shows at least its rate.
    return m_wholeText.isEmpty() ? QString::fromUtf8(kIdleName) : m_wholeText;
}

void HealthLineView::Show(const health::HealthSnapshot& snapshot)
{
    m_snapshot = snapshot;
    Refit();
}

void HealthLineView::Clear()
{
    m_snapshot.reset();
    SetText(QString(), QString(), QString());
}

void HealthLineView::Refit()
{
    if (!m_snapshot) {
        return;
    }
    SetText(health::HealthLineText(*m_snapshot, [this](const QString& text) { return Fits(text); }),
            health::HealthLineText(*m_snapshot), health::ReceiverText(*m_snapshot));
}

// As paintEvent draws it: wrapped, within the contents.
bool HealthLineView::Fits(const QString& text) const
{
    const QRect rect = contentsRect();
    const QRect needed =
        fontMetrics().boundingRect(rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    return needed.width() <= rect.width() && needed.height() <= rect.height();
}

void HealthLineView::SetText(const QString& text, const QString& wholeText, const QString& receiver)
{
    if (text != m_text) {
        m_text = text;
        update();
    }
    if (wholeText != m_wholeText) {
        m_wholeText = wholeText;
        setToolTip(m_wholeText);
    }
    // An emptied line is no news: the status line says why the stream ended.
    if (receiver != m_receiver) {
        m_receiver = receiver;
        if (!receiver.isEmpty()) {
            QAccessibleEvent event(this, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&event);
        }
    }
}

void HealthLineView::Activate()
{
    emit activated();
}

void HealthLineView::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect rect = contentsRect();
    // The line wraps where the window is too narrow for it; its tooltip holds it whole.
    style()->drawItemText(&painter, rect, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, palette(),
                          isEnabled(), m_text, foregroundRole());
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void HealthLineView::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    Refit();
}

void HealthLineView::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        Refit();
    }
}

void HealthLineView::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held clears the flag, and the click is
    // dropped.
    m_pressed = event->button() == Qt::LeftButton;
    QFrame::mousePressEvent(event);
}

// A click is a press and a release on the line, as with a button.
void HealthLineView::mouseReleaseEvent(QMouseEvent* event)
{
    // Letting go outside the line cancels the click. The result is worked out before the flag is
    // reset.
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    if (click) {
        Activate();
    }
}

void HealthLineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Enter on the number pad arrives with KeypadModifier. Combinations with Ctrl, Alt or
        // Shift go on to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            Activate();
            return;
        }
        break;
    default:
        break;
    }
    QFrame::keyPressEvent(event);
}

} // namespace ui
