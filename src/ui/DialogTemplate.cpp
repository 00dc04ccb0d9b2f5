#include "DialogTemplate.h"

#include "ui/CStaticLink.h"
#include "ui/DialogUnits.h"
#include "ui/HealthLineView.h"
#include "ui/PickListAccessible.h"
#include "ui/ProgramIcon.h"
#include "ui/StatusLine.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace ui {
namespace {

QWidget* MakeControl(const ControlSpec& spec, QDialog* dialog, const DialogUnits& units)
{
    const QString text = QString::fromUtf8(spec.text ? spec.text : "");
    switch (spec.kind) {
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(text, dialog);
        button->setAutoDefault(false);
        button->setDefault(spec.kind == ControlKind::DefaultPushButton);
        return button;
    }
    case ControlKind::AutoRadioButton:
        return new QRadioButton(text, dialog);
    case ControlKind::ReadOnlyMultiLineEdit: {
        auto* edit = new QPlainTextEdit(text, dialog);
        edit->setReadOnly(true);
        edit->setTabChangesFocus(true);
        edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
        return edit;
    }
    case ControlKind::GroupBox: {
        auto* box = new QGroupBox(text, dialog);
        box->setFocusPolicy(Qt::NoFocus);
        return box;
    }
    case ControlKind::Icon: {
        auto* icon = new QLabel(dialog);
        const int side = std::min(units.X(spec.width), units.Y(spec.height));
        icon->setPixmap(ProgramIcon().pixmap(side, side));
        icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return icon;
    }
    case ControlKind::Link:
        return new CStaticLink(text, dialog);
    case ControlKind::StatusLine: {
        auto* line = new StatusLine(dialog);
        line->SetStatus(text);
        return line;
    }
    case ControlKind::HealthLine:
        return new HealthLineView(dialog);
    case ControlKind::LeftText:
    case ControlKind::RightText: {
        auto* label = new QLabel(dialog);
        // What these lines show comes from outside too (a caster's reply on the status line):
        // never read it as markup, which could load files or take minutes to lay out.
        label->setTextFormat(Qt::PlainText);
        label->setText(text);
        label->setAlignment((spec.kind == ControlKind::RightText ? Qt::AlignRight : Qt::AlignLeft) |
                            Qt::AlignTop);
        label->setWordWrap(spec.kind == ControlKind::LeftText);
        return label;
    }
    case ControlKind::DropDownCombo: {
        PickListAccessible::Install();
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
    case ControlKind::Edit:
    case ControlKind::PasswordEdit: {
        auto* edit = new QLineEdit(text, dialog);
        if (spec.kind == ControlKind::PasswordEdit) {
            edit->setEchoMode(QLineEdit::Password);
        }
        return edit;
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
    dialog->setFont(DialogFont());
    const DialogUnits units(dialog->font());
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
        if (control.kind == ControlKind::GroupBox) {
            // It follows the controls it surrounds in the template; below them, it takes none of
            // their clicks.
            widget->lower();
        }
        if (control.kind == ControlKind::Link) {
            // A template may put a link's top into the line above it: lying below the texts, the
            // link's white box hides none of their descenders.
            widget->lower();
        }
        if (control.id >= 0) {
            widget->setObjectName(ControlName(control.id));
            byId.insert(control.id, widget);
        }
    }
    return byId;
}

void LabelFields(QDialog* dialog, const QHash<int, QWidget*>& controls, std::span<const FieldLabel> labels)
{
    const QList<QLabel*> texts = dialog->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    for (const FieldLabel& label : labels) {
        QWidget* field = controls.value(label.field);
        const QString name = QString::fromUtf8(label.label);
        field->setAccessibleName(name);
        for (QLabel* text : texts) {
            if (text->text() == name) {
                text->setBuddy(field);
            }
        }
    }
}

} // namespace ui
