#pragma once

#include <QColor>
#include <QFont>
#include <QLabel>

#include <functional>
#include <optional>

// A static text that stands for a link: drawn underlined in blue on white, it tells its dialog of
// a press of the mouse button and beeps when the button is released. Tab reaches it and the space
// key activates it, so that the keyboard can do what a click does; screen readers see a link.
class CStaticLink : public QLabel
{
    Q_OBJECT

public:
    explicit CStaticLink(const QString& text, QWidget* parent = nullptr);
    ~CStaticLink() override;

    // Tells the dialog, as a click on the link does.
    void Activate();

    QColor m_color{0, 0, 255};
    // An underlined copy of the control's font, made when the link is first painted.
    std::optional<QFont> m_font;
    // The system's default beep; tests replace it to hear it.
    std::function<void()> m_beep;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int TextFlags() const;
    // The rectangle that the text's lines take in the control.
    QRect TextRect() const;
    // Where the focus rectangle goes: around the text alone for left-aligned text, else the control.
    QRect FocusRect() const;
};
