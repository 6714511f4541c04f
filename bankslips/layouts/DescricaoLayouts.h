#pragma once
#include <string_view>

namespace bankslips {

// The text of boletos.tsv, compiled into the library so that no file has to travel with it.
std::string_view DescricaoLayouts();

}  // namespace bankslips
