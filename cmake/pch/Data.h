// The standard library with the database session and the data sets, for the libraries built on
// platform/data (zv_use_library_pch).
#pragma once

#include "cmake/pch/Standard.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
