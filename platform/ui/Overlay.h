#pragma once
// A control a screen lays over another of the same parent, as a grey word over a field while the field
// is empty ("Código" over the supplier's code): the screen shows and hides it, the page shows its text
// as the field's placeholder in place of a box of its own.
//   ui::layOver(*edtCodTransparente, *edtCodigoFornecedor);
#include "platform/ui/Control.h"

namespace ui {

void layOver(Control& over, Control& under);

// The control `over` lies on, while both are children of one parent; nullptr for any other control.
Control* laidOn(const Control& over);

// The control goes away (Control's destructor): it lies on nothing and nothing lies on it.
void forgetOverlay(const Control* c);

}  // namespace ui
