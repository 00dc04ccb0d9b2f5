#pragma once

#include <QAccessibleWidget>

class QComboBox;

namespace ui {

// What a screen reader sees of a pick list: its label as its name and the entry it shows as its
// value, so that it hears "Send position every, 10 s" and not the value twice. Qt's own interface
// gives the value as the name on Linux, where a pick list with an entry chosen loses its label.
// The children are the opened list and, for an editable pick list, its line edit.
class PickListAccessible : public QAccessibleWidget
{
public:
    explicit PickListAccessible(QComboBox* combo);

    QString text(QAccessible::Text kind) const override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Press and show-menu open the list, or close it when it is open.
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

    // Makes Qt use this interface for every pick list created from now on.
    static void Install();

private:
    QComboBox* Combo() const;
};

} // namespace ui
