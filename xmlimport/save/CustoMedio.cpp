// The average-cost refresh after a save: when an item got a tax credit, each item of the saved invoice
// is recomputed by the item form's Valor_Unitario with the header's record on that invoice, and
// posted (the header writes it). One refresher serves every screen: the current NF-e 3.10 screen works
// through the current list, its header and item form; the first-generation screens (NF-e 4.00, 3.10
// and 2.00) through the first-generation ones. The list is positioned on the saved invoice and keeps
// its company choice; without the list, its header or the item form nothing happens.
#include <string>
#include <vector>

#include "invoices/first_generation/CabecalhoNotaEntradaDetalhe.h"
#include "invoices/rules/ItemEntradaFormulario.h"
#include "invoices/first_generation/U_Nota_Entrada.h"
#include "invoices/header/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/list/U_Nota_Entrada_Novo.h"
#include "shell/forms/C_DetailGrid2.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/save/Conclusao.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

namespace {

// What the refresh works through.
struct Formularios {
    data::Query* notas = nullptr;  // the list's invoices, standing on the saved one
    data::Query* itens = nullptr;  // the header's items
    int* solicitaBoletim = nullptr;
    shell::forms::TF_DetailGrid2* cabecalho = nullptr;
    shell::forms::TF_DetailGrid2* item = nullptr;
    invoices::FormularioItemEntrada* formulario = nullptr;
};

void recalcula(const Formularios& f, double SQ_NotaEntrada) {
    data::Query& itens = *f.itens;
    // The header stands on the saved invoice before its items open: the item form's edits follow the
    // items as they open, and their handlers read the header's record.
    f.cabecalho->MainTable = f.notas;
    itens.Close();
    itens.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SQ_NotaEntrada);
    itens.Open();
    *f.solicitaBoletim = 0;
    if (itens.IsEmpty()) return;
    // A refresh that fails leaves no edit of its own behind: the save that ran it rolls the invoice
    // back, and a list record still in edit on it would be posted, a ghost, by the next import's
    // first move on the list. An edit the caller had open before (a closing's) is the caller's.
    data::DataSet& notas = *f.notas;
    const auto editando = [](const data::DataSet& d) {
        return d.Active() && (d.State() == data::DataSetState::Edit || d.State() == data::DataSetState::Insert);
    };
    const bool notaEmEdicao = editando(notas);
    try {
        for (itens.First(); !itens.Eof(); itens.Next()) {
            f.item->MainTable = &itens;
            itens.Edit();
            f.formulario->Valor_Unitario();
            itens.Post();
        }
    } catch (...) {
        if (editando(itens)) itens.Cancel();
        if (!notaEmEdicao && editando(notas)) notas.Cancel();
        throw;
    }
}

// The current NF-e 3.10 screen: the current list on the saved invoice, of the screen's company.
void atualizaGeracaoAtual(TF_Mapeamento& tela, double SQ_NotaEntrada) {
    invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo;
    if (!lista) return;
    auto* cab = dynamic_cast<invoices::TF_Nota_Entrada_Detalhe_Novo*>(&lista->Cabecalho());
    if (!cab || !cab->F_Nota_Entrada_Detalhe_Item_Novo) return;
    Formularios f;
    f.formulario = cab->F_Nota_Entrada_Detalhe_Item_Novo.get();
    f.item = dynamic_cast<shell::forms::TF_DetailGrid2*>(f.formulario->Tela());
    if (!f.item) return;
    data::Query& nota = lista->Q_Nota_Entrada;
    if (nota.Active() && nota.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(SQ_NotaEntrada)) == false) nota.Close();
    if (!nota.Active()) {
        // The invoice by its key, whatever its entry date and status.
        nota.ParamByName("ELIMINAR_FILTRO_DATA").SetAsInteger(1);
        for (const char* n : {"ABERTA", "DIVERGENTE", "FECHADA", "ADVERTENCIA", "CANCELADA", "DENEGADA"})
            nota.ParamByName(n).SetAsString("S");
        nota.ParamByName("CODIGO_EMPRESA").SetAsFloat(tela.CodigoEmpresa);
        nota.ParamByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(SQ_NotaEntrada);
        nota.Open();
    }
    if (nota.IsEmpty()) return;
    f.notas = &nota;
    f.itens = &cab->Q_Item_Entrada();
    f.solicitaBoletim = &cab->solicita_boletim_ocorrencia();
    f.cabecalho = cab;
    recalcula(f, SQ_NotaEntrada);
}

// The first-generation list asked for the one invoice by its key (whatever its dates and status),
// and afterwards given back its own selection, standing on the invoice when that shows it.
class ListaNaNota {
public:
    ListaNaNota(data::Query& q, double nota, double empresa) : q_(q), nota_(nota) {
        for (const char* n : kParametros) antes_.push_back(q_.ParamByName(n).Value());
        q_.Close();
        q_.ParamByName("CHAVE").SetAsFloat(nota);
        q_.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
        for (const char* n : {"ABERTA", "DIVERGENTE", "FECHADA", "ADVERTENCIA", "CANCELADA", "DENEGADA"})
            q_.ParamByName(n).SetAsString("S");
        q_.Open();
    }
    ~ListaNaNota() {
        try {
            q_.Close();
            for (std::size_t i = 0; i < antes_.size(); ++i) q_.ParamByName(kParametros[i]).SetValue(antes_[i]);
            q_.Open();
            q_.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(nota_));
        } catch (...) {
            // The invoice is saved; a list that cannot be reopened is reopened by the user.
        }
    }
    ListaNaNota(const ListaNaNota&) = delete;
    ListaNaNota& operator=(const ListaNaNota&) = delete;

private:
    static constexpr const char* kParametros[] = {"CHAVE",       "CODIGO_EMPRESA", "ABERTA",    "DIVERGENTE",
                                                  "FECHADA",     "ADVERTENCIA",    "CANCELADA", "DENEGADA"};
    data::Query& q_;
    double nota_;
    std::vector<data::Variant> antes_;
};

// The first-generation screens: the first-generation list, its header and item form.
void atualizaPrimeiraGeracao(TF_Mapeamento& tela, double SQ_NotaEntrada) {
    invoices::TF_Nota_Entrada* lista = invoices::F_Nota_Entrada;
    if (!lista || !lista->F_Nota_Entrada_Detalhe) return;
    invoices::CabecalhoNotaEntradaDetalhe& cab = *lista->F_Nota_Entrada_Detalhe;
    Formularios f;
    f.cabecalho = dynamic_cast<shell::forms::TF_DetailGrid2*>(cab.Tela());
    f.itens = cab.ItensNota();
    f.solicitaBoletim = cab.SolicitaBoletimOcorrencia();
    if (!f.cabecalho || !f.itens || !f.solicitaBoletim) return;
    f.formulario = cab.FormularioItem();
    if (!f.formulario) return;
    f.item = dynamic_cast<shell::forms::TF_DetailGrid2*>(f.formulario->Tela());
    if (!f.item) return;
    data::Query& nota = lista->Q_Nota_Entrada;
    f.notas = &nota;
    if (nota.Active() && nota.Locate("SEQUENCIAL_NOTA_ENTRADA", data::Variant(SQ_NotaEntrada))) {
        recalcula(f, SQ_NotaEntrada);
        return;
    }
    ListaNaNota naNota(nota, SQ_NotaEntrada, orders::EmpresaTela(tela));
    if (nota.IsEmpty()) return;
    recalcula(f, SQ_NotaEntrada);
}

}  // namespace

void AtualizaDadosCustoMedioUnitario(TF_Mapeamento& tela, double SQ_NotaEntrada) {
    if (!tela.geraCustoMedio) return;
    if (tela.perfil().geracaoAtual) atualizaGeracaoAtual(tela, SQ_NotaEntrada);
    else atualizaPrimeiraGeracao(tela, SQ_NotaEntrada);
}

}  // namespace xmlimport::save
