#include "PickListAccessible.h"

#include "ui/TextAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

namespace ui {

PickListAccessible::PickListAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

void PickListAccessible::Install()
{
    InstallAccessible<PickListAccessible, QComboBox>();
}

QComboBox* PickListAccessible::Combo() const
{
    return static_cast<QComboBox*>(widget());
}

QString PickListAccessible::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Value) {
        return Combo()->isEditable() ? Combo()->lineEdit()->text() : Combo()->currentText();
    }
    // The name is the accessible name, or else the text of the label whose buddy the list is.
    return QAccessibleWidget::text(kind);
}

int PickListAccessible::childCount() const
{
    return Combo()->isEditable() ? 2 : 1;
}

QAccessibleInterface* PickListAccessible::child(int index) const
{
    if (index == 0) {
        return QAccessible::queryAccessibleInterface(Combo()->view());
    }
    if (index == 1 && Combo()->isEditable()) {
        return QAccessible::queryAccessibleInterface(Combo()->lineEdit());
    }
    return nullptr;
}

int PickListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    if (!child) {
        return -1;
    }
    if (child->object() == Combo()->view()) {
        return 0;
    }
    if (Combo()->isEditable() && child->object() == Combo()->lineEdit()) {
        return 1;
    }
    return -1;
}

QAccessibleInterface* PickListAccessible::childAt(int x, int y) const
{
    if (Combo()->isEditable() && Combo()->lineEdit()->isVisible()) {
        const QLineEdit* edit = Combo()->lineEdit();
        if (QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()).contains(x, y)) {
            return child(1);
        }
    }
    return nullptr;
}

QStringList PickListAccessible::actionNames() const
{
    return {showMenuAction(), pressAction()};
}

void PickListAccessible::doAction(const QString& actionName)
{
    if (actionName != showMenuAction() && actionName != pressAction()) {
        return;
    }
    if (Combo()->view()->isVisible()) {
        Combo()->hidePopup();
    } else {
        Combo()->showPopup();
    }
}

} // namespace ui
