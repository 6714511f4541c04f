// The form layer with the common routines and the form every screen inherits, for the module areas
// built on shell/forms (zv_use_library_pch).
#pragma once

#include "cmake/pch/Ui.h"

#include "shell/Rotinas.h"
#include "shell/forms/C_Global_Form.h"
