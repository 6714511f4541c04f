#pragma once
// The building of the item rows (Construcao.cpp, LinhasNFe.cpp, LinhasCTe.cpp, RegrasAutomaticas.cpp):
// what one run shares.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/MemTable.h"
#include "xmlimport/category/Leitores.h"
#include "xmlimport/category/Pares.h"
#include "xmlimport/category/PerfilCategoria.h"
#include "xmlimport/engine/TF_Mapeamento.h"

namespace xmlimport::category {

class Construcao {
public:
    Construcao(engine::TF_Mapeamento& tela, double categoria);

    void NFe();
    void CTe();

private:
    enum class Tributo { Icms, Ipi, PisCofins };

    void linhaNFe(const xml::bind::BoundNode& det);
    // A row of a CT-e: its description, value text and index.
    void linhaCTe(const xml::bind::BoundNode* inf, const std::string& descricao, const std::string& valor, int indice);
    // The document's ICMS amounts of the component rows shared by their values, the last taking the rest.
    void rateiaIcmsCTe();

    // The automatic rule of a tax for the current row: its codes and rates; a rule not found or
    // failed is boxed (the screen closes, the run goes on) or raised, by profile.
    void regra(Tributo t, bool nfe);
    std::string textoSemRegra(Tributo t) const;
    [[noreturn]] void semRegra(Tributo t) const;
    void falhaRegra(Tributo t, const std::string& mensagem);
    void mostraBotaoRegras(bool visivel);

    // Row fields; a field the profile's table lacks is passed over.
    data::Field* campo(const char* nome) const;
    void texto(const char* nome, const std::string& v);
    void numero(const char* nome, double v);
    // A decimal of the document ("." point) when the text is not empty.
    void numeroXml(const char* nome, const std::string& v);
    void variante(const char* nome, const data::Variant& v);
    double valor(const char* nome) const;
    void limpa(const char* nome);
    // A PARA cell: its rules run; a refusal leaves it empty and the building goes on.
    void para(const char* nome, const std::string& v);
    void editando();
    void grava();

    engine::TF_Mapeamento& tela_;
    const PerfilCategoria& p_;
    data::MemTable& d_;
    const double categoria_;
    const bool automatico_;
    // The fiscal class of the current row's own material, for the rule look-ups.
    double classificacao_ = 0;
    // The component rows that carry the CT-e's ICMS amounts.
    std::vector<data::Bookmark> linhasIcmsCTe_;
    // Every row writes the same fields, named by the same texts: each is found in the table once per
    // building, then by the text's address in a slot of its own, its letters confirming it (a text at
    // an address another text held is looked up again).
    struct CampoAchado {
        const char* endereco = nullptr;
        std::string nome;
        data::Field* campo = nullptr;
    };
    static constexpr std::size_t kVagas = 256;
    mutable CampoAchado campos_[kVagas];
    // The learned pairs asked with the values of the row before give its answer: the fill's look-ups
    // answer alike while it runs, and a document's items mostly share their codes.
    template <class Chave, class Resposta>
    class Lembrado {
    public:
        template <class Busca>
        const Resposta& operator()(const Chave& chave, Busca&& busca) {
            if (!chave_ || *chave_ != chave) {
                resposta_ = busca();
                chave_ = chave;
            }
            return resposta_;
        }

    private:
        std::optional<Chave> chave_;
        Resposta resposta_{};
    };
    using Codigos = std::pair<std::string, std::string>;
    Lembrado<std::string, std::optional<std::string>> parCfop_;
    Lembrado<Codigos, std::optional<std::string>> parIcms_, parIpi_;
    Lembrado<std::pair<Codigos, double>, std::optional<ParPisCofins>> parPisCofins_;
};

}  // namespace xmlimport::category
