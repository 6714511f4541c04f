// Two users' slip runs at once: each merged batch in its owner's private folder, neither readable by
// the other, nothing in the shared temporary folder itself.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CenarioGeracao.h"
#include "tests/platform/print/PrintTestSupport.h"

using namespace bankslips::screen;
using bankslips::teste::CenarioGeracao;

namespace {

// One user's run of note 500 in the shared temporary folder `comum`: 0 when it merged its slip into
// its own folder and handed that file to the shell.
int RodaComoUsuario(const std::string& comum) {
    int resultado = 1;
    {
        CenarioGeracao g;
        sys::setTempFolder(comum + "/");
        g.EstagiaNota();
        const bool ok = g.c.Tela().GerenciarGeracaoBoleto(TOperacaoBoleto::opVisualizar, false, false);
        const auto& pedidos = sys::shellRecorder().requests();
        if (ok && pedidos.size() == 1 && pedidos[0].file == sys::privateTempFolder() + "Merge.pdf" &&
            std::filesystem::is_regular_file(pedidos[0].file))
            resultado = 0;
        sys::setTempFolder(g.pasta.caminho.string() + "/");
    }
    return resultado;
}

// A child process of that user; its exit status.
int ComoUsuario(uid_t uid, const std::function<int()>& corpo) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int r = 2;
        if (::setgid(uid) == 0 && ::setuid(uid) == 0) {
            try {
                r = corpo();
            } catch (...) {
                r = 3;
            }
        }
        std::_Exit(r);
    }
    return pid;
}

int Espera(pid_t pid) {
    int estado = 0;
    if (::waitpid(pid, &estado, 0) != pid || !WIFEXITED(estado)) return -1;
    return WEXITSTATUS(estado);
}

}  // namespace

// As root (the CI's user) the two runs are two processes of two real users at the same time over one
// shared temporary folder, as /tmp is shared. Without the right to change users, each run stands for
// one user by a temporary folder of its own, and only the folders' modes show the separation.
TEST(GeracaoDoisUsuarios, CadaLoteMescladoFicaNaPastaDoSeuDonoENadaNaPastaComum) {
    shell::teste::PastaTemporaria comum;
    ::chmod(comum.caminho.c_str(), 01777);
    const std::string raiz = comum.caminho.string();
    struct Dono {
        uid_t uid;
        std::string pasta;  // the user's private folder
    };
    std::vector<Dono> donos;
    if (::geteuid() == 0) {
        const uid_t a = 41001, b = 41002;
        const pid_t pa = ComoUsuario(a, [&] { return RodaComoUsuario(raiz); });
        const pid_t pb = ComoUsuario(b, [&] { return RodaComoUsuario(raiz); });
        ASSERT_EQ(Espera(pa), 0);
        ASSERT_EQ(Espera(pb), 0);
        donos = {{a, raiz + "/zarvento-41001/"}, {b, raiz + "/zarvento-41002/"}};
        // Nothing but the two users' folders in the shared folder.
        std::set<std::string> nomes;
        for (const auto& e : std::filesystem::directory_iterator(comum.caminho)) nomes.insert(e.path().filename());
        EXPECT_EQ(nomes, (std::set<std::string>{"zarvento-41001", "zarvento-41002"}));
        // Neither can read the other's merge.
        const auto tentaLer = [](const std::string& arquivo) {
            return [arquivo] {
                const int fd = ::open(arquivo.c_str(), O_RDONLY);
                return fd < 0 && errno == EACCES ? 0 : 1;
            };
        };
        EXPECT_EQ(Espera(ComoUsuario(b, tentaLer(donos[0].pasta + "Merge.pdf"))), 0);
        EXPECT_EQ(Espera(ComoUsuario(a, tentaLer(donos[1].pasta + "Merge.pdf"))), 0);
    } else {
        for (const char* usuario : {"a", "b"}) {
            const std::string base = raiz + "/" + usuario;
            std::filesystem::create_directory(base);
            ASSERT_EQ(RodaComoUsuario(base), 0);
            donos.push_back({::geteuid(), base + "/zarvento-" + std::to_string(::geteuid()) + "/"});
            for (const auto& e : std::filesystem::directory_iterator(base))
                EXPECT_EQ(e.path().string() + "/", donos.back().pasta);
        }
    }
    for (const Dono& d : donos) {
        struct stat st {};
        ASSERT_EQ(::stat(d.pasta.c_str(), &st), 0) << d.pasta;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_uid, d.uid);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        const std::string merge = d.pasta + "Merge.pdf";
        ASSERT_EQ(::lstat(merge.c_str(), &st), 0) << merge;
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_uid, d.uid);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(printtest::PdfPages(merge), 1);
    }
}
