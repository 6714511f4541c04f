#pragma once
// The payable-title browse: never shown, it holds the title record (Q_TituloPagar with its update
// object and rules) and the title detail form, which edits that record in place. The invoice headers'
// due-date buttons create it, open it on one title, insert a title or press B_Altera, show the
// detail form and free the browse.
#include <map>
#include <string>

#include "platform/data/DataSource.h"
#include "platform/data/Query.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/StdControls.h"
#include "shell/forms/C_EntryGrid2.h"

namespace payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar : public shell::forms::TF_EntryGrid2 {
public:
    explicit TF_Titulo_Pagar(ui::Component* owner);
    ~TF_Titulo_Pagar() override;

    void FormCreate(ui::Component* sender);
    void FormDestroy(ui::Component* sender);
    void B_AlteraClick(ui::Component* sender);
    void B_PesquisaClick(ui::Component* sender);

    // The opening of Part of every opener: closed, parameters chave (1 before an insert), empresa 0,
    // the database user, aberto, liquidado and vencido "S", opened.
    void AbreNaChave(double chave);
    // A list parameter by name; kept for the next opening even while its condition is off.
    void Parametro(const std::string& nome, const data::Variant& valor);

    // The record's events.
    void Q_TituloPagarBeforeOpen(data::DataSet& ds);
    void Q_TituloPagarAfterOpen(data::DataSet& ds);
    void Q_TituloPagarAfterInsert(data::DataSet& ds);
    void Q_TituloPagarBeforePost(data::DataSet& ds);
    void Q_TituloPagarAfterPost(data::DataSet& ds);
    void Q_TituloPagarAfterEdit(data::DataSet& ds);

    // The emission-date window of loose titles.
    bool habilitarDataEmissao(data::DataSet& dataSet);
    void ValidaDataEmissao(data::DataSet& dataSet);
    int DiasEmissaoAvulso();

    data::Query Q_TituloPagar{"Q_TituloPagar"};
    data::UpdateSQL UpdateSQL1{"UpdateSQL1"};
    data::DataSource DS_TituloPagar{"DS_TituloPagar"};
    data::Query Q_BloqueiaAlteracaoTitulo{"Q_BloqueiaAlteracaoTitulo"};
    data::Query Q_Ocorrencias{"Q_Ocorrencias"};
    data::Query Q_ValidaEmpresa{"Q_ValidaEmpresa"};
    data::Query Q_Empresa{"Q_Empresa"};
    data::DataSource DS_Empresa{"DS_Empresa"};

    // The search area (B_Pesquisa).
    ui::ComboBox* Combo_Empresa;
    ui::CheckBox *CheckBox1, *CheckBox2, *CheckBox3, *CheckBox4;
    ui::ComboBox *ComboBox1, *ComboBox2;
    ui::Edit* Word_Search;
    ui::SpeedButton* B_Pesquisa;

    // Set by an invoice header that creates a title through the browse.
    bool titulo = false;
    // The list's text as built, restored by the search again.
    std::string sql_titulo_pagar;

    TF_Titulo_Pagar_Detalhe* Detalhe() const { return detalhe_; }

    // -- payment modality --
    // 1 is return mode: the modality form posts and applies its row itself and offers no new record.
    int utiliza_devolucao = 0;

private:
    double EmpresaEscolhida();
    data::Variant ValorParametro(const std::string& nome) const;
    TF_Titulo_Pagar_Detalhe* detalhe_ = nullptr;
    std::map<std::string, data::Variant> parametros_;
};

extern TF_Titulo_Pagar* F_Titulo_Pagar;

}  // namespace payables
