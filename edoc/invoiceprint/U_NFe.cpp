/*
 * Exports a list of invoices as NF-e text, or gathers their NF-e records for a report, with
 * gerarNFe driving the whole run. It stages the requested keys under key 1, looks each one up
 * briefly, then walks the rows of the mode's main query, and TipoEmissor decides what becomes of
 * them. Type 2 reads each invoice's details through ConsultaDaNota, has one shared
 * EscritorTextoNFe build its block, stores that block and appends it to a single file. Type 1 only
 * stages NF-e ids under key 2, which PreviewRelatorio then reports on. A failing database stage
 * throws through falhaEtapa, which puts the stage's prefix before the error and ends the run.
 */
#include "edoc/invoiceprint/U_NFe.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "edoc/txt/ArquivoTextoNFe.h"
#include "edoc/txt/ConsultasNFe.h"
#include "platform/db/Session.h"
#include "platform/db/Statement.h"
#include "platform/sys/CodePage1252.h"
#include "platform/sys/Shell.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "shell/Rotinas.h"
#include "shell/U_KORVA_ClausulaIn.h"
#include "shell/U_KORVA_Consultas.h"

namespace edoc::invoiceprint {

TF_NFe* F_NFe = nullptr;

namespace {

constexpr int kChaveNotas = txt::kChaveClausulaNotas;  // requested invoices
// The report's SQL in U_NFe_Relatorio.cpp has this key written as the literal CHAVE = 2, so the
// two must change together.
constexpr int kChaveNFe = 2;                           // their NF-e records, for the conference report

// Trims blanks, tabs and line ends on both sides; text made only of those becomes empty. With "
// 8080 " the first kept index is 2 and the last is 5, so 5 - 2 + 1 = 4 characters are copied.
std::string apara(const std::string& s) {
    const auto i = s.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return "";
    return s.substr(i, s.find_last_not_of(" \t\r\n") - i + 1);
}

// A run's stage failed: its prefix, a carriage return and what happened.
[[noreturn]] void falhaEtapa(const char* prefixo, const std::exception& e) {
    throw std::runtime_error(std::string(prefixo) + "\r" + e.what());
}

// These prefixes tell the caller which query failed. The additional information, the producer
// total and the payments share kErroInformacoes, so that prefix alone does not tell those three
// apart.
const char* const kErroNota = " - Erro ao selecionar os dados da(s) nota(s): ";
const char* const kErroInformacoes = " - Erro ao selecionar as informações adicionais da nota: ";
const char* const kErroReferencias = " - Erro ao selecionar os dados da(s) nota(s) referenciada(s): ";
const char* const kErroItens = " - Erro ao selecionar os dados do(s) item(ns) da nota: ";
const char* const kErroTitulos = " - Erro ao selecionar as informações do(s) título(s): ";
const char* const kErroLog = " - Erro ao registro de log: ";

// True for the modes whose invoices live in NOTA_SAIDA; every other mode is read from
// NOTA_ENTRADA. The look-up and the stored text both choose their table and key column through
// this test, so they stay on the same side for a given mode.
bool modoSaida(const std::string& m) { return m == "F" || m == "A" || m == "DE"; }

// The short look-up of a requested invoice: number (9 digits), series (3) and recipient (40).
std::string consultaCurta(const std::string& modo) {
    const bool saida = modoSaida(modo);
    const std::string tabela = saida ? "KORVA_MAT.NOTA_SAIDA" : "KORVA_MAT.NOTA_ENTRADA";
    const std::string chave = saida ? "SEQUENCIAL_NOTA_SAIDA" : "SEQUENCIAL_NOTA_ENTRADA";
    const std::string numero = saida ? "n.NOTA_SAIDA" : "n.NOTA_ENTRADA";
    std::string destinatario, juncao;
    // The recipient does not follow from the table: DS reads NOTA_ENTRADA yet names a customer,
    // and DE reads NOTA_SAIDA yet names a supplier. The remaining modes reach the entity through
    // the supplier.
    if (modo == "F" || modo == "A" || modo == "DS") {
        destinatario = "c.CODIGO_CLIENTE || ' - ' || c.RAZAO_SOCIAL";
        juncao = " LEFT JOIN KORVA_FIN.CLIENTE c ON c.CODIGO_CLIENTE = n.CODIGO_CLIENTE";
    } else if (modo == "DE") {
        destinatario = "f.CODIGO_FORNECEDOR || ' - ' || f.RAZAO_SOCIAL";
        juncao = " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = n.CODIGO_FORNECEDOR";
    } else {
        destinatario = "e.ID_ENTIDADE || ' - ' || e.RAZAO_SOCIAL";
        juncao = " LEFT JOIN KORVA_MAT.FORNECEDOR f ON f.CODIGO_FORNECEDOR = n.CODIGO_FORNECEDOR"
                 " LEFT JOIN KORVA_VEN.ENTIDADE e ON e.ID_ENTIDADE = f.ID_ENTIDADE";
    }
    // Number 1234 comes out as 000001234 and series 1 as 001. The joins are outer ones, so an
    // invoice without a matching customer, supplier or entity still returns a row and counts as
    // existing.
    return "SELECT /*PRG #1760*/ LPAD(" + numero + ", 9, '0') NUMERO, LPAD(NVL(TRIM(n.SERIE), ''), 3, '0') SERIE,"
           " SUBSTR(" + destinatario + ", 1, 40) DESTINATARIO FROM " + tabela + " n" + juncao +
           " WHERE n." + chave + " = :CHAVE";
}

// The block that creates or replaces an invoice's stored text.
std::string blocoArmazena(const std::string& modo) {
    const bool saida = modoSaida(modo);
    const std::string tabela = saida ? "KORVA_MAT.ARQUIVO_TEXTO_NFE" : "KORVA_MAT.ARQUIVO_TEXTO_NFE_ENTRADA";
    const std::string chave = saida ? "SEQUENCIAL_NOTA_SAIDA" : "SEQUENCIAL_NOTA_ENTRADA";
    // The row is looked for by invoice key first, so exporting an invoice again overwrites its
    // text, date and user instead of adding a second row. NOTA appears several times in the block
    // but is one named bind.
    return "DECLARE v_existe NUMBER; BEGIN"
           " SELECT COUNT(*) INTO v_existe FROM " + tabela + " WHERE " + chave + " = :NOTA;"
           " IF v_existe > 0 THEN"
           " UPDATE " + tabela + " SET NFE = :NFE, DATA_CRIACAO = SYSDATE, USUARIO_CRIACAO = USER WHERE " + chave +
           " = :NOTA;"
           " ELSE"
           " INSERT INTO " + tabela + " (" + chave + ", NFE, DATA_CRIACAO, USUARIO_CRIACAO)"
           " VALUES (:NOTA, :NFE, SYSDATE, USER);"
           " END IF; END;";
}

// A note column as a bound value: a number when the whole text is one, else the text (empty: null).
[[gnu::noinline]] db::Value valorDe(const std::optional<std::string>& v) {
    // A missing column and an empty one are both bound as null, so a query never receives an empty
    // text from here.
    if (!v || v->empty()) return db::Value();
    char* fim = nullptr;
    // strtod must consume the whole text for it to count as a number: "1250" binds 1250, while
    // "12A" stops at the A and stays text. Leading zeros are lost on the way, so "007" binds 7.
    const double d = std::strtod(v->c_str(), &fim);
    if (fim && *fim == '\0') return db::Value::real(d);
    return db::Value::text(*v);
}

// One of the note's other queries, prepared once per run and bound per note from the note row's
// columns of the same name (and the mode).
class ConsultaDaNota {
public:
    ConsultaDaNota(db::Session& s, const char* sql, const std::string& modo, const char* prefixo) : prefixo_(prefixo) {
        // A mode may have no query of this kind. The statement then stays unset and Le hands back
        // an empty list, so gerarNFe needs no test per mode.
        if (!sql) return;
        try {
            // Preparing here means that a faulty query ends the run before the first invoice is
            // processed. The mode is the same for all invoices and is bound only here; Le skips
            // that parameter.
            consulta_.emplace(s.prepare(sql));
            for (auto& p : consulta_->parameterNames())
                if (p == "MODO" || p == "modo") consulta_->bind(p, db::Value(modo));
        } catch (const std::exception& e) {
            falhaEtapa(prefixo_, e);
        }
    }
    void Le(const txt::Linha& nota, std::vector<txt::Linha>& linhas) {
        // The caller reuses one list for several queries and invoices, so it is emptied even when
        // there is no query to run; otherwise rows of the previous read would be taken for this
        // one's.
        linhas.clear();
        if (!consulta_) return;
        try {
            consulta_->reset();
            for (auto& p : consulta_->parameterNames()) {
                // Note columns are looked up by upper-case name, so :nota_x in the SQL takes the
                // value of column NOTA_X, while the bind itself keeps the spelling the statement
                // reported.
                std::string maiusculo = p;
                for (auto& c : maiusculo) c = char(std::toupper(static_cast<unsigned char>(c)));
                if (maiusculo != "MODO") consulta_->bind(p, valorDe(nota.Valor(maiusculo)));
            }
            while (consulta_->next()) linhas.push_back(txt::LinhaDaConsulta(*consulta_));
        } catch (const std::exception& e) {
            falhaEtapa(prefixo_, e);
        }
    }

private:
    std::optional<db::Statement> consulta_;
    const char* prefixo_;
};

// The user name and the shipment suffix of the file name lose what a file name cannot hold.
std::string semReservados(const std::string& s) {
    // For example "A/B:1" becomes "AB1". The slash matters most, as it would otherwise be read as
    // a folder separator when the path is put together. strchr also matches the terminator, so a
    // zero character is dropped too.
    std::string r;
    for (char c : s)
        if (!std::strchr("\\/:*?\"<>|", c)) r += c;
    return r;
}

// Pads to at least two digits, 7 giving "07"; longer numbers are not cut.
std::string doisDigitos(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return b;
}

}  // namespace

TF_NFe::TF_NFe(ui::Component* owner) : ui::Form(owner, "TF_NFe") {
    SetName("F_NFe");
    SetCaption(" Nota Fiscal Eletrônica");
    Width = 360;
    Height = 130;
    lblBuscandoNFs = ui::make<ui::Label>(this, "lblBuscandoNFs", this);
    lblMontandoNFe = ui::make<ui::Label>(this, "lblMontandoNFe", this);
    lblMontandoNFe->SetCaption("Montando estrutura do arquivo NFe");
    lblGravandoNFe = ui::make<ui::Label>(this, "lblGravandoNFe", this);
    lblGravandoNFe->SetCaption("Gravando arquivo NFe");
    for (auto* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe}) l->SetVisible(false);
    GaugeProgressao = ui::make<ui::ProgressBar>(this, "GaugeProgressao", this);
    GaugeProgressao->Step = 1;
    // Adds bands and SQL text to members that start empty, so it has to run exactly once per form.
    MontaRelatorio();
    F_NFe = this;
}

TF_NFe::~TF_NFe() {
    // Cleared only if it still points to this form, so destroying an older instance leaves a newer
    // one reachable.
    if (F_NFe == this) F_NFe = nullptr;
}

// Marks a stage as current or done. Setting bold also shows the label, but clearing bold leaves it
// visible, so finished stages stay listed. The export occupies the thread that called it, and
// pumping the messages here is what lets the window repaint between stages; other waiting events
// are handled at that moment as well.
void TF_NFe::Negrito(ui::Label* l, bool negrito) {
    l->Font_.bold = negrito;
    if (negrito) l->SetVisible(true);
    ui::application().ProcessMessages();
}

ConfiguracaoEmissor TF_NFe::LeConfiguracao() {
    ConfiguracaoEmissor c;
    db::Session& s = db::database("Data_Base");
    const auto r = s.query(
        "SELECT /*PRG #1760*/ PASTA_DESTINO_NFE, IDENTIFICACAO_AMBIENTE_NFE, IP_NFE, PORTA_NFE, TIPO_EMISSOR,"
        " IMPRIME_DANFE_CONFERENCIA FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :EMPRESA",
        {{"EMPRESA", db::Value(shell::EmpresaAtual().AsFloat())}});
    if (r.rows.empty()) return c;
    // Columns are read by position, so the order of the SELECT list and these indexes must stay in
    // step. Ip and Porta are trimmed because they are joined into the address that is opened for
    // transmitting.
    const auto& l = r.rows[0];
    c.PastaDestino = l[0].asString();
    c.Ambiente = int(l[1].asInt());
    c.Ip = apara(l[2].asString());
    c.Porta = apara(l[3].asString());
    c.TipoEmissor = int(l[4].asInt());
    c.ImprimeDanfeConferencia = int(l[5].asInt());
    return c;
}

void TF_NFe::gerarNFe(const TNronf& nronf, int count, const std::string& tpnf, double nfini, int funcaoEmissor) {
    // Refused before anything is staged: more keys than a run holds, or a mode without queries.
    if (count < 0 || count > kMaximoNotasNFe)
        throw std::runtime_error("Não é possível gerar o arquivo NF-e de mais de " + std::to_string(kMaximoNotasNFe) +
                                 " notas de uma vez.");
    const txt::ConsultasModo* consultas = txt::ConsultasDoModo(tpnf);
    if (!consultas) throw std::runtime_error("O modo de exportação NF-e \"" + tpnf + "\" não existe.");

    // 1. The run's keys and the progress.
    const TNronf chaves = nronf;
    GaugeProgressao->Max = count;
    GaugeProgressao->Position = 0;
    lblBuscandoNFs->SetCaption(count < 2 ? "Buscando dados da Nota Fiscal" : "Buscando dados das Notas Fiscais");
    // A form used for an earlier run still shows that run's stage labels, count and file name, so
    // they are reset before anything can fail in the database.
    for (auto* l : {lblBuscandoNFs, lblMontandoNFe, lblGravandoNFe}) l->SetVisible(false);
    QuantidadeNotas = 0;
    NomeArquivo.clear();

    // 2. The issuer settings.
    Configuracao = LeConfiguracao();
    db::Session& banco = db::database("Data_Base");

    // 3. The requested invoices, staged under key 1, and those that exist.
    TMnota solicitadas, escritas, naoEscritas;
    // Keys of the previous run are still staged at this point and would be selected together with
    // the new ones.
    shell::LimpaClausulaIn(kChaveNotas);
    {
        auto curta = banco.prepare(consultaCurta(tpnf));
        for (int i = 0; i < count; ++i) {
            // Every requested key is staged, but only keys that the short look-up finds enter
            // solicitadas. A key with no invoice behind it is therefore not reported as unwritten
            // later.
            shell::InsereClausulaIn(kChaveNotas, data::Variant(chaves[i]));
            curta.reset();
            curta.bind("CHAVE", db::Value(chaves[i]));
            if (curta.next())
                solicitadas.push_back({db::oracleNumberText(chaves[i]), curta.value(0).asString(),
                                       curta.value(1).asString(), curta.value(2).asString()});
        }
    }

    // 4-5. The mode's queries.
    lblBuscandoNFs->SetVisible(true);
    Negrito(lblBuscandoNFs, true);
    std::optional<db::Statement> nota;
    std::shared_ptr<const txt::Linha::Nomes> nomesNota;
    bool temNota = false;
    try {
        nota.emplace(banco.prepare(consultas->Nota));
        const auto conf = txt::ConfiguracaoTextoNFe::DasConfiguracoes();
        for (auto& p : nota->parameterNames()) {
            if (p == "EMPRESAS_SIF") {
                // The list is enclosed by commas as well as separated by them: entries A and B
                // give ",A,B,", and no entries give ",". Searching for ",A," then matches a whole
                // entry and never part of a longer one.
                std::string lista = ",";
                for (auto& cnpj : conf.EmpresasSif) lista += cnpj + ",";
                nota->bind(p, db::Value(lista));
            } else if (p == "CNPJ_PRODUTOR_1") nota->bind(p, db::Value(conf.CnpjProdutor1));
            else if (p == "NOME_PRODUTOR_1") nota->bind(p, db::Value(conf.NomeProdutor1));
            else if (p == "CNPJ_PRODUTOR_2") nota->bind(p, db::Value(conf.CnpjProdutor2));
            else if (p == "NOME_PRODUTOR_2") nota->bind(p, db::Value(conf.NomeProdutor2));
        }
        // The first row is fetched inside the try because executing the query can fail as well.
        // The loops below start on this row, which is why they are do-while loops that fetch at
        // the end.
        temNota = nota->next();
    } catch (const std::exception& e) {
        falhaEtapa(kErroNota, e);
    }

    // 6. The invoices.
    if (temNota) {
        if (funcaoEmissor == 1) {
            Show();
            Negrito(lblBuscandoNFs, false);
            Negrito(lblMontandoNFe, true);
        }
        // A run that ended in an error never reached the clearing at the end, so ids it staged
        // could still be here and would join this report.
        shell::LimpaClausulaIn(kChaveNFe);
        const int tipo = Configuracao.TipoEmissor;
        // Wraps the later fetches so that they fail with the same prefix as the first. falhaEtapa
        // does not return, so the catch branch needs no value.
        auto proxima = [&] {
            try {
                return nota->next();
            } catch (const std::exception& e) {
                falhaEtapa(kErroNota, e);
            }
        };
        // For the web issuer no text is built: the ids are staged for the report, and neither the
        // gauge nor QuantidadeNotas moves.
        if (tipo == 1) {
            do {
                const txt::Linha n = txt::LinhaDaConsulta(*nota);
                shell::InsereClausulaIn(kChaveNFe, data::Variant(valorDe(n.Valor("ID_NOTA_FISCAL")).asDouble()));
            } while (proxima());
        } else {
            ConsultaDaNota itens(banco, consultas->Itens, tpnf, kErroItens);
            ConsultaDaNota referencias(banco, consultas->Referencias, tpnf, kErroReferencias);
            ConsultaDaNota titulos(banco, consultas->Titulos, tpnf, kErroTitulos);
            ConsultaDaNota informacoes(banco, consultas->InformacoesAdicionais, tpnf, kErroInformacoes);
            ConsultaDaNota totalNfp(banco, consultas->TotalNfp, tpnf, kErroInformacoes);
            ConsultaDaNota pagamentos(banco, consultas->Pagamentos, tpnf, kErroInformacoes);
            std::optional<db::Statement> armazena;
            // One writer serves the whole run because it carries the running number that starts
            // from nfini; a new one per invoice would start the numbering over.
            txt::EscritorTextoNFe escritor(tpnf, nfini, Configuracao.Ambiente);
            // The lower bound starts at the largest nine-digit number and the upper one at zero,
            // so the first invoice sets both. Numbers 120, 118 and 125 end as 118 and 125 in the
            // file name.
            long long menor = 999999999, maior = 0;
            std::string sufixoRomaneio, corpo;
            std::vector<txt::Linha> linhas;
            do {
                txt::DadosNotaNFe d;
                d.Nota = txt::LinhaDaConsulta(*nota);
                shell::InsereClausulaIn(kChaveNFe, data::Variant(valorDe(d.Nota.Valor("ID_NOTA_FISCAL")).asDouble()));
                GaugeProgressao->StepIt();
                ++QuantidadeNotas;
                // Only the key is filled in, since that is all the comparison with the requested
                // invoices uses.
                escritas.push_back({d.Nota.Texto("SEQUENCIAL_NOTA"), "", "", ""});
                // The additional information, the producer invoices and the settlement payments.
                informacoes.Le(d.Nota, linhas);
                for (auto& l : linhas) d.InformacoesAdicionais.push_back(l.Texto("OBSERVACAO"));
                totalNfp.Le(d.Nota, linhas);
                // Only the first row supplies the total; with no row the field keeps its initial
                // state.
                if (!linhas.empty()) d.TotalNfp = linhas.front().Valor("NFP_VALOR_TOTAL");
                pagamentos.Le(d.Nota, d.Pagamentos);
                referencias.Le(d.Nota, d.Referencias);
                itens.Le(d.Nota, d.Itens);
                titulos.Le(d.Nota, d.Titulos);
                if (tipo == 2) {
                    // The number the block writes (numbering advances the start number once).
                    const long long numero = txt::EscritorTextoNFe(escritor).NumeroNota(d.Nota);
                    menor = std::min(menor, numero);
                    maior = std::max(maior, numero);
                    const std::string bloco = escritor.Bloco(d);
                    // Each invoice overwrites the suffix, so the file name carries the
                    // SEQUENCIAL_ROMANEIO of the last one read.
                    if (tpnf == "F") sufixoRomaneio = "(Romaneio_" + d.Nota.Texto("SEQUENCIAL_ROMANEIO") + ")";
                    try {
                        // Prepared at the first invoice and reused for the rest. The text is
                        // stored invoice by invoice, before the common file is written, so a
                        // failure to save the file comes after these statements have run.
                        if (!armazena) armazena.emplace(banco.prepare(blocoArmazena(tpnf)));
                        armazena->reset();
                        armazena->bind("NOTA", valorDe(d.Nota.Valor("SEQUENCIAL_NOTA")));
                        armazena->bind("NFE", db::Value(txt::EscritorTextoNFe::TextoArmazenado(bloco)));
                        armazena->execute();
                    } catch (const std::exception& e) {
                        falhaEtapa(kErroLog, e);
                    }
                    corpo += bloco;
                } else {
                    escritor.NumeroNota(d.Nota);
                    (void)escritor.TextoComplementar(d);
                }
            } while (proxima());

            Negrito(lblMontandoNFe, false);
            Negrito(lblGravandoNFe, true);
            if (tipo == 2) {
                shell::PartesDataHora p{};
                shell::DecodificaDataHora(p, shell::DataHoraServidor());
                // Numbers 118 to 125 begin the name as "NFe_118-125_". The date parts follow in
                // the order 2, 1, 0, 3, 4, 5, each padded to two digits except part 0.
                NomeArquivo = "NFe_" + std::to_string(menor) + "-" + std::to_string(maior) + "_" +
                              semReservados(shell::UsuarioBanco()) + "_" + doisDigitos(p[2]) + doisDigitos(p[1]) +
                              std::to_string(p[0]) + doisDigitos(p[3]) + doisDigitos(p[4]) + doisDigitos(p[5]) +
                              semReservados(sufixoRomaneio) + ".txt";
                const std::string pasta = Configuracao.PastaDestino;
                const std::string caminho = pasta + "/" + NomeArquivo;
                // The heading needs the final invoice count, so the file is put together only
                // after the loop. Three invoices give "NOTA FISCAL|3|" and a carriage return,
                // followed by the blocks.
                const std::string texto = "NOTA FISCAL|" + std::to_string(QuantidadeNotas) + "|\r" + corpo;
                const std::string bytes = sys::EncodeWindows1252(texto).bytes;
                std::ofstream f(caminho, std::ios::binary | std::ios::trunc);
                if (f) f.write(bytes.data(), std::streamsize(bytes.size()));
                // Closing flushes the buffered bytes, so a full disk may show up only here.
                // Testing the stream afterwards covers opening, writing and closing at once,
                // before success is announced.
                if (f) f.close();
                if (!f) {
                    // errno is read first, because building the message could change it.
                    const std::string motivo = std::strerror(errno);
                    throw std::runtime_error(" - Erro ao salvar o arquivo: " + NomeArquivo + "\rVerifique se o caminho " +
                                             pasta + " está acessível.\r" + motivo);
                }
                ui::MessageDlg("Arquivo " + NomeArquivo + " gerado com sucesso!\rSalvo em: " + pasta,
                               ui::mtInformation, {ui::mbOK});
            }
            Negrito(lblGravandoNFe, false);
        }
    }

    // 7. The requested invoices that were not written.
    if (Configuracao.TipoEmissor == 2) {
        for (auto& s : solicitadas) {
            bool escrita = false;
            // Keys are compared as text, so oracleNumberText and the SEQUENCIAL_NOTA column must
            // spell a number alike. A key requested twice is matched, or listed, twice.
            for (auto& e : escritas) escrita = escrita || e[0] == s[0];
            if (!escrita) naoEscritas.push_back({s[0], "Nota: " + s[1], "Série: " + s[2], "Destinatário: " + s[3]});
        }
        if (!naoEscritas.empty()) {
            ui::Freed<TF_NFe_Msg> msg(ui::createForm<TF_NFe_Msg>(this));
            // The run limit of 200 invoices keeps the size well within a short.
            msg->preencher_grid(naoEscritas, short(naoEscritas.size()));
            msg->ShowModal();
        }
    }

    // 8-10. The conference report and the transmit question.
    Close();
    if (funcaoEmissor == 1 && Configuracao.ImprimeDanfeConferencia == 1) {
        // The report selects its invoices by key 2 and must finish before that key is cleared
        // below. The count it returns then guards the question, so nothing is offered for
        // transmission when the report found no invoice.
        const int notas = PreviewRelatorio();
        if (Configuracao.TipoEmissor == 1 && notas > 0 &&
            ui::MessageDlg("NF-e(s) gerada(s) com sucesso!\rDeseja transmití-la(s)?", ui::mtConfirmation,
                           {ui::mbYes, ui::mbNo}) == ui::mrYes)
            sys::shell().execute({"open", "http://" + Configuracao.Ip + ":" + Configuracao.Porta + "/korva-nfe/", "",
                                  sys::ShowWindow::Normal});
    }

    // 11. Key 2 is cleared; key 1 stays until the next run.
    shell::LimpaClausulaIn(kChaveNFe);
}

}  // namespace edoc::invoiceprint
