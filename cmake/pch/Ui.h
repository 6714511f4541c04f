// The data layer with the form, control and grid headers, for the libraries built on platform/ui
// (zv_use_library_pch).
#pragma once

#include "cmake/pch/Data.h"

#include "platform/ui/Actions.h"
#include "platform/ui/DBControls.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/StdControls.h"
