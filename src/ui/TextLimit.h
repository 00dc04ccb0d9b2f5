#pragma once

class QLineEdit;

namespace ui {

// Lets no more than `maxChars` characters be typed or pasted into `edit`. Unlike a maximum length,
// it leaves a longer text that the program put there whole (a stored setting is never cut
// unseen): such a text can be shortened, and the dialog's check on OK tells that it is too long.
void LimitText(QLineEdit* edit, int maxChars);

} // namespace ui
