#pragma once

#include "health/HealthSnapshot.h"

#include <QFrame>
#include <QString>

#include <optional>

namespace ui {

// The main window's line of the run's health, wrapped onto a second row where it is long. It reads like a
// static text, but Tab reaches it and a click, Enter or Space activates it. A screen reader sees a button
// named by the line, or, while no stream runs and the line is empty, by what it is for; it is told of a
// new name only when the receiver's state changes (a fix quality, a silent receiver), so that it speaks
// then and not at every second's new figures. Where the line has no room for all of it, the outputs that
// run well are left out of it (see health::HealthLineText); its tooltip and its name hold it whole.
class HealthLineView : public QFrame
{
    Q_OBJECT

public:
    explicit HealthLineView(QWidget* parent = nullptr);
    ~HealthLineView() override;

    // Shows the line of `snapshot`.
    void Show(const health::HealthSnapshot& snapshot);
    // Empties the line, as when no stream runs.
    void Clear();
    // The line as drawn.
    const QString& Text() const { return m_text; }
    // The line with every part, also those that the drawn line has no room for.
    const QString& WholeText() const { return m_wholeText; }
    // What a screen reader hears: the whole line, or what its emptiness means.
    QString SpokenText() const;

    static constexpr const char* kIdleName = "Stream health: no stream running";

    // What a click does.
    void Activate();

signals:
    void activated();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetText(const QString& text, const QString& wholeText, const QString& receiver);
    // Draws the line again for the room that it has now.
    void Refit();
    bool Fits(const QString& text) const;

    std::optional<health::HealthSnapshot> m_snapshot; // shown; none while the line is empty
    QString m_text;
    QString m_wholeText;
    QString m_receiver; // the receiver's state last announced
    bool m_pressed = false;
};

} // namespace ui
