#pragma once

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLatin1StringView>

namespace ui {

// What a screen reader sees of a control that draws its own text: the role `kRole`, and as its
// name the text that `Shown`, a member of Control, gives, unless the control has a name set.
template <class Control, auto Shown, QAccessible::Role kRole> class TextAccessible : public QAccessibleWidget
{
public:
    explicit TextAccessible(Control* control) : QAccessibleWidget(control, kRole) {}

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return (Target()->*Shown)();
        }
        return QAccessibleWidget::text(kind);
    }

protected:
    Control* Target() const { return static_cast<Control*>(widget()); }
};

// The same for a control that a press activates: the press action calls its Activate().
template <class Control, auto Shown, QAccessible::Role kRole>
class PressableAccessible : public TextAccessible<Control, Shown, kRole>
{
public:
    using TextAccessible<Control, Shown, kRole>::TextAccessible;

    QStringList actionNames() const override
    {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::pressAction();
    }

    void doAction(const QString& actionName) override
    {
        if (actionName == QAccessibleActionInterface::pressAction()) {
            this->Target()->Activate();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// Makes Qt use Interface for every object of Control's class from now on; once per class.
template <class Interface, class Control> void InstallAccessible()
{
    static const bool installed =
        (QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
             if (className == QLatin1StringView(Control::staticMetaObject.className()) && object &&
                 object->isWidgetType()) {
                 return new Interface(static_cast<Control*>(object));
             }
             return nullptr;
         }),
         true);
    static_cast<void>(installed);
}

} // namespace ui
