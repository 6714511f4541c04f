#pragma once
// The manager port of the dialog tests: a real manager's queries and log, with selections the test
// names (staged under key 1 as the manager stages them) and a resolution that records what it walked.
#include <functional>
#include <string>
#include <vector>

#include "edoc/dialogs/PortaGerenciador.h"
#include "edoc/manager/U_eDoc.h"
#include "platform/ui/Form.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "tests/edoc/CenarioEdoc.h"

namespace edoctest {

class PortaTeste : public edoc::dialogs::PortaGerenciador {
public:
    explicit PortaTeste(edoc::manager::TF_eDoc& f) : f_(f) {}
    std::vector<int> nfe, cte;                 // what the manager's pages have selected
    std::vector<std::vector<int>> resolucoes;  // the ids each resolution walked
    std::function<void(data::Query&)> aoResolver;

    data::Query& Q_Observacoes() override { return f_.Q_Observacoes; }
    data::DataSource& DS_Observacoes() override { return f_.DS_Observacoes; }
    data::Query& selecionarNFe() override {
        shell::LimpaClausulaIn(1);
        for (int id : nfe) shell::InsereClausulaIn(1, data::Variant(double(id)));
        f_.Q_NFeSelecionada.Close();
        f_.Q_NFeSelecionada.Open();
        return f_.Q_NFeSelecionada;
    }
    data::Query& selecionarCTe() override {
        shell::LimpaClausulaIn(1);
        for (int id : cte) shell::InsereClausulaIn(1, data::Variant(double(id)));
        f_.Q_CTeSelecionado.Close();
        f_.Q_CTeSelecionado.Open();
        return f_.Q_CTeSelecionado;
    }
    data::Query& Q_NFeSelecionada() override { return f_.Q_NFeSelecionada; }
    ui::RichLog& RichProgresso() override { return *f_.RichProgresso; }
    void resolverNFeFacade(data::Query& q) override {
        f_.RichProgresso->Clear();
        if (aoResolver) aoResolver(q);
        std::vector<int> ids;
        for (; !q.Eof(); q.Next()) {
            ids.push_back(int(q.FieldByName("ID_NOTA_FISCAL").AsInteger()));
            f_.exibirLog("NFe Resolvida!!", ui::clGreen);
        }
        resolucoes.push_back(ids);
    }

private:
    edoc::manager::TF_eDoc& f_;
};

}  // namespace edoctest
