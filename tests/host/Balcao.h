#pragma once
// What the tests of two clerks at two workstations share: a command typed at a host's terminal and
// the screen it must come back to, and a statement run on the database by another host.
#include <gtest/gtest.h>

#include <string>

#include "HostRun.h"
#include "Terminal.h"

namespace hosttest {

inline void digita(Terminal& t, const std::string& linha, const std::string& volta) {
    t.type(linha);
    ASSERT_TRUE(t.waitFor(volta)) << linha << "\n" << t.output().substr(t.output().size() > 4000 ? t.output().size() - 4000 : 0);
}

inline std::string consulta(const std::string& db, const std::string& sql) {
    return runHost("--db " + db + " sql \"" + sql + "\"").output;
}

}  // namespace hosttest
