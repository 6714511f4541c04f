#pragma once
// The payment modality form on a stored title: the paying banks and the listed banks' lists, the
// supplier's bank account, the modality form installed in the title detail form, and the detail
// form's defaults of a new modality row (its own insert handling belongs to the detail form).
#include <functional>
#include <string>

#include "CenarioTitulo.h"
#include "database/FixtureModalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

namespace payables_teste {

class CenarioModalidade : public Cenario {
public:
    explicit CenarioModalidade(const db::Params& titulo = {});
    ~CenarioModalidade();
    payables::TF_Titulo_Pagar_Detalhe_Modalidade& f() { return *form; }
    data::Query& m() { return detalhe().Q_Titulo_Modalidade; }
    // A new row of the paying bank with that payment-form code, the form bound to it and its bank
    // tab shown.
    void nova(int banco, const std::string& codigo, const std::string& leiaute = "CNAB 240");
    // The clerk's road to a new row: the title open for editing, the detail form's "Adiciona" on its
    // modality sheet (which saves the title first), the modality form shown modally and the paying bank
    // typed and left (none with 0), so that its exit picks the tab and the layout; `turno` runs while
    // the form is open; unless it saved, the clerk then leaves with "Sair" and answers "Não" to the
    // question the new row's close asks.
    void adiciona(int banco, const std::function<void()>& turno);
    // The same road to a stored row of the title (the columns given): "Modifica" on the modality sheet,
    // the form shown modally for it; `turno` runs while it is open; unless it saved, the clerk leaves
    // with "Sair" (a turn that changed the row states the close question's answer with `descarta`).
    void modifica(const db::Params& colunas, const std::function<void()>& turno);
    // The clerk's leaving of the open form, unless the turn closed it: "Sair", the close question
    // answered "Não" when `pergunta`.
    void sai(ui::Form& tela, bool pergunta);
    // A row of the title stored with those columns in place of the one stored before, the title's
    // modality list standing on it.
    void guarda(const db::Params& colunas);
    // On the open form: the clerk picks, in the listed bank's selector, the payment form of that code.
    void listada(const std::string& seletor, const std::string& codigo);
    // On the open form: the clerk picks the payment form on the paying bank's selector, by its text on a
    // fixed list, by its code on a listed bank's list.
    void forma(const std::string& item);
    // On the open form: the clerk types into the field and tabs on, so that its exit runs.
    void digita(const std::string& campo, const std::string& texto);
    // On the open form: the clerk types into the edit of that column the shown sheet offers (none such
    // fails the test) and tabs on; an empty text empties it.
    void preenche(const std::string& coluna, const std::string& texto);
    // The answer the close of a row changed since its last save asks: No.
    void descarta();
    // A stored row of the title (the columns given), opened for editing.
    void edita(const db::Params& colunas);
    // The form shown for the row, as the detail form opens it (again, when it is already open).
    void mostra();
    // The code changed as a selector would, and the enabling run.
    void codigo(const std::string& codigo);
    bool aba(const std::string& nome) { return f().Aba(nome)->TabVisible; }
    bool ativa(const std::string& nome) {
        auto* t = f().Aba(nome);
        return dynamic_cast<ui::PageControl*>(t->Parent())->ActivePage() == t && t->TabVisible;
    }
    bool visivel(const std::string& nome) { return f().Controle(nome)->Visible(); }
    bool habilitado(const std::string& nome) { return f().Controle(nome)->Enabled(); }
    std::string campo(const std::string& nome) { return f().Texto(nome); }
    std::string fornecedor(const std::string& coluna);

    double chave = 0;
    payables::TF_Titulo_Pagar_Detalhe_Modalidade* form = nullptr;
    database::FixtureModalidade modalidades{fixture};
};

}  // namespace payables_teste
