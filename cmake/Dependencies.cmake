# Libraries from Debian's packages (scripts/setup installs them). Each becomes an imported target
# named zv::<name> so that folders link them by one spelling.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

foreach(spec
    "sqlite3:sqlite3" "libxml2:libxml-2.0" "curl:libcurl" "cairo:cairo" "xlsxwriter:xlsxwriter"
    "qpdf:libqpdf" "zlib:zlib" "jpeg:libjpeg" "pcre2:libpcre2-8")
  string(REPLACE ":" ";" parts "${spec}")
  list(GET parts 0 name)
  list(GET parts 1 module)
  pkg_check_modules(ZV_PC_${name} REQUIRED IMPORTED_TARGET GLOBAL ${module})
  add_library(zv::${name} ALIAS PkgConfig::ZV_PC_${name})
endforeach()

# libzip reads and rewrites the word processor's DOCX and ODT packages.
pkg_check_modules(ZV_PC_zip REQUIRED IMPORTED_TARGET GLOBAL libzip)
add_library(zv::zip ALIAS PkgConfig::ZV_PC_zip)

find_library(ZV_ZINT_LIBRARY zint REQUIRED)
add_library(zv_zint INTERFACE)
target_link_libraries(zv_zint INTERFACE ${ZV_ZINT_LIBRARY})
add_library(zv::zint ALIAS zv_zint)

find_package(nlohmann_json 3 REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

# cpp-httplib serves the loopback peers of the tests. Debian builds it as a shared library (its
# header only declares), with OpenSSL support.
find_path(ZV_HTTPLIB_INCLUDE httplib.h REQUIRED)
find_library(ZV_CPP_HTTPLIB_LIBRARY cpp-httplib REQUIRED)
add_library(zv_httplib INTERFACE)
target_include_directories(zv_httplib SYSTEM INTERFACE ${ZV_HTTPLIB_INCLUDE})
target_link_libraries(zv_httplib INTERFACE ${ZV_CPP_HTTPLIB_LIBRARY} Threads::Threads zv::ssl)
find_package(OpenSSL REQUIRED)
add_library(zv_ssl INTERFACE)
target_link_libraries(zv_ssl INTERFACE OpenSSL::SSL OpenSSL::Crypto)
add_library(zv::ssl ALIAS zv_ssl)
add_library(zv::httplib ALIAS zv_httplib)
