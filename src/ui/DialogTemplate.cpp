#include "DialogTemplate.h"

#include "platform/DialogUnits.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace ui {
namespace {

QWidget* MakeControl(const ControlSpec& spec, QDialog* dialog, const platform::DialogUnits& units)
{
    const QString text = QString::fromUtf8(spec.text ? spec.text : "");
    switch (spec.kind) {
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, dialog);
        button->setAutoDefault(false);
        return button;
    }
    case ControlKind::LeftText:
    case ControlKind::LeftTextFramed:
    case ControlKind::RightText: {
        auto* label = new QLabel(dialog);
        // What these lines show comes from outside too (a caster's reply on the status line):
        // never read it as markup, which could load files or take minutes to lay out.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAlignment((spec.kind == ControlKind::RightText ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignTop);
        if (spec.kind == ControlKind::LeftTextFramed) {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        }
        return label;
    }
    case ControlKind::DropDownCombo: {
        auto* combo = new QComboBox(dialog);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        // The template fixes the size: measuring every entry on the first show would cost as much
        // as reading a large table.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // The template's height is that of the opened list: about one item per line of the font.
        combo->setMaxVisibleItems(std::max(1, units.Y(spec.height) / std::max(1, units.BaseHeight()) - 1));
        return combo;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(dialog);
        bar->setTextVisible(false);
        return bar;
    }
    }
    return nullptr;
}

} // namespace

QString ControlName(int id)
{
    return QString::number(id);
}

QHash<int, QWidget*> BuildDialog(QDialog* dialog, const DialogSpec& spec,
                                 std::span<const ControlSpec> controls)
{
    dialog->setFont(platform::DialogFont());
    const platform::DialogUnits units(dialog->font());
    dialog->setWindowTitle(QString::fromUtf8(spec.caption));
    dialog->setFixedSize(units.X(spec.width), units.Y(spec.height));

    QHash<int, QWidget*> byId;
    for (const ControlSpec& control : controls) {
        QWidget* widget = MakeControl(control, dialog, units);
        QRect rect = units.Rect(control.x, control.y, control.width, control.height);
        if (control.kind == ControlKind::DropDownCombo) {
            rect.setHeight(widget->sizeHint().height());
        }
        widget->setGeometry(rect);
        if (control.id >= 0) {
            widget->setObjectName(ControlName(control.id));
            byId.insert(control.id, widget);
        }
    }
    return byId;
}

} // namespace ui
