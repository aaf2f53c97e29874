#include "settings/form3.h"

namespace karamerio {

Form3::Form3(QWidget* form1) : QDialog(form1) {}

} // namespace karamerio
