// What nearly every test source parses before its first test: GoogleTest, the standard library and
// the platform's database, data set, form and XML headers, with the database stand-in. With
// ZV_TEST_PCH on it is precompiled once and put ahead of every test source (zv_use_test_pch in
// cmake/Zarvento.cmake), so each source loads it instead of parsing all of it again. Each source
// still includes what it uses: the build without it (the default) must compile.
//
// Only headers that read no macro a test sets before its includes belong here (cpp-httplib's
// CPPHTTPLIB_OPENSSL_SUPPORT and qpdf's POINTERHOLDER_TRANSITION are such macros, so neither library
// is here), and none that is generated during the build.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

#include "cmake/tree_paths.h"
#include "database/TestDatabase.h"
#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/db/Session.h"
#include "platform/ui/Actions.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ExtControls.h"
#include "platform/ui/Form.h"
#include "platform/ui/Menus.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScriptedAgent.h"
#include "platform/ui/StdControls.h"
#include "platform/xml/Document.h"
#include "shell/forms/C_Global_Form.h"
