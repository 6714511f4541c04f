#pragma once
// What both invoice headers do alike with their own controls: each passes its edits by its names.
#include <stdexcept>
#include <string>
#include <vector>

#include "invoices/rules/CriaControle.h"
#include "invoices/rules/MembrosCabecalho.h"
#include "invoices/sefaz/ParametrosEdoc.h"
#include "platform/ui/Control.h"
#include "shell/U_KORVA.h"

namespace invoices {

// A caption and the data box it names, in that order in `pai`.
inline ui::DBEdit* campoRotulado(ui::Component* owner, const std::string& rotulo, const std::string& caption,
                                 const std::string& nome, ui::Control* pai, data::DataSource* ds, const std::string& coluna) {
    cria<ui::Label>(owner, rotulo, pai, caption);
    return campoDados(owner, nome, pai, ds, coluna);
}

inline ui::DBDateEdit* campoData(ui::Component* owner, const std::string& nome, ui::Control* pai, data::DataSource* ds,
                                 const std::string& coluna) {
    auto* e = cria<ui::DBDateEdit>(owner, nome, pai);
    e->SetDataSource(ds);
    e->SetDataField(coluna);
    return e;
}

inline ui::DBDateEdit* dataRotulada(ui::Component* owner, const std::string& rotulo, const std::string& caption,
                                    const std::string& nome, ui::Control* pai, data::DataSource* ds, const std::string& coluna) {
    cria<ui::Label>(owner, rotulo, pai, caption);
    return campoData(owner, nome, pai, ds, coluna);
}

// The document number and the complement share the two places after the invoice number: the one the
// setting shows takes the first place and the first tab stop. `rotuloDocumento` may be absent.
inline void ArrumaDocumentoComplemento(bool mostraComplemento, bool mostraDocumento, ui::Control* documento,
                                       ui::Control* rotuloDocumento, ui::Control* complemento, ui::Control* rotuloA) {
    complemento->SetVisible(mostraComplemento);
    rotuloA->SetVisible(mostraComplemento);
    ui::Control* primeiro = mostraDocumento ? documento : complemento;
    ui::Control* segundo = mostraDocumento ? complemento : documento;
    documento->SetVisible(mostraDocumento);
    if (rotuloDocumento) rotuloDocumento->SetVisible(mostraDocumento);
    if (!mostraDocumento) rotuloA->SetVisible(false);
    primeiro->Left = 240;
    primeiro->SetTabOrder(3);
    segundo->Left = 316;
    segundo->SetTabOrder(4);
    if (mostraDocumento) rotuloA->SetVisible(complemento->Visible());
}

// A saved invoice keeps its company or category: the edit greys and its look-up closes.
inline void TravaCampoCabecalho(ui::Control* campo, ui::Control* pesquisa) {
    campo->SetEnabled(false);
    campo->Color_ = ui::clMenu;
    pesquisa->SetEnabled(false);
}

// The control a save check sends the user back to, by the name the checks give it.
inline ui::Control* CampoAFocar(const std::string& controle, ui::Control* modelo, ui::Control* chave, ui::Control* serie,
                                ui::Control* fornecedor) {
    return controle == "Modelo"       ? modelo
           : controle == "Chave"      ? chave
           : controle == "Serie"      ? serie
           : controle == "Fornecedor" ? fornecedor
                                      : nullptr;
}

// Before the key is asked about or synchronised again, the result icons and the label are cleared.
inline void LimpaResultadoSefaz(MembrosCabecalhoNota& m) {
    m.SBResultadoSefazOk->SetVisible(false);
    m.SBResultadoSefazErro->SetVisible(false);
    m.LblResultadoSefaz->SetCaption("");
    m.LblResultadoSefaz->SetVisible(false);
}

// The access key may be typed only on an invoice the company does not print whose document model is
// electronic; a closed edit is greyed. Answers whether it is open.
// Whether the invoice takes an access key: an electronic document model, not printed by the company.
inline bool ChaveAcessoDigitavel(data::DataSet& nota) {
    const data::Variant modelo = nota.FieldByName("ID_MODELO_DOCUMENTO_EFD").Value();
    const data::Variant eletronico =
        modelo.IsNull() ? data::Variant()
                        : shell::BuscaValorTabela("KORVA_FIS.MODELO_DOCUMENTO_EFD", "ELETRONICO", "ID_MODELO_DOCUMENTO_EFD", modelo);
    return nota.FieldByName("IMPRIME_NOTA").AsInteger() == 0 && !eletronico.IsNull() && eletronico.AsFloat() == 1;
}

inline bool HabilitaChaveAcesso(data::Query& nota, ui::Control* chave) {
    const bool habilita = ChaveAcessoDigitavel(nota);
    chave->SetEnabled(habilita);
    chave->Color_ = habilita ? ui::clWindow : ui::clMenu;
    return habilita;
}

// The current company's document-server parameters, with the server's address kept in ServerURL. The
// label names the last one missing, and the request is refused; `limpaRotulo` clears the label when
// none is missing.
inline sefaz::ParametrosEdoc LeServidorDocumentos(MembrosCabecalhoNota& m, db::Session& s, bool limpaRotulo) {
    sefaz::ParametrosEdoc p = sefaz::LeParametrosEdoc(s, shell::EmpresaAtual().AsFloat());
    const std::vector<std::string> faltas = p.Faltas();
    if (!faltas.empty()) {
        m.LblResultadoSefaz->Font_.color = ui::clRed;
        m.LblResultadoSefaz->SetCaption(faltas.back());
        throw std::runtime_error("Atenção! Host não configurado para CNPJ " + p.cnpj);
    }
    if (limpaRotulo) {
        m.LblResultadoSefaz->SetCaption("");
        m.LblResultadoSefaz->Font_.color = ui::clBtnFace;
    }
    m.ServerURL = sefaz::UrlServidorDocumentos(p);
    return p;
}

}  // namespace invoices
