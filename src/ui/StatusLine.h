#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

namespace ui {

// The main window's status line: one line of plain text with a sunken edge, on which a caster's
// reply of several lines shows as one. A text a little too long for the line is drawn a little
// narrower; one longer still is cut with an ellipsis, and
// the tooltip and the accessible description then hold it whole; a detail, such as the device and
// the reason behind a port that would not open, goes there below it. Screen readers see a status
// bar, whose changes they announce.
class StatusLine : public QLabel
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget* parent = nullptr);
    ~StatusLine() override;

    // Shows `status`, with `detail` for whoever looks further.
    void SetStatus(const QString& status, const QString& detail = QString());
    const QString& Detail() const { return m_detail; }

    // Whether `text` shows whole on the line at its present width and font, narrowed as far as the
    // line narrows a text.
    bool Fits(const QString& text) const;
    // The font that the line draws `text` in: its own, or narrower where that lets the text fit.
    QFont FontFor(const QString& text) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Where QLabel puts a text: inside the frame and margins, indented at the left.
    QRect TextRect() const;
    // The tooltip and the accessible description for the text and detail shown now.
    void Explain();

    QString m_detail;
};

} // namespace ui
