// The module's export table as the dynamic linker sees it: the 22 entry points of the original and the
// console pair, nothing of the module's own besides. The C++ run time's template instances and the
// linker's own markers are there too; they are not the module's interface.
#include <gtest/gtest.h>

#include <elf.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

template <class T>
T lee(std::ifstream& in, std::uint64_t onde) {
    T valor{};
    in.seekg(std::streamoff(onde));
    in.read(reinterpret_cast<char*>(&valor), sizeof valor);
    return valor;
}

// Names of the defined global and weak symbols of the dynamic symbol table.
std::set<std::string> simbolosDefinidos(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    const auto cabecalho = lee<Elf64_Ehdr>(in, 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cabecalho.e_ident), 4), std::string(ELFMAG, 4));
    EXPECT_EQ(cabecalho.e_ident[EI_CLASS], ELFCLASS64);
    std::vector<Elf64_Shdr> secoes;
    for (unsigned i = 0; i < cabecalho.e_shnum; ++i)
        secoes.push_back(lee<Elf64_Shdr>(in, cabecalho.e_shoff + std::uint64_t(i) * cabecalho.e_shentsize));
    std::set<std::string> nomes;
    for (const Elf64_Shdr& s : secoes) {
        if (s.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr& textos = secoes.at(s.sh_link);
        std::string tabela(textos.sh_size, '\0');
        in.seekg(std::streamoff(textos.sh_offset));
        in.read(tabela.data(), std::streamsize(tabela.size()));
        for (std::uint64_t at = s.sh_entsize; at + s.sh_entsize <= s.sh_size; at += s.sh_entsize) {
            const auto simbolo = lee<Elf64_Sym>(in, s.sh_offset + at);
            const unsigned ligacao = ELF64_ST_BIND(simbolo.st_info);
            if (simbolo.st_shndx == SHN_UNDEF || (ligacao != STB_GLOBAL && ligacao != STB_WEAK && ligacao != STB_GNU_UNIQUE))
                continue;
            nomes.insert(tabela.c_str() + simbolo.st_name);
        }
    }
    EXPECT_TRUE(in) << caminho;
    return nomes;
}

// Instances of the standard library's templates (std, __gnu_cxx) that the compiler emits with the
// library's default visibility, and the section markers the linker defines in every shared object.
bool doRunTime(const std::string& nome) {
    if (nome == "__bss_start" || nome == "_edata" || nome == "_end") return true;
    if (nome.rfind("_Z", 0) != 0) return false;
    std::string resto = nome.substr(2);
    for (bool mudou = true; mudou;) {
        mudou = false;
        // Special names, nesting, local names and a const or volatile member ("_ZNKSt...").
        for (const char* prefixo : {"TI", "TS", "TV", "Z", "N", "L", "K", "V"})
            if (resto.rfind(prefixo, 0) == 0) {
                resto.erase(0, std::string(prefixo).size());
                mudou = true;
            }
    }
    return resto.rfind("St", 0) == 0 || resto.rfind("9__gnu_cxx", 0) == 0;
}

TEST(HostModuleExports, TheExportTableHoldsTheEntryPointsAndNothingOfTheModulesOwn) {
    std::set<std::string> proprios;
    for (const std::string& nome : simbolosDefinidos(std::string(ZV_BINARY_DIR) + "/libzarvento_entrada.so"))
        if (!doRunTime(nome)) proprios.insert(nome);
    const std::set<std::string> esperados = {
        "DBSync",
        "LibExit",
        "Ex_F_Nota_Entrada_Novo",
        "executa_nota_entrada",
        "Ex_Boleto_Titulo_Receber",
        "ex_ImpressaoNotaEntradaCaldrisa",
        "ex_imprime_nota_entrada_fenvara",
        "ex_ImpressaoNotaEntradaLomeiraTesquel",
        "ex_imprime_nota_entrada_dunavel",
        "ex_ImprimeNotaEntradaDunavelNovo",
        "ex_imprime_nota_entrada_quelmar",
        "ex_imprime_nota_entrada_quelmar_continuo",
        "ex_imprime_nota_entrada_quelmar_palvit",
        "ex_imprime_nota_entrada_quelmar_sarnel",
        "ex_imprime_nota_entrada_quelmar_ormeda",
        "ex_imprime_nota_entrada_quelmar_vessim",
        "ex_imprime_nota_entrada_nortavalCP",
        "ex_imprime_nota_entrada_selvara",
        "ex_imprime_nota_entrada_pradomar",
        "ex_ImprimeNotaEntradaVellun",
        "ex_imprime_nota_entrada_ostrenga",
        "ex_imprime_nota_entrada_tiravel",
        "ex_imprime_nota_entrada_bremonte",
        "zv_console_attach",
        "zv_console_detach",
        "zv_browser_attach",
        "zv_screen_refused",
    };
    ASSERT_EQ(esperados.size(), 27u) << "23 entry points, the console pair, the browser and the screen's refusal";
    EXPECT_EQ(proprios, esperados);
}

TEST(HostModuleExports, RunTimeNamesAreToldApartFromTheModulesOwn) {
    struct Caso {
        const char* nome;
        bool runTime;
    };
    for (const Caso& c : {Caso{"_ZTISt18bad_variant_access", true},
                          Caso{"_ZNSt8_Rb_treeIddSt9_IdentityIdESt4lessIdESaIdEE24_M_get_insert_unique_posERKd", true},
                          Caso{"_ZN9__gnu_cxx6__stoaIddcJEEET0_PFT_PKT1_PPS3_DpT2_EPKcS5_PmS9_", true},
                          Caso{"_ZZNSt8__detail18__to_chars_10_implIjEEvPcjT_E8__digits", true},
                          Caso{"_ZNKSt10filesystem7__cxx114path6stringEv", true},
                          Caso{"_edata", true},
                          Caso{"_ZNK2ui4Form9ClassNameEv", false},
                          Caso{"_ZN6module12IniciaModuloEv", false},
                          Caso{"_ZN8invoices12RegistraAreaEv", false},
                          Caso{"_ZTVN2ui4FormE", false},
                          Caso{"DBSync", false}}) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(doRunTime(c.nome), c.runTime);
    }
}

}  // namespace
