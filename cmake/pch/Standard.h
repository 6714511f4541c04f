// The standard library headers nearly every library source parses, precompiled once for all of them
// (zv_use_library_pch in cmake/Zarvento.cmake). Each source still includes what it uses: the build
// with -DZV_PCH=OFF must compile. No <iostream> (it gives every unit a static initializer) and
// nothing that reads a macro a source sets before its includes.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>
