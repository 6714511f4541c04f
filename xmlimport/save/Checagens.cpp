// The checks of the save, each profile with its own texts, captions and way of refusing.
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include "platform/data/FormatSettings.h"
#include "platform/sys/Clock.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_Consultas.h"
#include "xmlimport/category/Categoria.h"
#include "xmlimport/category/Pendencias.h"
#include "xmlimport/distribution/Distribuicao.h"
#include "xmlimport/orders/OrdensCompra.h"
#include "xmlimport/save/Checagens.h"
#include "xmlimport/save/Gravacao.h"
#include "xmlimport/save/Interno.h"

namespace xmlimport::save {

using namespace interno;

namespace {

constexpr const char* kCaptionInfo = "Informação";

// The current generation writes its texts after " - ".
std::string traco(const TF_Mapeamento& tela) { return Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V2N) ? " - " : ""; }

double hoje() { return std::floor(sys::clock().now()); }

// The date a date edit holds; none when its text is empty or no date.
std::optional<double> data(const ui::DateEdit* e) {
    if (!e || shell::TrimTexto(e->Text()).empty()) return std::nullopt;
    return e->Date();
}

// The category the form reads its flags from holds the edit's value.
bool categoriaConfirmada(const TF_Mapeamento& tela, double valor) {
    // A closed query, one with no row and a null field count as not confirmed, so PreparaGravacao
    // runs the field's exit handler again instead of relying on flags read for another category.
    data::Query* q = tela.q_CategoriaEntrada;
    if (!q || !q->Active() || q->IsEmpty()) return false;
    data::Field* f = q->FindField("SEQUENCIAL_CATEGORIA_ENTRADA");
    return f && !f->IsNull() && f->AsFloat() == valor;
}

double arredonda(const TF_Mapeamento& tela, double v) {
    // The NF-e 3.10 screens compare whole units, the NF-e 4.00 screens cents (halves to the even).
    const bool inteiros = Eh(tela, Perfil::V2N) || Eh(tela, Perfil::V2);
    return shell::ArredondaValor(inteiros ? 0 : 2, v);
}

// Reads the row the item table stands on, so the caller positions it first. ChecaDistribuicao
// passes the distribution's product through the same CodigoMaterial, which lets the sums of both
// tables meet under one key.
std::string chaveMaterial(TF_Mapeamento& tela) { return CodigoMaterial(Item(tela, "ProdutoPara").AsString()); }

// The PARA codes of one row, then its CFOP against the direction of the operation.
void checaLinha(TF_Mapeamento& tela) {
    // Works on the row the item table stands on. The codes are tested in a fixed order, product,
    // CFOP, ICMS, IPI and PIS/COFINS, so a row with several gaps is refused for the first of them.
    const std::string t = traco(tela);
    // Trimming makes a code of blanks count as missing.
    auto vazio = [&](const char* campo) { return shell::TrimTexto(Item(tela, campo).AsString()).empty(); };
    // The grid stands on the row (the walk leaves it there) and on the empty column: the screen's own
    // text names nothing more.
    const auto recusa = [&](const char* campo, const std::string& texto, const char* caption) {
        // The column is looked up by field name because its position in the grid is not fixed
        // here. The focus moves before the refusal, which may leave the function, so that the user
        // lands on the cell to fill.
        if (tela.cxGrid1)
            for (std::size_t i = 0; i < tela.cxGrid1->Columns.size(); ++i)
                if (tela.cxGrid1->Columns[i].FieldName == campo) tela.cxGrid1->SetFocusedColumn(int(i));
        Foca(tela, tela.cxGrid1);
        Recusa(tela, t + texto, caption);
    };
    if (vazio("ProdutoPara")) recusa("ProdutoPara", "Existe campo Para do produto que deve ser informado.", "informação");
    if (vazio("CfopPara")) recusa("CfopPara", "Existe campo Para do CFOP que deve ser informado.", kCaptionInfo);
    if (vazio("IcmsPara")) recusa("IcmsPara", "Existe campo Para do ICMS que deve ser informado.", kCaptionInfo);
    if (vazio("IpiPara")) recusa("IpiPara", "Existe campo Para do IPI que deve ser informado.", kCaptionInfo);
    if (vazio("CofinsPara")) recusa("CofinsPara", "Existe campo Para do Pis/Cofins que deve ser informado.", kCaptionInfo);
    // The direction check comes after the tests for missing codes because it needs a CFOP to look
    // at. One profile registers it under another hook name.
    tela.Dispara(Eh(tela, Perfil::V3) ? "validaDirecaoCfop" : "validaCfopOperacao");
    // Only the NF-e 3.10 screens test the length, after trimming: "510" gets the message, "5102"
    // passes.
    if (Eh(tela, Perfil::V2N) || Eh(tela, Perfil::V2)) {
        const std::string cfop = shell::TrimTexto(Item(tela, "CfopPara").AsString());
        if (cfop.size() < 4) Aviso(tela, t + "O Campo CFOP Para " + cfop + " não pode ser menor que 4 dígitos.");
    }
}

}  // namespace

void PreparaGravacao(TF_Mapeamento& tela) {
    tela.geraCustoMedio = false;
    // These identifiers belong to one save. VerificaEntidade fills CodigoClienteNota only for a
    // return category, so without the reset a supplier's note could carry the customer of an
    // earlier return.
    tela.SequencialNotaEntrada = 0;
    tela.CodigoClienteNota = 0;
    // The edit is read once, before the exit handler runs, and this same value becomes the
    // category in use at the end, whatever the handler does to the edit.
    const double categoria = CategoriaEditada(tela);
    // A category typed without leaving its field is committed first, as leaving it would, but the
    // header boxes keep what the user picked: the checks that follow ask for it.
    if (categoria != 0 && !categoriaConfirmada(tela, categoria)) {
        // The guard has to live around the exit call: it is built before it and ends with this
        // block, so the boxes are kept just while the handler runs.
        category::MantemCaixasCabecalho mantem;
        tela.edt_CategoriaEntradaExit(tela.edt_CategoriaEntrada);
    }
    // Zero stands for no category. It is not taken over here, and ChecaCategoria refuses it with
    // its own text.
    if (categoria != 0) tela.SetSeqCategoriaEntrada(data::Variant(categoria));
}

// Each refusal puts the focus on the date at fault before it reports. The code after the first
// test reads the entry date without testing it again, so it relies on Recusa not returning.
void ChecaDatas(TF_Mapeamento& tela) {
    const std::string t = traco(tela);
    const std::optional<double> entrada = data(tela.edt_Data), emissao = data(tela.edt_DataEmi);
    if (!entrada) {
        Foca(tela, tela.edt_Data);
        Recusa(tela, t + "Operação não realizada! Data Entrada deve ser informada" + (Levanta(tela) ? "." : ""),
               kCaptionInformacao);
    }
    if (std::floor(*entrada) > hoje()) {
        Foca(tela, tela.edt_Data);
        Recusa(tela, t + "Operação não realizada! Data Entrada não pode ser superior a data atual.", kCaptionInformacao);
    }
    // A missing issue date and one after today share a single text, which names both cases.
    if (!emissao || std::floor(*emissao) > hoje()) {
        Foca(tela, tela.edt_DataEmi);
        Recusa(tela,
               t + "Operação não realizada! Data Emissão não pode ser superior a data atual ou Data Emissão não "
                   "informada.",
               kCaptionInformacao);
    }
}

void ChecaCategoria(TF_Mapeamento& tela) {
    if (CategoriaEditada(tela) != 0) return;
    Foca(tela, tela.edt_CategoriaEntrada);
    Recusa(tela, traco(tela) + "Operação não realizada! Categoria de Entrada deve ser informada.", kCaptionInformacao);
}

// A table that is missing or closed is treated like one without rows, so the save cannot go on
// without items merely because the grid was never filled.
void ChecaItens(TF_Mapeamento& tela) {
    const data::MemTable* t = tela.RxMemoryData;
    if (t && t->Active() && !t->IsEmpty()) return;
    Recusa(tela,
           traco(tela) + "Operação não realizada! A nota não tem itens: " + category::kSemItens +
               " Nada foi gravado.",
           kCaptionInformacao);
}

// The profiles keep the orders in different places: one in a table inside a group box, the others
// in a memo. A hidden box demands nothing, and the category is asked only once the box is known to
// be visible.
void ChecaOrdemCompra(TF_Mapeamento& tela) {
    const std::string texto = traco(tela) +
                              "Operação não realizada! Ordem de Compra deve ser preenchida, pois na Categoria "
                              "Informada é Obrigatório.";
    if (Eh(tela, Perfil::V3N)) {
        if (!tela.gbOrdemCompra || !tela.gbOrdemCompra->Visible()) return;
        if (!CategoriaExigeOrdemCompra(CategoriaEditada(tela))) return;
        if (tela.RxMemoryOrdemCompra && tela.RxMemoryOrdemCompra->Active() && !tela.RxMemoryOrdemCompra->IsEmpty())
            return;
        Recusa(tela, texto, kCaptionInformacao);
    }
    if (!tela.Memo_OrdemCompra || !tela.Memo_OrdemCompra->Visible()) return;
    if (!CategoriaExigeOrdemCompra(CategoriaEditada(tela))) return;
    // Any text that is not blank satisfies this check; the order numbers in it are not looked up
    // here.
    if (!shell::TrimTexto(tela.Memo_OrdemCompra->Text()).empty()) return;
    Recusa(tela, texto, kCaptionInformacao);
}

void ChecaCaixasCabecalho(TF_Mapeamento& tela) {
    // A missing or closed table counts as one with nothing listed, so a category that demands an
    // entry is refused in those cases too.
    auto vazia = [](data::MemTable* t) { return !t || !t->Active() || t->IsEmpty(); };
    if (tela.contrato_despesa == 1) {
        const std::string c = tela.edtContrato ? shell::TrimTexto(tela.edtContrato->Text()) : "";
        const auto n = data::TryStrToFloat(c);
        // The contract must be a whole number other than zero, typed in plain digits. The
        // character test is needed besides the floor test because texts like "12,0" or "1E3" can
        // stand for whole values and would pass it.
        if (!n || *n == 0 || std::floor(*n) != *n || c.find_first_of(",.eE") != std::string::npos)
            Recusa(tela,
                   " - Operação não realizada! Contrato de Despesa deve ser preenchido, pois na Categoria Informada é "
                   "Obrigatório.",
                   kCaptionInformacao);
        // The dates are compared by day and only when both are given. With entry on day 45000, a
        // due date of 45000 passes and 44999 is refused.
        const std::optional<double> vencimento = data(tela.edtDataVencimento), entrada = data(tela.edt_Data);
        if (vencimento && entrada && std::floor(*vencimento) < std::floor(*entrada))
            Recusa(tela,
                   " - Operação não realizada! A data de entrada da nota não pode ser maior que a data de vencimento "
                   "da parcela do título do contrato!",
                   kCaptionInformacao);
    }
    if (tela.ordem_compra_animais == 1 && vazia(tela.RxMemoryOcAnimais))
        Recusa(tela,
               " - Operação não realizada! Uma Ordem de Compra de Animais deve ser informada, pois na Categoria "
               "Informada é Obrigatório.",
               kCaptionInformacao);
    if (tela.solicita_boletim_ocorrencia == 1 && vazia(tela.RxMemoryBO))
        Recusa(tela,
               " - Operação não realizada! Um Boletim de Ocorrência deve ser informado, pois na Categoria Informada é "
               "Obrigatório.",
               kCaptionInformacao);
}

// Compares the supplier of the title row the table stands on, without walking the others. A null
// supplier counts as different and leads to the question.
void ChecaFornecedorTitulos(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMTitulos;
    if (!t || !t->Active() || t->IsEmpty()) return;
    const data::Field& f = t->FieldByName("Fornecedor");
    if (!f.IsNull() && f.AsFloat() == tela.codFornecNf) return;
    const int r = ui::MessageDlg(
        "O Fornecedor informado no Título a Pagar é diferente do Fornecedor da Nota de Entrada.\r"
        "Deseja realmente importar a nota, sendo o fornecedor do título diferente do fornecedor da nota?",
        ui::mtConfirmation, {ui::mbYes, ui::mbNo});
    // Any answer other than Yes, closing the box included, ends the save with an exception.
    if (r != ui::IDYES) throw std::runtime_error(" - Operação não realizada!");
}

// Applies to a CT-e with related documents listed. Each access key is searched within the
// importing company, and the note found must have status "F", closed.
void ChecaNotasReferenciadas(TF_Mapeamento& tela) {
    if (tela.TipoDocumentoXML() != "CTe") return;
    data::MemTable* docs = tela.RxMemoryDocRelacionados;
    if (!docs || !docs->Active() || docs->IsEmpty()) return;
    data::Query& q = *tela.Q_BuscaNotaEntrada;
    for (docs->First(); !docs->Eof(); docs->Next()) {
        const std::string chave = shell::TrimTexto(docs->FieldByName("chaveacesso").AsString());
        // The query is closed before its parameters change and opened again for each key, so the
        // result tested below belongs to the document of this turn.
        q.Close();
        q.ParamByName("chave_acesso").SetAsString(chave);
        q.ParamByName("codigo_empresa").SetAsFloat(tela.CodigoEmpresa);
        q.Open();
        if (q.IsEmpty())
            Erro(tela,
                 "Atenção! Não foi encontrada a Nota de Entrada correspondente a Nota informada em \"Documentos "
                 "Referenciados\"!\rChave de acesso: " +
                     chave + "\rÉ necessário fazer a entrada dessa nota primeiro.");
        if (q.FieldByName("SITUACAO").AsString() != "F")
            Erro(tela,
                 "Atenção! A Nota de Entrada correspondente a Nota informada em \"Documentos Referenciados\" não está "
                 "\"FECHADA\"!\rChave de acesso: " +
                     chave + "\rÉ necessário fechar essa nota primeiro.");
    }
}

// A row still being edited is posted so that the walks over these tables see its new values.
// Tables in any other state have nothing pending and are left alone.
void PostaTabelas(TF_Mapeamento& tela) {
    for (data::MemTable* t : {tela.RxMemoryData, tela.RxMDistribuicaoCusto})
        if (t && (t->State() == data::DataSetState::Edit || t->State() == data::DataSetState::Insert)) t->Post();
}

// Brings the rows of one PARA product together. With comAgrupar the grouping mark orders the rows
// inside each product, which is the order ChecaCodigos walks in and leaves behind.
void OrdenaItens(TF_Mapeamento& tela, bool comAgrupar) {
    tela.RxMemoryData->SortOnFields(comAgrupar ? "ProdutoPara;AgruparMaterial" : "ProdutoPara");
}

// Walks the items twice: the first pass learns which materials have an unmarked row, the second
// checks the rows. The answer for a material is complete only after its last row, so the passes
// cannot be merged.
void ChecaCodigos(TF_Mapeamento& tela) {
    data::MemTable& t = *tela.RxMemoryData;
    OrdenaItens(tela, true);
    t.DisableControls();
    // A refusal leaves the function in the middle of the walk. The destructor enables the controls
    // again on that way out too, otherwise the grid would stay frozen.
    struct Reabilita {
        data::MemTable& t;
        ~Reabilita() { t.EnableControls(); }
    } reabilita{t};
    // A material whose rows are all marked "Agrupar Qtde" still needs its codes: its first row is
    // checked as an unmarked row would be.
    std::map<std::string, bool> temDesmarcada;
    // A new key starts as false and turns true at its first unmarked row. If both rows of material
    // 10 are marked it stays false; if one of two rows of material 20 is unmarked it becomes true.
    for (t.First(); !t.Eof(); t.Next()) temDesmarcada[chaveMaterial(tela)] |= !Marcado(tela, "AgruparMaterial");
    const bool remessa = Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V3);
    std::set<std::string> vistos;
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string chave = chaveMaterial(tela);
        const bool primeira = vistos.insert(chave).second;
        // For material 10 above, the first row is checked and the second skipped. For material 20
        // only the unmarked row is checked, wherever it comes in the order.
        if (!Marcado(tela, "AgruparMaterial") || (primeira && !temDesmarcada[chave])) checaLinha(tela);
        // The remittance note is asked on marked rows as well, since this test stands outside the
        // grouping condition. A table without the field skips it.
        if (remessa && tela.vRealizaApontamentoRetornoNotaRemessa == 1) {
            data::Field* f = t.FindField("SequencialNotaSaida");
            if (f && shell::TrimTexto(f->AsString()).empty())
                Recusa(tela, traco(tela) + "Existe campo Nota Remessa que deve ser informado.", kCaptionInfo);
        }
    }
}

void PreparaDistribuicao(TF_Mapeamento& tela) {
    if (Eh(tela, Perfil::V3)) {
        tela.Dispara("geraDistribuicaoCusto");
        return;
    }
    tela.Dispara("geraDistribuicaoOrdemCompra");
    if (!Eh(tela, Perfil::V3N)) return;
    // The batch books the whole CT-e on the account and cost object of its own parameters; the freight
    // category's split is the clerk's road. Both would share the same freight twice, and the check of
    // the distribution against the item's value would refuse every batch import of a freight category.
    if (engine::ContextoImportacao::ModoLote()) tela.Dispara("geraDistribuicaoMultiCte");
    else tela.Dispara("geraDistribuicaoFrete");
}

// Copies the distribution while adding it up by material, adds up the items of each directly
// applied material in two ways, then compares. A material passes when its distribution matches
// either item sum. Materials with no direct row are not compared.
void ChecaDistribuicao(TF_Mapeamento& tela) {
    data::MemTable* dist = tela.RxMDistribuicaoCusto;
    data::MemTable* aux = tela.RxMDistribuicaoCustoAux;
    if (!dist || !aux) return;
    // The copy the cost-object checks and the item steps read.
    const bool filtrada = dist->Filtered();
    // A filter would hide rows from both the copy and the sums. The distribution gets its filter
    // state back after the walk; the copy stays unfiltered and is emptied first, so a second run
    // does not double its rows.
    dist->SetFiltered(false);
    aux->SetFiltered(false);
    if (!aux->Active()) aux->Open();
    aux->EmptyTable();
    std::map<std::string, long double> distribuido;
    for (dist->First(); !dist->Eof(); dist->Next()) {
        aux->Append();
        for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado", "CodigoContaContabil"})
            aux->FieldByName(c).SetValue(dist->FieldByName(c).Value());
        if (!dist->FieldByName("CodigoObjetoCusto").IsNull())
            aux->FieldByName("CodigoObjetoCusto").SetValue(dist->FieldByName("CodigoObjetoCusto").Value());
        aux->FieldByName("Valor").SetValue(dist->FieldByName("Valor").Value());
        aux->Post();
        // Added in long double to keep rounding error low over many rows, and narrowed to double
        // only for the comparison.
        distribuido[CodigoMaterial(dist->FieldByName("ProdutoPara").AsString())] += dist->FieldByName("Valor").AsFloat();
    }
    dist->SetFiltered(filtrada);

    // The directly applied materials in the order of their first direct row, and two values of their
    // rows: the "Valor Líquido" the grid shows (with the ICMS ST on the NF-e 4.00 screens), which a
    // user who types the distribution goes by and the refusal names, and the value the program's own
    // split shares out (freight and, on the NF-e 4.00 screens, the IPI too), so that its split passes.
    data::MemTable& t = *tela.RxMemoryData;
    const bool desdeDireta = Eh(tela, Perfil::V2N) || Eh(tela, Perfil::V2);
    const bool nfe400 = Eh(tela, Perfil::V3N) || Eh(tela, Perfil::V3);
    std::vector<std::string> materiais;
    std::map<std::string, long double> mostrado, repartido;
    std::set<std::string> diretos;
    // The set keeps a material from being listed twice, while the vector keeps the order of the
    // rows, which decides the material reported first.
    for (t.First(); !t.Eof(); t.Next())
        if (ValorItem(tela, "AplicacaoDireta") == 1 && diretos.insert(chaveMaterial(tela)).second)
            materiais.push_back(chaveMaterial(tela));
    std::set<std::string> iniciados;
    // Take one material with rows of 50 not direct, 30 direct and 20 not direct, in that order.
    // The NF-e 3.10 screens skip the first and reach 50; the NF-e 4.00 screens add all three and
    // reach 100.
    for (t.First(); !t.Eof(); t.Next()) {
        const std::string chave = chaveMaterial(tela);
        if (!diretos.count(chave)) continue;
        // The NF-e 3.10 screens add up from a material's first direct row on.
        if (desdeDireta && ValorItem(tela, "AplicacaoDireta") == 1) iniciados.insert(chave);
        if (desdeDireta && !iniciados.count(chave)) continue;
        mostrado[chave] += ValorItem(tela, "ProdutoValorLiquido") + (nfe400 ? ValorItem(tela, "ValorIcmsST") : 0);
        repartido[chave] += distribution::ValorDistribuivel(tela);
    }
    for (const std::string& m : materiais) {
        // Leaves the material under comparison on the screen object, or 0 when its code does not
        // read as a number.
        tela.CodigoProdutoAux = data::TryStrToFloat(m).value_or(0);
        // A direct material without any distribution row gets 0 here, because the map creates the
        // missing entry. It is therefore reported unless one of its item sums is zero too.
        const double somaDist = static_cast<double>(distribuido[m]);
        const double somaItens = static_cast<double>(mostrado[m]), somaSplit = static_cast<double>(repartido[m]);
        // The NF-e 4.00 screens compare the numbers as text, in the form the message shows them,
        // without rounding to cents first.
        if (nfe400) {
            const std::string d = data::FloatToStr(somaDist), i = data::FloatToStr(somaItens);
            if (d == i || d == data::FloatToStr(somaSplit)) continue;
            const std::string texto = traco(tela) + "Valor da Distribuição Financeira " + d +
                                      " não confere com os itens da nota. Item:" + m + " = " + i;
            if (Levanta(tela)) throw std::runtime_error(texto);
            Aviso(tela, texto);
        }
        const double dist = arredonda(tela, somaDist);
        if (dist != arredonda(tela, somaItens) && dist != arredonda(tela, somaSplit))
            Aviso(tela, "Valor da Distribuição Financeira não confere com os itens da nota. Item:" + m);
    }
}

// Without titles there is nothing to compare and the save goes on. Otherwise both totals are
// rounded the profile's way: three titles of 33.33 against 100.00 are refused in cents (99.99) but
// pass in whole units (100).
void ChecaTitulos(TF_Mapeamento& tela) {
    data::MemTable* t = tela.RxMTitulos;
    if (!t || !t->Active() || t->IsEmpty()) return;
    long double soma = 0;
    for (t->First(); !t->Eof(); t->Next()) soma += t->FieldByName("Valor").AsFloat();
    const double titulos = arredonda(tela, static_cast<double>(soma)), total = arredonda(tela, NumeroTexto(tela.ValorTotal));
    if (titulos == total) return;
    const std::string texto = traco(tela) + "Valor dos Títulos não confere com os itens da nota.";
    // The current NF-e 4.00 screen raises this text without its dash.
    if (Levanta(tela)) throw std::runtime_error("Valor dos Títulos não confere com os itens da nota.");
    Recusa(tela, texto, kCaptionInfo);
}

// The category's return flag decides what the entity must be: a customer for a return, a supplier
// otherwise. Each branch fills only its own codes, so a return leaves the supplier fields as they
// were.
void VerificaEntidade(TF_Mapeamento& tela) {
    const std::string t = traco(tela);
    const db::Params p = {{"ID_ENTIDADE", tela.IdEntidade}};
    if (FlagCategoria(tela, "DEVOLUCAO") != 1) {
        // MIN yields one row even when nothing matches, with a null that means the entity is no
        // supplier. If the entity has several supplier records, the lowest code is taken.
        const db::Value f = Banco().scalar(
            "SELECT MIN(CODIGO_FORNECEDOR) FROM KORVA_MAT.FORNECEDOR WHERE ID_ENTIDADE = :ID_ENTIDADE", p);
        if (f.isNull()) {
            // The two older profiles also drop the supplier code before refusing; the current ones
            // keep the one they had.
            if (!Eh(tela, Perfil::V3N) && !Eh(tela, Perfil::V2N)) tela.codFornec = 0;
            Recusa(tela, t + "Atenção! Para notas de entrada a entidade cadastrada deve ser um Fornecedor.", kCaptionInfo);
        }
        tela.codFornec = f.asDouble();
        tela.codigo_fornecedor = f.asDouble();
        return;
    }
    const db::Value c =
        Banco().scalar("SELECT MIN(CODIGO_CLIENTE) FROM KORVA_FIN.CLIENTE WHERE ID_ENTIDADE = :ID_ENTIDADE", p);
    if (c.isNull())
        Recusa(tela, t + "Atenção! Para notas de devolução a entidade cadastrada deve ser um Cliente.", kCaptionInfo);
    tela.CodigoClienteNota = c.asDouble();
}

// Zero means inactive. Profiles that raise their refusals throw the text for the caller to report,
// the others go through Erro.
void VerificaEntidadeAtiva(TF_Mapeamento& tela) {
    if (shell::EntidadeAtiva(tela.IdEntidade) != 0) return;
    if (Levanta(tela))
        throw std::runtime_error(
            " - Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades!");
    Erro(tela, "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ");
}

bool CategoriaExigeOrdemCompra(double Categoria) { return orders::categoriaExigeOrdemCompra(Categoria); }

namespace {

// A warehouse is allowed for a material when the stock table has a row for the pair; the quantity
// plays no part. Both overloads below use this one text, so their rule stays the same.
constexpr const char* kEstoqueMaterial =
    "SELECT 1 FROM KORVA_MAT.ESTOQUE WHERE CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO AND CODIGO_MATERIAL = "
    ":CODIGO_MATERIAL";

// Reports the refusal and returns false, so the callers can return its result directly. In a batch
// of the current NF-e 4.00 screen it throws instead, as nobody is there to read a box.
bool almoxarifadoRecusado(TF_Mapeamento& tela, double CodigoAlmoxarifado, double CodigoMaterial) {
    const std::string texto = "ATENÇÃO: O almoxarifado " + data::FloatToStr(CodigoAlmoxarifado) +
                              " não está permitido para o material/produto " + data::FloatToStr(CodigoMaterial) +
                              "!\r\nVerifique no Cadastro de Materiais, aba Estoque, os almoxarifados permitidos.";
    if (Eh(tela, Perfil::V3N) && engine::ContextoImportacao::ModoLote()) throw std::runtime_error(texto);
    ui::MessageDlg(texto, ui::mtInformation, {ui::mbOK});
    return false;
}

}  // namespace

bool AlmoxarifadoPermitido(TF_Mapeamento& tela, double CodigoAlmoxarifado, double CodigoMaterial) {
    const db::ResultSet r = Banco().query(
        kEstoqueMaterial, {{"CODIGO_ALMOXARIFADO", CodigoAlmoxarifado}, {"CODIGO_MATERIAL", CodigoMaterial}});
    if (!r.empty()) return true;
    return almoxarifadoRecusado(tela, CodigoAlmoxarifado, CodigoMaterial);
}

// Same rule for callers that test many items: they keep the optional between calls, so the
// statement is prepared at the first call and reused with new values.
bool AlmoxarifadoPermitido(TF_Mapeamento& tela, double CodigoAlmoxarifado, double CodigoMaterial,
                           std::optional<interno::Preparada>& consulta) {
    if (!consulta) consulta.emplace(kEstoqueMaterial, interno::Nomes{"CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL"});
    // Positions 0 and 1 follow the order of the names given when the statement was prepared,
    // warehouse first and material second. Changing one order means changing the other.
    const bool existe = consulta->poe(0, CodigoAlmoxarifado).poe(1, CodigoMaterial).primeira();
    // The answer is already held in existe, so the cursor is ended before the refusal, which may
    // throw or wait on a box. The statement is then ready for the next item.
    consulta->encerra();
    if (existe) return true;
    return almoxarifadoRecusado(tela, CodigoAlmoxarifado, CodigoMaterial);
}

}  // namespace xmlimport::save
