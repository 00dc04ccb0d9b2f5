#pragma once

#include <QHash>
#include <QString>

#include <span>

class QDialog;
class QWidget;

namespace ui {

// The ids of every template's OK and Cancel buttons.
enum StandardControl : int
{
    IDOK = 1,
    IDCANCEL = 2,
};

enum class ControlKind
{
    PushButton,
    DefaultPushButton, // pressed by Enter anywhere in the dialog
    AutoRadioButton,   // the radio buttons of a dialog form one group
    Icon,              // the program's icon
    Link,              // a CStaticLink: underlined, and reports a click; below the other texts
    LeftText,          // static text, left-aligned, wrapped at word boundaries
    StatusLine,        // one line of status text, left-aligned, with a sunken edge: a ui::StatusLine
    HealthLine,        // the run's health, a line that opens its details: a ui::HealthLineView
    RightText,         // static text, right-aligned
    DropDownCombo,     // editable drop-down pick list; its height includes the opened list
    ProgressBar,
    Edit,                  // one-line edit field, scrolling sideways
    PasswordEdit,          // the same, showing its text masked
    ReadOnlyMultiLineEdit, // lines of plain text to read and select, with a scroll bar
    GroupBox,              // a frame with a title, drawn behind the controls that lie in it
};

// One control of a dialog template; positions and sizes are in dialog units.
struct ControlSpec
{
    int id; // -1 for controls that nothing refers to
    ControlKind kind;
    const char* text;
    int x;
    int y;
    int width;
    int height;
};

struct DialogSpec
{
    const char* caption;
    int width;
    int height;
};

// Creates the controls of a template on `dialog` in template order, which is also the tab order,
// and fixes the dialog's size. Each control with an id gets it as its object name, so that the
// owner and the tests find it. Returns the controls by id.
QHash<int, QWidget*> BuildDialog(QDialog* dialog, const DialogSpec& spec,
                                 std::span<const ControlSpec> controls);

// The object name that BuildDialog gives to control `id`.
QString ControlName(int id);

// A field and the text of the label that names it.
struct FieldLabel
{
    const char* label;
    int field;
};

// Makes each label the buddy of its field and gives the field the label's text as its accessible
// name, so that a screen reader reads them together.
void LabelFields(QDialog* dialog, const QHash<int, QWidget*>& controls, std::span<const FieldLabel> labels);

} // namespace ui
