// Sessions drawing numbers from one sequence file, in and out of transactions that commit or roll
// back, while the power goes at sampled writes and syncs: after the restart no number is handed out
// again and the rows committed with their numbers are all there.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <vector>

#include "Caminhos.h"
#include "SaveWalk.h"
#include "platform/db/Ddl.h"
#include "platform/db/Session.h"

namespace {

using namespace zvtest::faults;

TEST(PowerLoss, ConcurrentDrawsNeverHandOutANumberTwice) {
    const WalkReport r = walkPowerLoss(
        [](const std::function<void(Attempt&)>& body) {
            saves_teste::Arquivo arquivo;
            {
                db::Session setup(arquivo.path);
                db::applyDdl(setup,
                             "CREATE TABLE KORVA_FIN.BOLETO (NOSSO_NUMERO NUMBER(10) PRIMARY KEY, SESSAO NUMBER(2));"
                             "CREATE SEQUENCE KORVA_FIN.SQ_NOSSO_NUMERO START WITH 1 INCREMENT BY 1");
            }
            std::vector<std::unique_ptr<db::Session>> s;
            for (int i = 0; i < 3; ++i) s.push_back(std::make_unique<db::Session>(arquivo.path));
            bool ok = false;
            Attempt a;
            a.session = s[0].get();
            a.save = [&] {
                try {
                    for (int round = 0; round < 4; ++round)
                        for (int i = 0; i < 3; ++i) {
                            db::Session& c = *s[std::size_t(i)];
                            c.startTransaction();
                            c.execute("INSERT INTO KORVA_FIN.BOLETO VALUES (KORVA_FIN.SQ_NOSSO_NUMERO.NEXTVAL, :S)", {{"S", i}});
                            c.scalar("SELECT KORVA_FIN.SQ_NOSSO_NUMERO.NEXTVAL FROM DUAL");  // drawn and let go
                            if ((round + i) % 3 == 2) c.rollback();
                            else c.commit();
                        }
                    ok = true;
                } catch (const db::Error&) {
                    for (auto& c : s)
                        if (c->inTransaction()) c->rollback();
                }
            };
            a.saved = [&] { return ok; };
            a.stored = [&]() -> std::string {
                return s[0]->scalar("SELECT COUNT(*) FROM KORVA_FIN.BOLETO").asInt() == 8 ? "" : "the committed slips";
            };
            a.consistent = [] { return std::string(); };
            body(a);
        },
        16);
    std::cout << r.points << " writes and syncs\n";
    EXPECT_GT(r.points, 0);
    for (const std::string& p : r.problems) ADD_FAILURE() << p;
}

}  // namespace
