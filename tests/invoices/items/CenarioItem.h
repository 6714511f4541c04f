#pragma once
// The item form over a fake header: the header's item query is real (KORVA_MAT.ITEM_ENTRADA with the
// generated update object and an assignable BeforePost), the invoice row is a real KORVA_MAT.NOTA_ENTRADA
// row joined with the header's computed columns (a test table holds them), and the rest of the header
// is what a test sets.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "BaseItens.h"
#include "invoices/ItemEntradaFormulario.h"
#include "invoices/items/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/data/UpdateSQL.h"
#include "platform/ui/StdControls.h"

namespace itens_teste {

class CabecalhoFalso : public invoices::CabecalhoItemEntrada {
public:
    CabecalhoFalso();
    ~CabecalhoFalso() override;
    ui::Form* Tela() override { return form; }
    data::Query& MainTable() override { return nota; }
    data::Query& Q_Item_Entrada() override { return itens; }
    data::DataSource& DS_Item_Entrada() override { return dsItens; }
    data::Query& Consulta(const std::string& nome) override { return consultas[nome]; }
    int& solicita_boletim_ocorrencia() override { return boletim; }
    int& Estoque() override { return estoque; }
    int& vInformarQtdeAuxMovEstoque() override { return qtdeAux; }
    int& vRealizaApontamentoRetornoNotaRemessa() override { return remessa; }
    double& FsolicitarBoletimOcorrencia() override { return solicitarBoletim; }
    std::string ValidaAlmoxarifado(double almoxarifado, double, double) override {
        if (almoxarifado == almoxarifadoRecusado) return "";
        return "ALMOX " + std::to_string(int(almoxarifado));
    }
    bool Verifica_RateioItem() override { return rateioConfere; }
    void BeforePostItemEntrada() override { ++antesDeGravar; }

    ui::Form* form;
    ui::Edit* DBEdit8;
    data::Query nota{"Q_Nota_Entrada"};
    data::Query itens{"Q_Item_Entrada"};
    data::UpdateSQL updItens{"Upd_Item_Entrada"};
    data::DataSource dsItens{"DS_Item_Entrada"};
    std::map<std::string, data::Query> consultas;
    // The header's item validation; empty does nothing.
    std::function<void(data::DataSet&)> BeforePost;
    int boletim = 0, estoque = 1, qtdeAux = 0, remessa = 0;
    double solicitarBoletim = 0;
    bool rateioConfere = true;
    // The stock room the header refuses (after its own message).
    double almoxarifadoRecusado = -1;
    int antesDeGravar = 0;
};

// One invoice (key 1, company 1, supplier 1 of entity 10, category 1, SP -> SP, entered on kDia, status
// 'A'), material 100 (classification 10, stock room 5), the automatic taxes on from ten days before.
class CenarioItem : public BaseItens {
public:
    CenarioItem();
    ~CenarioItem();
    // Sets header columns of the invoice (its table's or the computed ones) and reopens it.
    void nota(const db::Params& valores);
    // A stored item of the invoice, and the header's items reopened.
    double itemGravado(const db::Params& valores);
    // The form on a new item / on the stored item, shown without its modal loop.
    void abreNovo();
    void abreItem(double chave);
    data::Field& campo(const char* nome) { return cabecalho.itens.FieldByName(nome); }
    invoices::TF_Nota_Entrada_Detalhe_Item_Novo& tela() { return *form; }

    CabecalhoFalso cabecalho;
    std::unique_ptr<invoices::FormularioItemEntrada> formulario;
    invoices::TF_Nota_Entrada_Detalhe_Item_Novo* form = nullptr;
};

}  // namespace itens_teste
