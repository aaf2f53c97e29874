/*
 * Constructs a dialog whose Qt parent is the widget given.
 */
#include "settings/form2.h"

namespace karamerio {

Form2::Form2(QWidget* form1) : QDialog(form1) {}

} // namespace karamerio
