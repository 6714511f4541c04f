// The incoming-invoice record's rules, shared by the two invoice lists.
#include "invoices/rules/RegrasRegistroNota.h"

#include <cmath>
#include <set>

#include "platform/data/DbValues.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA.h"

namespace invoices {

// Finds the note a complement points to, by company, number, series and party. The party compared
// follows :DEVOLUCAO (0 the supplier, otherwise the client), while the COD_CLI_FOR returned
// follows the category of the note found. The inner join leaves out a note without a category, and
// the ordering puts the lowest sequence first.
const char* const kSqlBuscaNFOrigem =
    "SELECT /*PRG #1753*/ NE.SEQUENCIAL_NOTA_ENTRADA, NE.CODIGO_EMPRESA, NE.NOTA_ENTRADA, NE.SERIE, NE.NOTA_COMPLEMENTO,"
    " NE.SERIE_COMPLEMENTO, DECODE(NVL(C.DEVOLUCAO, 0), 0, NE.CODIGO_FORNECEDOR, NE.CODIGO_CLIENTE) COD_CLI_FOR,"
    " NVL(C.DEVOLUCAO, 0) DEVOLUCAO"
    " FROM KORVA_MAT.NOTA_ENTRADA NE JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA C"
    " ON C.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"
    " WHERE NE.CODIGO_EMPRESA = :CODIGO_EMPRESA AND NE.NOTA_ENTRADA = :NOTA_COMPLEMENTO AND NE.SERIE = :SERIE_COMPLEMENTO"
    " AND DECODE(:DEVOLUCAO, 0, NE.CODIGO_FORNECEDOR, NE.CODIGO_CLIENTE) = :COD_CLI_FOR"
    " ORDER BY NE.SEQUENCIAL_NOTA_ENTRADA";

namespace {

db::Session& banco() { return db::database("Data_Base"); }

// Strips spaces from both ends and nothing else: tabs and line breaks stay. Text made of spaces
// alone comes back empty, which the blank tests below depend on.
std::string aparado(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// Shows the message and ends the running action through ui::Abort. It does not return, so the code
// after a call can take the refused condition as false.
[[noreturn]] void recusa(const std::string& texto, ui::DialogKind tipo = ui::mtError) {
    ui::MessageDlg(texto, tipo, {ui::mbOK});
    ui::Abort();
}

db::Value valor(const data::Field& f) { return data::ToDbValue(f.Value()); }

// Text of spaces alone counts as blank, just as a null does.
bool vazio(const data::Field& f) { return f.IsNull() || aparado(f.AsString()).empty(); }
// The whole text has to be a number: "12" is accepted, while "12A" is refused because reading
// stops at position 2 of 3. The catch covers text with no number in it and numbers out of range.
// `v` may already be written when the answer is false, so use it only on true.
bool numeroTexto(const std::string& s, double& v) {
    if (s.empty()) return false;
    try {
        std::size_t pos = 0;
        v = std::stod(s, &pos);
        return pos == s.size();
    } catch (...) {
        return false;
    }
}

bool zeroOuVazio(const data::Field& f) { return f.IsNull() || f.AsFloat() == 0; }

// Parameters built by push_back: g++ 12 reports the braced-list temporaries of the long save check as maybe-uninitialized.
db::Params umParametro(const char* nome, db::Value v) {
    db::Params p;
    p.push_back({nome, std::move(v)});
    return p;
}

// The third parameter is added only when it has a name, so statements with two and with three
// parameters share this builder.
db::Params parametros(const char* n1, db::Value v1, const char* n2, db::Value v2, const char* n3 = nullptr,
                      db::Value v3 = {}) {
    db::Params p = umParametro(n1, std::move(v1));
    p.push_back({n2, std::move(v2)});
    if (n3) p.push_back({n3, std::move(v3)});
    return p;
}

// True when at least one purchase order delivered on the invoice was issued after `emissao`. An
// order of the same date and time does not count, and a null date matches no row in SQL, so it
// gives false.
bool ordensDepoisDaEmissao(const data::Field& sequencial, const data::Field& emissao) {
    db::Params p;
    p.push_back({"S", valor(sequencial)});
    p.push_back({"D", valor(emissao)});
    return banco().scalar("SELECT COUNT(*) FROM KORVA_MAT.V_ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :S"
                          " AND DATA_EMISSAO > :D", p).asInt() > 0;
}

}  // namespace

// Fills a new record with its starting values. The key is drawn here, not at the save, so
// BeforePost already has a sequence to exclude the record itself from the duplicate search and to
// look up its purchase orders.
void RegrasRegistroNota::AfterInsert(data::DataSet& ds) {
    ds.FieldByName("TIPO_FRETE").SetAsString("C");
    ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").SetAsFloat(shell::ProximoSequencial("KORVA_MAT.SQ_NOTA_ENTRADA"));
    double empresa = c_.EmpresaLista();
    // A zero from the list means it gives no company, so the session's current one stands in. This
    // has to be settled before the query below, which reads that company's name, state and
    // country.
    if (empresa == 0) empresa = shell::EmpresaAtual().AsFloat();
    ds.FieldByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    // The left join keeps the company's row when it has no country: name and state are still
    // filled, and only CODIGO_PAIS is left unset.
    const auto e = banco().query("SELECT E.RAZAO_SOCIAL, E.UF, P.CODIGO_PAIS FROM KORVA_FIS.EMPRESA E"
                                 " LEFT JOIN KORVA_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS WHERE E.CODIGO_EMPRESA = :E",
                                 {{"E", empresa}});
    if (!e.empty()) {
        ds.FieldByName("RAZAO_SOCIAL_EMPRESA").SetAsString(e.rows[0][0].asString());
        ds.FieldByName("UF_EMPRESA").SetAsString(e.rows[0][1].asString());
        if (!e.rows[0][2].isNull()) ds.FieldByName("CODIGO_PAIS").SetAsFloat(e.rows[0][2].asDouble());
        if (e.rows[0][2].asInt() == 598) ds.FieldByName("SERIE").SetAsString("A");
    }
    ds.FieldByName("CONFERIDA").SetAsString("N");
    // Drops the time of day: a server time of 45000.75 is stored as 45000. The entry date is later
    // compared by its serial with the instalment's due date, where a leftover fraction would make
    // the same day look later.
    ds.FieldByName("DATA_ENTRADA").SetAsDateTime({std::floor(shell::DataHoraServidor())});
    ds.FieldByName("SENHA").SetAsFloat(shell::ProximoSequencial("Korva_Mat.SQ_Senha_Nota"));
    for (const char* f : {"SUBSTITUICAO_ICMS", "FRETE", "DESCONTOS", "DESPESAS_ACESSORIAS", "VALOR_IPI", "VALOR_SERVICO",
                          "TRANSFERENCIA", "IMPORTADA", "RATEIO_MANUAL", "VOUCHER", "VOUCHER_UTILIZADO"})
        ds.FieldByName(f).SetAsFloat(0);
    // The situation is held twice, as a letter and as a description. BeforePost tests the letter
    // ("F") and AfterPost tests the description ("FECHADA"), so code that changes one has to keep
    // the other in step.
    ds.FieldByName("SITUACAO").SetAsString("A");
    ds.FieldByName("DESCRICAO_SITUACAO").SetAsString("ABERTA");
    // Starting value only: BeforePost sets the origin again on a new return, to "D" when its
    // category prints the return note and to "M" otherwise.
    ds.FieldByName("ORIGEM").SetAsString("M");
    ds.FieldByName("CODIGO_INDICE").SetAsFloat(1);
    ds.FieldByName("TIPO_DOCUMENTOS_RELACIONADOS").SetAsString("NE");
}

// Needs both the model marked as electronic and the header's access-key switch turned on. A false
// answer has an effect of its own: ValidaChaveEletronica then clears whatever key the record
// holds, so turning the switch off removes the key at the next save.
bool RegrasRegistroNota::ModeloExigeChaveAcesso(data::DataSet& ds) {
    const bool eletronico =
        banco().scalar("SELECT ELETRONICO FROM KORVA_FIS.MODELO_DOCUMENTO_EFD WHERE ID_MODELO_DOCUMENTO_EFD = :M",
                       umParametro("M", valor(ds.FieldByName("ID_MODELO_DOCUMENTO_EFD")))).asInt() == 1;
    return eletronico && c_.ChaveAcessoHabilitada();
}

// Runs the checks in order, and the first refusal aborts the save. Some steps also write to the
// record (DIFAL form, origin, number, stamped paper), and nothing here undoes those writes when a
// later step refuses. The order carries meaning: the origin set in step 13 decides the lock of
// step 17, which has to be held before step 20 draws a number.
void RegrasRegistroNota::BeforePost(data::DataSet& ds) {
    auto& cab = c_;
    auto F = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    const bool novo = ds.State() == data::DataSetState::Insert;
    // Whether the invoice is open is read from the button's caption, so its exact text, ampersand
    // included, is part of the rule. Any other caption counts as open and turns on the document
    // model check and ValidaNotaAberta.
    const bool aberta = cab.CaptionConferirNota() != "&Reabrir Nota";

    // 1. Imported by the accounting API.
    if (!F("IMPORTACAO_ZARVENTO_API").IsNull())
        recusa("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o cadastro de "
               "Manutenção Nota Entrada! ");
    // 2. Key refused by the tax authority.
    const std::string sefaz = aparado(cab.ErroChaveAcessoSefaz());
    // The status is compared exactly, accents and capitals included. Only a filled key is refused,
    // so the note can pass this step once its key has been removed.
    if ((sefaz == "CANCELADA" || sefaz == "NÃO LOCALIZADA") && !aparado(F("CHAVE_ACESSO_NFE").AsString()).empty())
        recusa("Não é permitido gravar essa Nota com a Chave de acesso " + F("CHAVE_ACESSO_NFE").AsString() +
               " pois ela se encontra com a situação " + sefaz + ", na SEFAZ! Por favor,verifique! ");
    // 3. Rural producer's series.
    if (cab.vNFE_Produtor_Rural() == 1 && !vazio(F("SERIE"))) {
        double serie = 0;
        try {
            serie = std::stod(F("SERIE").AsString());
        } catch (...) {
            // Text with no number in it becomes -1, which falls below 920 and gets the same
            // refusal as a number out of range. The limits are inclusive: 920 and 969 pass, 919
            // and 970 do not. A blank series skips the step.
            serie = -1;
        }
        if (serie < 920 || serie > 969)
            recusa("Série de NF-e Produtor Rural fora do invervalo permitido (920 a 969)! Por favor, verifique configuração nos "
                   "Parametros Comerciais, aba Faturamento!");
    }
    // 4. Party.
    if (!cab.ParteInformada(ds))
        recusa("Informe o " + cab.RotuloFornecedorCliente() + " para prosseguir com o cadastro da Nota de Entrada");
    // 5. Duplicate differing only in the species' case.
    {
        // Decides both the NULL test in the statement and the code bound to :P, so a supplier's
        // note is compared only with suppliers' notes and a client's only with clients'. Otherwise
        // supplier 10 and client 10 would be taken for the same party. NVL on the series lets two
        // blank series match, since NULL = NULL does not hold in SQL.
        const bool comFornecedor = !F("CODIGO_FORNECEDOR").IsNull();
        std::string sqlDup =
            "SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA <> :SEQ AND CODIGO_EMPRESA = :E"
            " AND CODIGO_FORNECEDOR IS " + std::string(comFornecedor ? "NOT NULL" : "NULL") +
            " AND NVL(CODIGO_FORNECEDOR, CODIGO_CLIENTE) = :P AND NOTA_ENTRADA = :N AND NVL(SERIE, ' ') = NVL(:S, ' ')"
            " AND UPPER(ESPECIE) = UPPER(:ESP) AND ORIGEM = :O";
        db::Params p{{"SEQ", valor(F("SEQUENCIAL_NOTA_ENTRADA"))}, {"E", valor(F("CODIGO_EMPRESA"))},
                     {"P", valor(F(comFornecedor ? "CODIGO_FORNECEDOR" : "CODIGO_CLIENTE"))}, {"N", valor(F("NOTA_ENTRADA"))},
                     {"S", valor(F("SERIE"))}, {"ESP", valor(F("ESPECIE"))}, {"O", valor(F("ORIGEM"))}};
        // With a rural property filled in, the same number from another property of the same party
        // is no duplicate. Without one, the search is not narrowed and covers notes of any
        // property.
        if (!F("ID_PROPRIEDADE_RURAL").IsNull()) {
            sqlDup += " AND ID_PROPRIEDADE_RURAL = :PR";
            p.push_back({"PR", valor(F("ID_PROPRIEDADE_RURAL"))});
        }
        // A match only raises a question: Yes lets the save go on to the next steps, and any other
        // answer aborts it.
        if (banco().scalar(sqlDup, p).asInt() > 0 &&
            ui::MessageDlg("Já existe uma Nota Fiscal lançada com os dados informados, divergindo apenas caracteres em maiúsculo ou "
                           "minúsculo no campo \"Espécie\".\r\nDeseja realmente gravar essa Nota Fiscal?",
                           ui::mtConfirmation, {ui::mbYes, ui::mbNo}) != ui::mrYes)
            ui::Abort();
    }
    // 6. Inactive parties.
    struct Parte {
        // `codigo` and `nome` are fields of the invoice record; `tabela` and `chave` are the
        // database table and the column the code is looked up by.
        const char *codigo, *nome, *tabela, *chave, *mensagem;
    };
    const Parte partes[] = {
        {"CODIGO_FORNECEDOR", "RAZAO_SOCIAL_FORNECEDOR", "KORVA_MAT.FORNECEDOR", "CODIGO_FORNECEDOR",
         "Atenção! Esse Fornecedor encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "KORVA_FIN.CLIENTE", "CODIGO_CLIENTE",
         "Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "},
        {"SEQUENCIAL_TRANSPORTADORA", "RAZAO_SOCIAL", "KORVA_VEN.TRANSPORTADORA", "SEQUENCIAL_TRANSPORTADORA",
         "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro de Entidades! "},
        {"CODIGO_FUNCIONARIO", "NOME", "KORVA_RH.FUNCIONARIO", "CODIGO_FUNCIONARIO",
         "Atenção! Esse Solicitante encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "}};
    for (const Parte& p : partes) {
        // A party the note does not use has a null or zero code, or no name, and is passed over.
        if (zeroOuVazio(F(p.codigo)) || vazio(F(p.nome))) continue;
        // The active flag belongs to the entity and not to the supplier, client, carrier or
        // employee row, so the code is first turned into its entity. A code that leads to no
        // entity is refused like an inactive one.
        const data::Variant id = shell::BuscaValorTabela(p.tabela, "ID_ENTIDADE", p.chave, F(p.codigo).Value());
        if (id.IsNull() || shell::EntidadeAtiva(id.AsFloat()) != 1) recusa(p.mensagem);
    }
    // 7. Document model.
    if (aberta && vazio(F("CODIGO_MODELO_DOCUMENTO"))) {
        // Written out instead of calling recusa, which aborts right after the message: the tab
        // with the model has to be brought up and the field focused before the abort.
        ui::MessageDlg("É necessário informar o Modelo do Documento na Aba Dados! ", ui::mtError, {ui::mbOK});
        cab.MostraAbaModelo();
        if (cab.Mostrando()) cab.Foca("Modelo");
        ui::Abort();
    }
    // 8. Category and supplier.
    const auto cat = banco().query(
        "SELECT DEVOLUCAO, EXIGE_ORDEM_COMPRA_ANIMAIS, ATIVA, NOTA_COMPLEMENTO, ATUALIZA_ESTOQUE_ENTRADA, SOLICITA_NUMERO_RECEPCAO,"
        " NVL(IMPRIME_NOTA_DEVOLUCAO, 0), NVL(UTILIZA_PERMISSAO_USUARIO, 0), DESCRICAO, NVL(POSSUI_RECEPCAO_FISICA, 0),"
        " NVL(VALIDAR_EMISSAO_ORDEM_COMPRA, 0)"
        " FROM KORVA_MAT.CATEGORIA_NOTA_ENTRADA WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C",
        umParametro("C", valor(F("SEQUENCIAL_CATEGORIA_ENTRADA"))));
    // A category that is blank or not found does not stop the save at this point. The steps that
    // need its row test this flag, and step 25 refuses the note in the end.
    const bool temCategoria = !cat.empty();
    // Read in place, no copy per look-up.
    static const db::Value semCategoria;
    // Reads the category by column position, so the order of the SELECT above is part of the code:
    // 0 return, 1 animal orders required, 2 active, 3 complement, 4 updates stock, 5 asks for a
    // reception, 6 prints the return, 7 checks the user, 8 description, 9 physical reception, 10
    // checks the order dates. Add a new column at the end, or the numbers used below shift.
    // Without a category, a default value is read in place of a row that does not exist.
    auto C = [&](int i) -> const db::Value& { return temCategoria ? cat.rows[0][std::size_t(i)] : semCategoria; };
    const bool catDevolucao = C(0).asInt() == 1;
    // Returns are left out because their party can be a client, with no supplier code to find.
    if (temCategoria && !catDevolucao) {
        const data::Field& fornecedor = F("CODIGO_FORNECEDOR");
        // A null supplier is bound as null, which equals no code in SQL, so the query comes back
        // empty and the note is refused as having no supplier.
        const auto f = banco().query(perfil_.sqlFornecedorAtivo,
                                     umParametro("cgc", fornecedor.IsNull() ? db::Value() : db::Value(fornecedor.AsString())));
        if (f.empty()) {
            ui::MessageDlg("Fornecedor inexistente ou inativo!", ui::mtError, {ui::mbOK});
            if (cab.Mostrando()) cab.Foca("Fornecedor");
            ui::Abort();
        }
        // Taken from the last column of the profile's statement, whatever its name, so each
        // profile's sqlFornecedorAtivo has to end with the DIFAL form. A blank one leaves the
        // record's value as it is.
        const db::Value& difal = f.rows[0].back();
        if (!difal.isNull() && !difal.asString().empty()) F("FORMA_CALCULO_DIFAL").SetAsString(difal.asString());
    }
    // Only a new note gets this message. An existing note whose category was deactivated later is
    // stopped in step 25, with the message about permission.
    if (temCategoria && novo && C(2).asInt() == 0) recusa("Categoria informada não está ativa!");
    // 10. Access key of an electronic model.
    ValidaChaveEletronica(ds);
    // 11. Complement of itself.
    if (!F("NOTA_COMPLEMENTO").IsNull() && F("NOTA_COMPLEMENTO").AsFloat() == F("NOTA_ENTRADA").AsFloat() &&
        F("SERIE_COMPLEMENTO").AsString() == F("SERIE").AsString()) {
        ui::MessageDlgCaption(".:: Advertência ::.",
                              "O N° da NF(" + F("NOTA_ENTRADA").AsString() + "/" + F("SERIE").AsString() + ")" +
                                  " não pode ser igual ao N° da NF Complementar(" + F("NOTA_COMPLEMENTO").AsString() + "/" +
                                  F("SERIE_COMPLEMENTO").AsString() + ")",
                              ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 12. Purchase orders issued after the note.
    if (C(10).asInt() == 1 && ordensDepoisDaEmissao(F("SEQUENCIAL_NOTA_ENTRADA"), F("DATA_EMISSAO")))
        recusa("ATENÇÃO: Há orden(s) de compra(s) com a emissão maior que a emissão da nota !");
    // 13. Origin of a new return.
    if (novo && catDevolucao) F("ORIGEM").SetAsString(C(6).asInt() == 1 ? "D" : "M");
    // 14. Reception of goods.
    if (cab.vFluxoEntrada() == "EN" && temCategoria && !catDevolucao) {
        // Describes this note as the start of the chain of complements. Goods are received under
        // the number of the first note, so for a complement category the description is replaced
        // by the origin's before the reception is searched. If note 500 series 1 complements note
        // 480 series 1, the reception is looked for under 480.
        TRetornoNFOrigem o;
        o.codigo_empresa = F("CODIGO_EMPRESA").AsFloat();
        o.sequencial_nota_entrada = F("SEQUENCIAL_NOTA_ENTRADA").AsFloat();
        o.Nota_Entrada = F("NOTA_ENTRADA").AsFloat();
        o.Serie = F("SERIE").AsString();
        o.Nota_Complemento = F("NOTA_COMPLEMENTO").AsFloat();
        o.Serie_Complemento = F("SERIE_COMPLEMENTO").AsString();
        // This branch excludes returns, so the party is the supplier all along the chain.
        o.devolucao = 0;
        o.cod_cli_for = F("CODIGO_FORNECEDOR").AsFloat();
        // When no origin is found, the description passed in comes back, and the search goes on
        // with this note's own number and series.
        if (C(3).asInt() == 1) o = BuscaNFOrigem(o);
        // Receptions are kept by entity, so the supplier code is turned into its entity inside the
        // statement.
        const bool recepcao =
            banco().scalar("SELECT COUNT(*) FROM KORVA_VEN.RECEPCAO_PRODUTO R WHERE R.NUMERO_NOTA_ENTRADA = :N AND R.SERIE = :S"
                           " AND R.ID_ENTIDADE = (SELECT ID_ENTIDADE FROM KORVA_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :F)",
                           parametros("N", o.Nota_Entrada, "S", o.Serie, "F", o.cod_cli_for)).asInt() > 0;
        if (C(4).asString() == "S") {
            if (recepcao && C(5).asInt() == 1 && F("ID_RECEPCAO_PRODUTO").IsNull())
                recusa("Não existe recepção para esta nota. É necessário recepcionar a mercadoria.");
        } else if (recepcao) {
            recusa("A categoria usada é do tipo \"não atualiza estoque entrada\", porém existe recepção para esta nota.\r\n"
                   "Não é possível gravar a nota.");
        }
    }
    // Stands outside the block above, so it holds for any entry flow and for returns too.
    if (C(5).asInt() == 1 && F("ID_RECEPCAO_PRODUTO").IsNull())
        recusa("A categoria usada esta marcada que Solicita Recepção , porém não existe recepção para esta nota.\r\n"
               "Informe uma Recepção!");
    // 15. Unified chart of accounts: the commitment is an account of the company, and the cost object one it accepts.
    if (cab.plano_contas_unificado() == 1) ValidaContaContabil(ds);
    // 16. Complement of a return needs its origin when the post closes the invoice.
    if (C(3).asInt() == 1 && catDevolucao && F("SITUACAO").AsString() == "F" && F("SITUACAO").OldValue().AsString() != "F" &&
        banco().scalar("SELECT COUNT(*) FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = :N AND SERIE = :S"
                       " AND NVL(CODIGO_CLIENTE, CODIGO_FORNECEDOR) = :C",
                       parametros("N", valor(F("NOTA_COMPLEMENTO")), "S", valor(F("SERIE_COMPLEMENTO")), "C",
                                  valor(F("CODIGO_CLIENTE")))).asInt() == 0) {
        // Reached only by the post that closes the invoice, with the situation now "F" and its old
        // value something else. Saving an invoice that was already closed does not ask for the
        // origin again.
        ui::MessageDlgCaption(".:: Advertência ::.",
                              "A categoria Informada (" + C(8).asString() + ") é do tipo \"Nota de Complemento\" e necessita da "
                              "NF de Origem. \r\nA NF informada (" + F("NOTA_COMPLEMENTO").AsString() + "-" +
                                  F("SERIE_COMPLEMENTO").AsString() + ") não existe.",
                              ui::mtWarning, {ui::mbOK});
        ui::Abort();
    }
    // 17. Own return notes are numbered one connection at a time.
    if (cab.utiliza_nfe() == 1 && cab.tipo_ambiente() == 1 && novo && F("ORIGEM").AsString() == "D")
        banco().execute(perfil_.sqlTravaNumeracao);
    // The header's own step comes before the check of the linked NF-e, so a cancelled NF-e has the
    // last word on SITUACAO in this method.
    cab.AntesSituacaoNfe(ds, novo);
    // 19. Linked NF-e cancelled.
    if (!F("ID_NOTA_FISCAL").IsNull() &&
        banco().scalar("SELECT NVL(SITUACAO, 'D') FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :I",
                       umParametro("I", valor(F("ID_NOTA_FISCAL")))).asString() == "C")
        F("SITUACAO").SetAsString("C");
    // 20. Own number of a printed note.
    if (novo && F("IMPRIME_NOTA").AsInteger() == 1) {
        // The profile matters only when a rural producer's header saves a return: the return wins
        // ("DS") with devolucaoAntesProdutor and the producer wins ("NEP") without it. With just
        // one of the two, or neither ("NE"), both orders give the same type.
        const bool produtor = cab.vNFE_Produtor_Rural() == 1;
        const char* tipo = perfil_.devolucaoAntesProdutor ? (catDevolucao ? "DS" : produtor ? "NEP" : "NE")
                                                          : (produtor ? "NEP" : catDevolucao ? "DS" : "NE");
        // Replaces whatever number the record had. The duplicate, complement and reception steps
        // above worked with the earlier one, while ValidaNotaAberta below sees the new one.
        F("NOTA_ENTRADA").SetAsFloat(
            banco().scalar(perfil_.sqlNumeroNota, parametros("E", valor(F("CODIGO_EMPRESA")), "T", tipo)).asDouble());
    }
    // 21. Animal purchase orders.
    if (C(1).asInt() == 1 && cab.QuantidadeOrdensCompraAnimais() == 0 && cab.valida_ordem_compra_animais())
        recusa("A Categoria informada exige que seja informada ao menos uma ordem de compra de animais!!");
    // 22. Negative total, or a negative products or services total: adding an item saves the header
    // first, and no total may be stored from a half-typed header.
    if (F("VALOR_TOTAL").AsFloat() < 0 || F("TOTAL_PRODUTOS").AsFloat() < 0 || F("VALOR_SERVICO").AsFloat() < 0)
        recusa("O valor total não pode ser negativo! Por favor, verifique se já foi informado o valor total dos Produtos ou dos "
               "Serviços ou se o valor do desconto não está deixando o total da nota com valor Negativo!",
               ui::mtWarning);
    // 23. Stamped paper of a Paraguayan company's supplier.
    if (cab.codigo_pais_empresa() == 5860 && !vazio(F("NUMERO_TIMBRADO"))) {
        // The stamped paper may belong to the note's supplier or to a supplier that shares its
        // entity with the note's client, which is how a note made out to a client finds one. When
        // several rows match, the first is used, the one with the earliest validity date.
        const auto t = banco().query(
            "SELECT CT.ID_CONTROLE_TIMBRADO, CT.DATA_VALIDADE FROM KORVA_FIS.CONTROLE_TIMBRADO CT"
            " WHERE CT.NUMERO_TIMBRADO = :N AND (CT.CODIGO_FORNECEDOR = :F OR CT.CODIGO_FORNECEDOR IN"
            " (SELECT FO.CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR FO JOIN KORVA_FIN.CLIENTE CL ON CL.ID_ENTIDADE = FO.ID_ENTIDADE"
            " WHERE CL.CODIGO_CLIENTE = :C)) ORDER BY CT.DATA_VALIDADE",
            parametros("N", valor(F("NUMERO_TIMBRADO")), "F", valor(F("CODIGO_FORNECEDOR")), "C", valor(F("CODIGO_CLIENTE"))));
        if (t.empty()) recusa("Número Timbrado inválido ou não cadastrado! Por favor, verifique!");
        F("ID_CONTROLE_TIMBRADO").SetAsFloat(t.rows[0][0].asDouble());
        // Clearing matters when the number was changed: without it, the validity date of the
        // stamped paper chosen before would stay beside the new one.
        if (t.rows[0][1].isNull())
            F("DATA_VALIDADE").Clear();
        else
            F("DATA_VALIDADE").SetAsDateTime({t.rows[0][1].asDouble()});
    }
    // 24. Expense contract instalment.
    if (cab.contrato_despesa() == 1 && !F("ID_CONTRATO").IsNull() && !F("VENCIMENTO_PARCELA").IsNull() &&
        F("VENCIMENTO_PARCELA").AsDateTime().serial < F("DATA_ENTRADA").AsDateTime().serial)
        recusa("Atenção! A data de entrada da nota não pode ser maior que a data de vencimento da parcela do título do contrato!");
    // 25. Category allowed to the user.
    if (!temCategoria || C(2).asInt() != 1 ||
        (C(7).asInt() == 1 &&
         banco().scalar("SELECT COUNT(*) FROM KORVA_MAT.CATEGORIA_ENTRADA_USUARIO WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C"
                        " AND USUARIO = USER",
                        umParametro("C", valor(F("SEQUENCIAL_CATEGORIA_ENTRADA")))).asInt() == 0))
        recusa("Usuário não possui permissão para a Categoria escolhida! Por favor, verifique!");
    // 26. Open invoice: physical reception and freight towns.
    if (aberta) ValidaNotaAberta(ds, C(9).asInt() == 1, novo);
}

// The rules' settings for the first-generation header; what is not set here keeps the default of
// PerfilRegrasNota. With chaveSempreInterrompe, a key that disagrees with the note stops the save
// even while the header is hidden. dataRecepcaoInformativa changes only the kind of dialog that
// asks about the entry date, not the question or its answers.
PerfilRegrasNota PerfilRegrasPrimeiraGeracao() {
    PerfilRegrasNota p;
    p.parteDaTela = true;
    p.chaveSempreInterrompe = true;
    p.devolucaoAntesProdutor = true;
    p.dataRecepcaoInformativa = true;
    // BeforePost binds :cgc to the supplier code and reads the last column as the DIFAL form. The
    // filter on SITUACAO makes an inactive supplier give no row, which is why the refusal speaks
    // of both cases at once.
    p.sqlFornecedorAtivo = "SELECT /*PRG #1754*/ codigo_fornecedor, Razao_Social, UF , forma_calculo_difal  FROM KORVA_MAT.Fornecedor"
                           "\nWHERE (CODIGO_FORNECEDOR = :cgc) AND SITUACAO = 'A' ";
    p.sqlOrgaoSefaz = "SELECT /*PRG #1754*/ codigo_orgao_sefaz FROM korva_mat.estado\nWHERE UF = :uf ";
    // In Oracle the lock lasts until the transaction ends. A second connection saving its own
    // return waits here, so it draws its number after the first has committed or rolled back, and
    // the two cannot work on the numbering together.
    p.sqlTravaNumeracao =
        "begin\n  lock table /*PRG #1753*/ korva_mat.nota_saida, korva_mat.nota_entrada in exclusive mode;\nend;";
    p.sqlNumeroNota = "SELECT /*PRG #1753*/ KORVA_MAT.GERAR_NUMERO_NFE(:E,:T) NUMERO_NOTA FROM DUAL";
    return p;
}

// Gives the digits of the document a rural property issues under, from the first source that has
// any: the property's own CNPJ, then the farmer's document, then the entity's. A property that is
// not found gives empty text.
std::string DocumentoPropriedadeRural(const db::Value& propriedade) {
    const auto p = banco().query("SELECT CNPJ_PROPRIEDADE, ID_ENTIDADE FROM KORVA_PEC.PROPRIEDADE_RURAL WHERE ID_PROPRIEDADE_RURAL = :P",
                                 umParametro("P", propriedade));
    if (p.empty()) return {};
    std::string doc = shell::SoNumeros(p.rows[0][0].asString());
    // Without an entity the two remaining sources cannot be searched, so the empty text is
    // returned at once.
    if (!doc.empty() || p.rows[0][1].isNull()) return doc;
    const db::Value entidade = p.rows[0][1];
    const auto pecuarista = banco().query(
        // Only a farmer marked 0 is known by his CPF; a flag never set gives his CNPJ.
        "SELECT DECODE(POSSUI_CNPJ, 0, CPF_CNPJ, CNPJ) FROM KORVA_PEC.PECUARISTA WHERE ID_ENTIDADE = :E"
        " ORDER BY ID_PECUARISTA",
        umParametro("E", entidade));
    // Only the first farmer of the entity, by lowest id, is looked at. If his document has no
    // digits, the search falls through to the entity and does not try the next farmer.
    if (!pecuarista.empty()) doc = shell::SoNumeros(pecuarista.rows[0][0].asString());
    if (!doc.empty()) return doc;
    return shell::SoNumeros(
        banco().scalar("SELECT CPF_CNPJ FROM KORVA_VEN.ENTIDADE WHERE ID_ENTIDADE = :E", umParametro("E", entidade)).asString());
}

// For a model that requires a key, tests the presence of the key, a numeric series and the state's
// SEFAZ code, in that order, because the final comparison needs all three. For any other model the
// key is removed.
void RegrasRegistroNota::ValidaChaveEletronica(data::DataSet& ds) {
    auto& cab = c_;
    auto F = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    if (ModeloExigeChaveAcesso(ds)) {
        // A missing key, a non-numeric series or an unknown state stop the save even with the header
        // hidden; a key that disagrees with the note only warns then (`sempre` false).
        auto aviso = [&](const std::string& texto, const char* foco, bool sempre = true) {
            // The header is told of the divergence before the message and the possible abort, so
            // it knows of it whichever way the save ends.
            cab.DivergenciaEncontrada();
            ui::MessageDlg(texto, ui::mtWarning, {ui::mbOK});
            if (cab.Mostrando()) cab.Foca(foco);
            if (sempre || cab.Mostrando() || perfil_.chaveSempreInterrompe) ui::Abort();
        };
        const std::string chave = aparado(F("CHAVE_ACESSO_NFE").AsString());
        // Guards the later tests by itself, without counting on `aviso` to leave the method: a
        // blank key or a series that is not a number must not reach the comparison.
        bool segue = true;
        if (chave.empty()) {
            aviso("Para o Modelo de Documento Digitado é Obrigatório Informar a Chave de Acesso!", "Chave");
            segue = false;
        }
        double serieNum = 0;
        // The series is kept as a number for the comparison further down, so a series typed as
        // "001" is compared as 1.
        if (segue && !numeroTexto(F("SERIE").AsString(), serieNum)) {
            aviso("Para Documento Eletrônico é Permitido Apenas Série Numérica, Por Favor Verifique!", "Serie");
            segue = false;
        }
        if (segue) {
            const std::string uf = F("UF_CLIENTE_FORNECEDOR").AsString();
            const auto est = banco().query(perfil_.sqlOrgaoSefaz, umParametro("uf", db::Value(uf)));
            if (est.empty()) {
                aviso("Estado (" + uf + ") Informado no Cadastro do fornecedor, Não Informado no Cadastro de Estado, Por Favor "
                      "Verifique o Cadastro!", "Chave");
            } else if (est.rows[0][0].isNull() || est.rows[0][0].asInt() == 0) {
                // A null code and a zero code are treated alike, since the key could not be
                // compared with either.
                aviso("É Necessário informar o Código do Orgão Sefaz para o Estado " + uf +
                      ", Esse Código deve ser informado no Cadastro de estado!", "Chave");
            } else {
                // The issuer whose document the key should carry: the rural property when the note
                // names one, otherwise the supplier, and the client only when there is no
                // supplier.
                const std::string emitente = F("ID_PROPRIEDADE_RURAL").IsNull()
                    ? F(F("CODIGO_FORNECEDOR").IsNull() ? "CGC_CLIENTE" : "CGC_FORNECEDOR").AsString()
                    : DocumentoPropriedadeRural(valor(F("ID_PROPRIEDADE_RURAL")));
                const data::Variant empresa = cab.EmpresaDocumento(ds);
                // A null or zero company skips the query and passes empty text on as its document.
                const std::string empresaDoc = empresa.IsNull() || empresa.AsFloat() == 0 ? std::string()
                    : banco().scalar("SELECT KORVA.SO_NUMERO(CGC) FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E",
                                     umParametro("E", db::Value(empresa.AsFloat()))).asString();
                std::string msg;
                // The result comes back in `msg`: empty is taken as agreement, and any text is
                // shown as the warning.
                shell::ValidaChaveAcesso(chave, int(est.rows[0][0].asInt()), emitente, F("DATA_EMISSAO").AsDateTime().serial,
                                         int(F("CODIGO_MODELO_DOCUMENTO").AsFloat()), int(serieNum),
                                         int(F("NOTA_ENTRADA").AsFloat()), empresaDoc, msg);
                if (!msg.empty()) aviso(msg, "Chave", false);
            }
        }
    } else if (!F("CHAVE_ACESSO_NFE").IsNull()) {
        // A key typed before the model was changed would otherwise be stored with a document that
        // takes none.
        F("CHAVE_ACESSO_NFE").Clear();
    }
}

// The last step of BeforePost, run only for an open invoice. It may still change the entry date,
// and it refuses a freight document without its towns.
void RegrasRegistroNota::ValidaNotaAberta(data::DataSet& ds, bool recepcaoFisica, bool novo) {
    auto F = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    if (recepcaoFisica) {
        // The supplier is matched through the entity's code, and the reception must be of the same
        // company and of document type "N". Only the first row is used; with no row, the dates are
        // not compared.
        const auto r = banco().query(
            "SELECT R.ID_RECEPCAO_PRODUTO, R.DATA_RECEPCAO FROM KORVA_VEN.RECEPCAO_PRODUTO R JOIN KORVA_VEN.ENTIDADE E"
            " ON E.ID_ENTIDADE = R.ID_ENTIDADE WHERE R.NUMERO_NOTA_ENTRADA = :N AND R.SERIE = :S AND R.CODIGO_EMPRESA = :E"
            " AND R.TIPO_DOCUMENTO = 'N' AND E.CODIGO_ENTIDADE = :F",
            {{"N", valor(F("NOTA_ENTRADA"))}, {"S", valor(F("SERIE"))}, {"E", valor(F("CODIGO_EMPRESA"))},
             {"F", valor(F("CODIGO_FORNECEDOR"))}});
        // Both dates are cut to whole days, so a reception at 45000.6 agrees with an entry date of
        // 45000.
        if (!r.empty() && std::floor(r.rows[0][1].asDouble()) != std::floor(F("DATA_ENTRADA").AsDateTime().serial)) {
            const std::string id = r.rows[0][0].asString();
            const std::string data = data::FormatDateTime("dd/mm/yyyy", {r.rows[0][1].asDouble()});
            // Tested before the question below because moving the entry date would not help: it
            // would put the entry before the issue. With a reception at 45000.6, an issue date of
            // 45000 passes and 45001 is refused.
            if (F("DATA_EMISSAO").AsDateTime().serial > r.rows[0][1].asDouble())
                recusa("Atenção! Existem problemas com a Data Emissão e Entrada da Nota. A Data Emissão da Nota está maior que "
                       "a Data da Recepção Física das mercadorias! Recepção Física no. " + id + " feita na data: " + data +
                           "! Verifique!",
                       ui::mtWarning);
            // Refusing the change aborts the save, so an open invoice under such a category cannot
            // be stored with an entry day other than that of the reception found.
            if (ui::MessageDlg("Atenção! A Data Entrada da Nota está diferente da Data da Recepção Física das mercadorias! "
                               "Recepção Física no. " + id + " feita na data: " + data +
                                   "! Deseja atualizar a Data Entrada da Nota? (S/N)",
                               perfil_.dataRecepcaoInformativa ? ui::mtInformation : ui::mtConfirmation,
                               {ui::mbYes, ui::mbNo}) != ui::mrYes)
                ui::Abort();
            F("DATA_ENTRADA").SetAsDateTime({std::floor(r.rows[0][1].asDouble())});
        }
    }
    // Compared as text with the model's code, so the code has to be written exactly like this,
    // without spaces or leading zeros.
    static const std::set<std::string> transporte = {"57", "63", "67"};
    // The old situation is what counts: an invoice being closed by this very save is still
    // checked, and one that was already closed is not.
    if (transporte.count(F("CODIGO_MODELO_DOCUMENTO").AsString()) &&
        (novo || F("SITUACAO").OldValue().AsString() != "F")) {
        if (F("ORIGEM_FRETE").IsNull())
            recusa("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Origem. Por "
                   "favor, verifique!");
        if (F("DESTINO_FRETE").IsNull())
            recusa("Atenção! Para os Modelos Documento 57, 63 e 67 é obrigatório informar o campo Município Destino. Por "
                   "favor, verifique!");
    }
}

// Checks the cost object against the account first and the commitment itself last, so with both
// wrong the user sees the message about the cost object.
void RegrasRegistroNota::ValidaContaContabil(data::DataSet& ds) {
    auto F = [&ds](const char* n) -> data::Field& { return ds.FieldByName(n); };
    const shell::ContaContabil conta = c_.verifica_conta_contabil(valor(F("CODIGO_EMPENHO")));
    // An account with cost objects linked to it requires one on the note, and that one has to be
    // active and linked to this same account.
    if (conta.possui_objeto_custo >= 1 &&
        (F("CODIGO_OBJETO_CUSTO").IsNull() ||
         banco().scalar("SELECT COUNT(*) FROM KORVA_GER.OBJETO_CUSTO O JOIN KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"
                        " ON CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO WHERE O.CODIGO_OBJETO_CUSTO = :O AND O.ATIVO = 1"
                        " AND CO.CODIGO_CONTA_CONTABIL = :C",
                        parametros("O", valor(F("CODIGO_OBJETO_CUSTO")), "C", conta.codigo_conta_contabil)).asInt() == 0))
        recusa("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
    // An account that takes no cost centre cannot keep a cost object, so the field is emptied
    // without a message. The test of `encontrada` keeps the user's choice when the account was not
    // found.
    if (conta.encontrada && conta.possui_centro_custo == 0 && !F("CODIGO_OBJETO_CUSTO").IsNull()) F("CODIGO_OBJETO_CUSTO").Clear();
    // The commitment has to be active, of type 1 and tied to an account without child accounts.
    // The account may belong to the note's company or to a company that has it as a branch in
    // FILIAL. A blank commitment is not checked.
    if (!F("CODIGO_EMPENHO").IsNull() &&
        banco().scalar("SELECT COUNT(*) FROM KORVA_GER.EMPENHO EM JOIN KORVA_FIS.CONTA_CONTABIL CC ON CC.CONTA = EM.CODIGO_EMPENHO"
                       " WHERE EM.CODIGO_EMPENHO = :EMP AND EM.ATIVO = 1 AND EM.TIPO_EMPENHO_FINANCEIRO = 1"
                       " AND (CC.CODIGO_EMPRESA = :E OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL FI"
                       " WHERE FI.CODIGO_EMPRESA_FILIAL = :E))"
                       " AND KORVA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0",
                       parametros("EMP", valor(F("CODIGO_EMPENHO")), "E", valor(F("CODIGO_EMPRESA")))).asInt() == 0)
        recusa("Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário "
               "configurá-la no cadastro de Plano de Contas! ");
}

// Gives `bloqueia` two flags, whether the category and whether the company are filled in on the
// saved record. The update of the bulletins runs again at each later post of the same closed
// return and simply writes the same value.
void RegrasRegistroNota::AfterPost(data::DataSet& ds, const std::function<void(bool, bool)>& bloqueia) {
    bloqueia(!ds.FieldByName("SEQUENCIAL_CATEGORIA_ENTRADA").IsNull(),
                                         !ds.FieldByName("CODIGO_EMPRESA").IsNull());
    // A closed return marks invoiced the bulletins that name it (the screens link a bulletin by writing
    // the invoice into it).
    if (ds.FieldByName("DESCRICAO_SITUACAO").AsString() == "FECHADA" && ds.FieldByName("IMPRIME_NOTA").AsInteger() == 0 &&
        !ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull())
        banco().execute("UPDATE KORVA_VEN.BOLETIM_OCORRENCIA_DEV SET SITUACAO = 'I' WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                        {{"S", valor(ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}});
}

// Refuses to delete an invoice while a purchase order is still tied to it; the user has to remove
// the orders first.
void RegrasRegistroNota::BeforeDelete(data::DataSet& ds) {
    if (banco().scalar("SELECT COUNT(*) FROM KORVA_MAT.ORDEM_COMPRA_ENTREGUE WHERE SEQUENCIAL_NOTA_ENTRADA = :S",
                       {{"S", valor(ds.FieldByName("SEQUENCIAL_NOTA_ENTRADA"))}}).asInt() > 0)
        recusa("NÃO FOI POSSÍVEL EXCLUIR A NOTA PORQUE POSSUI ORDEM DE COMPRA. EXCLUA A ORDEM DE COMPRA ANTES DE EXCLUIR A NOTA");
}

// Walks from a complement to the note it completes, and on from there, until no further note is
// found. If 500 complements 480 and 480 complements 450, the answer is 450. With no origin at all,
// the answer is the note passed in.
TRetornoNFOrigem RegrasRegistroNota::BuscaNFOrigem(TRetornoNFOrigem NF) {
    TRetornoNFOrigem atual = NF;
    // Sequences already visited, starting with the note itself. Notes that complement each other
    // would otherwise keep the loop going for ever: from A to B and back to A, the second A is not
    // inserted and the search ends with B.
    std::set<double> vistos{NF.sequencial_nota_entrada};
    for (;;) {
        // Number, series and company come from the link just reached, while the return flag and
        // the party stay those of the first note, so the same party is searched for at each step.
        const std::optional<TRetornoNFOrigem> proxima =
            c_.ProximaNFOrigem(atual.codigo_empresa, atual.Nota_Complemento, atual.Serie_Complemento, NF.devolucao, NF.cod_cli_for);
        if (!proxima) break;
        if (!vistos.insert(proxima->sequencial_nota_entrada).second) break;
        atual = *proxima;
    }
    return atual;
}

}  // namespace invoices
