#pragma once
// Files as tests look at them: whole contents, what a folder holds, and SQL run on a file straight
// through SQLite (to make files that are not the module's database).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace testsupport {

inline std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A sample document of tests/fixtures/xml, whole; a missing one is an error naming it.
inline std::string fixtureXml(const std::string& nome) {
    const std::filesystem::path arquivo = std::filesystem::path(ZV_SOURCE_DIR) / "tests/fixtures/xml" / nome;
    if (!std::filesystem::exists(arquivo)) throw std::runtime_error("falta o arquivo " + nome);
    return bytesOf(arquivo);
}

inline std::set<std::string> listing(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

inline void sqliteExec(const std::filesystem::path& file, const char* sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &h), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
}

}  // namespace testsupport
