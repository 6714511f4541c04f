/*
 * Lists received invoices that have a stored XML and copies the ticked ones to disk, one file per
 * invoice. B_GravaClick checks the ticks and the base path, asks for confirmation and walks the
 * rows through a GravacaoXml, which works out the company and month folders and hands each
 * document to the current DiscoExportacao. That disk is the real one unless InstalaDiscoExportacao
 * put another in its place. The sync comes after the last row and before the success message, so
 * an error thrown during the run skips that message. The ticks are cached edits of the query and
 * start again at 0 when it is reopened.
 */
#include "invoices/list/U_Nota_Entrada_ExportarXml.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "invoices/rules/CriaControle.h"
#include "invoices/list/MarcacaoLinhas.h"
#include "invoices/list/U_Nota_Entrada_Novo_Sql.h"
#include "platform/data/FormatSettings.h"
#include "platform/ui/Dialogs.h"
#include "shell/U_KORVA_Controles.h"

namespace invoices {

namespace fs = std::filesystem;

namespace {

// The LEFT JOIN keeps a company that has no fiscal parameters in the list, with a NULL path. Row
// 0, "<Todas>", is the default of EmpresaLista: it lists invoices of several companies but carries
// neither path nor tax number, so it gives no folder to export to.
std::string SqlEmpresas() {
    // TO_CHAR with '09' reserves a place for the sign, so company 5 reads "( 05) " followed by its
    // name.
    return "SELECT /*PRG #2190*/ E.CODIGO_EMPRESA, '(' || TO_CHAR(E.CODIGO_EMPRESA, '09') || ') ' || E.RAZAO_SOCIAL RAZAO_SOCIAL,\n"
           " P.CAMINHO_BASE caminho_base, E.CGC\n"
           "FROM KORVA_FIS.EMPRESA E\n"
           " LEFT JOIN KORVA_FIS.PARAMETRO_LIVROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
           "WHERE KORVA.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1\n"
           "UNION ALL SELECT 0, '<Todas>', NULL, NULL FROM DUAL\n"
           "ORDER BY 2";
}

// The inner JOIN on the access key is what limits the list to invoices with a stored XML. CHECK
// starts at 0 and is the tick the grid edits; CHAVE and DOWNLOAD are what GravacaoXml reads for
// the file name and content. When the supplier has no tax number, code and name come from the
// customer instead.
std::string SqlNotas() {
    // Company 0 lifts the company condition, yet EMPRESAS_PERMITIDAS still limits the rows. TRUNC
    // on the entry date lets an invoice entered at 15:00 on the final day count, since the bounds
    // are whole days. Keep the order by entry date: GravacaoXml remembers just one month folder
    // and counts on neighbours sharing it.
    return "SELECT /*PRG #2190*/ 0 \"CHECK\", N.CODIGO_EMPRESA,\n"
           " NVL(MD.CODIGO, MDC.CODIGO) CODIGO_MODELO_DOCUMENTO,\n"
           " N.ESPECIE, N.SERIE, N.NOTA_ENTRADA,\n"
           " SUBSTR(DECODE(NFE.EMITENTE, 0, KORVA_NFE.DESCRICAO_SITUACAO(NFE.SITUACAO, 'NF'),"
           " KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NE')), 1, 255) DESC_SITUACAO,\n"
           " DECODE(NFE.EMITENTE, 0, KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(NFE.FORMA_EMISSAO, 1)), NULL) DESC_FORMA_EMISSAO,\n"
           " N.SEQUENCIAL_CATEGORIA_ENTRADA,\n"
           " DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,\n"
           " DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_CLIENTE_FORNECEDOR,\n"
           " N.DATA_EMISSAO, N.DATA_ENTRADA, N.VALOR_TOTAL, N.CHAVE_ACESSO_NFE,\n"
           " DECODE(NFE.ID_NOTA_FISCAL, NULL, NULL, NFE.USUARIO_CRIACAO || ' ' || TO_CHAR(NFE.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI:SS')) CRIACAO,\n"
           " DECODE(N.IMPORTADA, 1, 'Sim', 'Não') IMPORTADA_D, N.SITUACAO, N.SEQUENCIAL_NOTA_ENTRADA,\n"
           " " + sql::DecodeEvento("HM.EVENTO") + " ULTIMO_EVENTO,\n"
           " DECODE(HM.EVENTO, 'CO', 'Sim/Confirmado', '1', 'Sim/Confirmado', NULL, NULL, 'Sim') MDE,\n"
           " X.ARQUIVO_XML DOWNLOAD, X.CHAVE\n"
           "FROM KORVA_MAT.NOTA_ENTRADA N\n"
           " JOIN KORVA_FIS.MDE_XMLNFE X ON X.CHAVE = N.CHAVE_ACESSO_NFE\n"
           " LEFT JOIN KORVA_MAT.CATEGORIA_NOTA_ENTRADA CAT ON CAT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA\n"
           " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD\n"
           " LEFT JOIN KORVA_FIS.MODELO_DOCUMENTO_EFD MDC ON MDC.ID_MODELO_DOCUMENTO_EFD = CAT.ID_MODELO_DOCUMENTO_EFD\n"
           " LEFT JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR\n"
           " LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = N.CODIGO_CLIENTE\n"
           " LEFT JOIN KORVA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
           " LEFT JOIN KORVA_NFE.HISTORICO_MANIFESTO HM ON HM.ID_HISTORICO_MANIFESTO = " +
           sql::UltimoManifestoRegistrado("N.CHAVE_ACESSO_NFE") + "\n"
           "WHERE (N.CODIGO_EMPRESA = :CODIGO_EMPRESA OR :CODIGO_EMPRESA = 0)\n"
           " AND TRUNC(N.DATA_ENTRADA) BETWEEN :DATA_INICIAL AND :DATA_FINAL\n"
           " AND N.ORIGEM IN ('M', 'D', 'R', 'A')\n"
           " AND N.CODIGO_EMPRESA IN (SELECT CODIGO_EMPRESA FROM TABLE(KORVA.EMPRESAS_PERMITIDAS()))\n"
           " AND NOT EXISTS (SELECT 1 FROM KORVA_VEN.DEVOLUCAO_CLIENTE DC WHERE DC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)\n"
           "ORDER BY N.DATA_ENTRADA, N.SEQUENCIAL_NOTA_ENTRADA";
}

// The access key comes from an outside document; as a file name it must not climb out of its folder
// or reach another one.
bool nomeSimples(const std::string& nome) {
    // The length 3 is given because the set holds a NUL, which would otherwise end the literal
    // after the backslash. Names that merely begin with dots, such as "..a", pass.
    return !nome.empty() && nome != "." && nome != ".." && nome.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The company's tax number is usually stored formatted ("11.222.333/0001-81"), and its slash makes
// two folder levels, as it always did where these folders are read; a part that is empty, "." or
// ".." would leave the base folder and is refused.
std::optional<fs::path> pastaDoCnpj(const std::string& cgc) {
    // With "11.222.333/0001-81" (18 characters) the first turn takes "11.222.333" and moves inicio
    // to 11, the second takes "0001-81" and moves it to 19, which ends the loop.
    fs::path pasta;
    std::size_t inicio = 0;
    // The test is <= so that an empty text and a trailing slash still give one last, empty part,
    // which is refused: "123/" reaches inicio 4 with size 4.
    while (inicio <= cgc.size()) {
        // Without a further separator find_first_of gives npos, which min cuts down to the text's
        // end.
        const std::size_t fim = std::min(cgc.find_first_of("/\\", inicio), cgc.size());
        const std::string parte = cgc.substr(inicio, fim - inicio);
        if (!nomeSimples(parte)) return std::nullopt;
        pasta /= parte;
        inicio = fim + 1;
    }
    return pasta;
}

// The error number comes in as an argument because errno may change between the failing call and
// this one, for instance through a close or unlink.
[[noreturn]] void falhaArquivo(const std::string& acao, const fs::path& caminho, int erro) {
    throw std::runtime_error("Não foi possível " + acao + " \"" + caminho.string() + "\": " + ::strerror(erro));
}

// Written beside the final name and renamed into place, so a failed write never leaves half a
// document under the name a reader would take for the invoice's XML. Not flushed file by file: the
// run syncs the whole disk once at its end, before it reports success. A folder that is no folder
// when the file is made (removed while the export ran) goes through `refazPasta` once, which makes
// it again or says why it cannot.
void gravaInteiro(const fs::path& arquivo, std::string_view conteudo, const std::function<void()>& refazPasta) {
    // Together with the process id this gives each attempt a new temporary name.
    static unsigned contador = 0;
    fs::path temporario;
    int fd = -1;
    bool refeita = false;
    // Ends with an open descriptor, or after 100 names that were all taken; other errors throw
    // from inside.
    for (int tentativa = 0; fd < 0 && tentativa < 100; ++tentativa) {
        // The same folder as the target, since a rename cannot cross file systems. "NF35.xml" in
        // process 4120 at count 7 becomes ".NF35.xml.4120.7.tmp".
        temporario = arquivo.parent_path() /
                     ("." + arquivo.filename().string() + "." + std::to_string(::getpid()) + "." + std::to_string(++contador) + ".tmp");
        // O_EXCL refuses an existing name, link included, so a file left by another run is not
        // written into.
        fd = ::open(temporario.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        // Just one remake is allowed: a second ENOENT or ENOTDIR falls through to the throw below
        // instead of looping.
        if (fd < 0 && (errno == ENOENT || errno == ENOTDIR) && !refeita) {
            refeita = true;
            refazPasta();
            continue;
        }
        if (fd < 0 && errno != EEXIST) falhaArquivo("gravar o arquivo", arquivo, errno);
    }
    // Still no descriptor here means the attempts ran out on names already taken, hence the fixed
    // EEXIST.
    if (fd < 0) falhaArquivo("gravar o arquivo", arquivo, EEXIST);
    std::size_t feito = 0;
    int erro = 0;
    // A write may take fewer bytes than asked, so feito advances by what was accepted. Empty
    // content skips the loop and yields an empty file.
    while (feito < conteudo.size() && erro == 0) {
        const ssize_t n = ::write(fd, conteudo.data() + feito, conteudo.size() - feito);
        // An interrupted write is no failure; the loop tries the same bytes again.
        if (n < 0 && errno != EINTR) erro = errno;
        if (n > 0) feito += std::size_t(n);
    }
    // Closed on failure too. An error reported at closing counts, but does not replace an earlier
    // one.
    if (::close(fd) != 0 && erro == 0) erro = errno;
    // The rename replaces an existing file in one step, so a reader sees either the old document
    // or the new one.
    if (erro == 0 && ::rename(temporario.c_str(), arquivo.c_str()) != 0) erro = errno;
    // The temporary is removed on failure, while the saved number still names the original cause.
    if (erro != 0) {
        ::unlink(temporario.c_str());
        falhaArquivo("gravar o arquivo", arquivo, erro);
    }
}

// A folder that exists already is no error, so callers may ask again freely. The error_code form
// lets the failure take the same message shape as the file errors.
void criaPastaReal(const fs::path& pasta) {
    std::error_code ec;
    fs::create_directories(pasta, ec);
    if (ec) falhaArquivo("criar a pasta", pasta, ec.value());
}

// A regular file of exactly these bytes, read without following a link at the name.
bool mesmoConteudo(const fs::path& arquivo, std::string_view conteudo) {
    // O_NONBLOCK keeps the open from waiting when the name is a pipe. A missing file, a link or a
    // refused open all answer false, which sends the caller on to write the document.
    const int fd = ::open(arquivo.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    // The size is compared first, so files of another length are told apart without reading them.
    bool igual = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && std::size_t(info.st_size) == conteudo.size();
    char bloco[65536];
    // Compares block by block and stops at the first difference: 150,000 bytes take full reads of
    // 65,536 twice and then 18,928.
    for (std::size_t lido = 0; igual && lido < conteudo.size();) {
        const ssize_t n = ::read(fd, bloco, std::min(sizeof bloco, conteudo.size() - lido));
        if (n < 0 && errno == EINTR) continue;
        // End of file before the expected size means the file shrank after fstat; it counts as
        // different.
        if (n <= 0) {
            igual = false;
            break;
        }
        igual = std::memcmp(bloco, conteudo.data() + lido, std::size_t(n)) == 0;
        lido += std::size_t(n);
    }
    ::close(fd);
    return igual;
}

// Puts the functions above behind the DiscoExportacao interface; it holds no state.
class DiscoDoSistema : public DiscoExportacao {
public:
    bool jaGravado(const fs::path& arquivo, std::string_view conteudo) override { return mesmoConteudo(arquivo, conteudo); }
    void criaPasta(const fs::path& pasta) override { criaPastaReal(pasta); }
    void grava(const fs::path& arquivo, std::string_view conteudo, const std::function<void()>& refazPasta) override {
        gravaInteiro(arquivo, conteudo, refazPasta);
    }
    // One sync of the file system the folder is on: the documents' data and the folder entries
    // they were renamed into, all at once.
    void sincroniza(const fs::path& pasta) override {
        // syncfs takes any descriptor on the file system, so the folder itself serves.
        const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) falhaArquivo("gravar no disco os arquivos de", pasta, errno);
        // The error is saved before close, which could overwrite errno.
        const int erro = ::syncfs(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (erro != 0) falhaArquivo("gravar no disco os arquivos de", pasta, erro);
    }
};

// Not owned here; nullptr stands for the real disk.
DiscoExportacao* discoInstalado = nullptr;

// Asked at each operation, so a newly installed disk takes effect from the next call on.
DiscoExportacao& disco() { return discoInstalado ? *discoInstalado : DiscoReal(); }

// Both the first making of a month folder and its remaking from grava pass here, and so reach the
// installed disk.
void criaPasta(const fs::path& pasta) { disco().criaPasta(pasta); }

// One export's writing of the ticked invoices' XML into base/CGC/yyyy-mm/NF<key>.xml. A file already
// there is left as it is when it holds the stored document, else written again (one a power loss
// left empty, or cut). The company's folder is worked out at the first ticked invoice and the month
// folder made when it changes: the rows come in entry-date order, so most share the last one's.
class GravacaoXml {
public:
    // Checks nothing yet: an unusable tax number is reported by the first exporta.
    GravacaoXml(std::string base, std::string cgc) : base_(std::move(base)), cgc_(std::move(cgc)) {}

    // Expects the dataset to stand on the invoice to write. An error is thrown and not swallowed,
    // so the caller's run stops there.
    void exporta(data::DataSet& nota) {
        const std::string chave = nota.FieldByName("CHAVE").AsString();
        // Comes before the key's check, so a bad tax number is reported ahead of a bad key.
        const fs::path& empresa = pastaDaEmpresa();
        if (!nomeSimples(chave))
            throw std::runtime_error("A chave de acesso \"" + chave + "\" da nota " + nota.FieldByName("NOTA_ENTRADA").AsString() +
                                     " não pode ser usada como nome de arquivo. Exportação interrompida.");
        // An entry date of 15 March 2024 gives the folder "2024-03".
        const fs::path pasta = empresa / data::FormatDateTime("yyyy-mm", nota.FieldByName("DATA_ENTRADA").AsDateTime());
        if (pasta != pastaFeita_) {
            criaPasta(pasta);
            // Remembered after criaPasta returned: if that throws, the next call tries to make the
            // folder again.
            pastaFeita_ = pasta;
        }
        const fs::path arquivo = pasta / ("NF" + chave + ".xml");
        // The stored text as the dataset holds it, not copied first when it is a text already.
        const data::Field& xml = nota.FieldByName("DOWNLOAD");
        // With a text value the view points into the field itself, so the dataset must stay on
        // this row until grava returns.
        const std::string* texto = xml.Value().StringPtr();
        // Must be a named local: conteudo may point into it for the rest of the method.
        const std::string copia = texto ? std::string() : xml.AsString();
        const std::string_view conteudo = texto ? std::string_view(*texto) : std::string_view(copia);
        if (disco().jaGravado(arquivo, conteudo)) return;
        // The lambda takes pasta by reference, which is enough because it is called during grava
        // and not kept.
        disco().grava(arquivo, conteudo, [&] { criaPasta(pasta); });
    }

    // What the run wrote, on the disk before it is reported written.
    void sincroniza() {
        // Without an exported invoice there is no company folder and nothing to sync.
        if (empresa_) disco().sincroniza(*empresa_);
    }

private:
    // Computed once and cached. If the tax number is refused the cache stays empty and the message
    // names the value found.
    const fs::path& pastaDaEmpresa() {
        if (!empresa_) {
            const std::optional<fs::path> cnpj = pastaDoCnpj(cgc_);
            if (!cnpj)
                throw std::runtime_error("O CNPJ da empresa \"" + cgc_ +
                                         "\" não pode ser usado como nome de pasta. Exportação interrompida.");
            empresa_ = fs::path(base_) / *cnpj;
        }
        return *empresa_;
    }

    std::string base_, cgc_;
    // Empty until the first ticked invoice, which is also how sincroniza knows whether anything
    // was handled.
    std::optional<fs::path> empresa_;
    fs::path pastaFeita_;  // the month folder made (or found there) last
};

// Drops the time of day: 15 March 14:30 becomes 15 March 00:00. An empty box counts as day 0.
double dia(const ui::DateEdit& e) { return std::floor(e.Date().value_or(0)); }

}  // namespace

DiscoExportacao& DiscoReal() {
    // Built at the first call and the same object afterwards.
    static DiscoDoSistema real;
    return real;
}

// The pointer is kept as it is, so the disk passed must outlive its use, or be taken out with
// nullptr first.
void InstalaDiscoExportacao(DiscoExportacao* d) { discoInstalado = d; }

// No query is opened here. AtualizaDados does that, once the caller has set EmpresaLista.
TF_Nota_Entrada_ExportarXml::TF_Nota_Entrada_ExportarXml(ui::Component* owner)
    : TF_DetailGrid5(owner, "TF_Nota_Entrada_ExportarXml") {
    SetName("F_Nota_Entrada_ExportarXml");
    SetCaption("Exportar XML");
    Q_Empresa.SQL().SetText(SqlEmpresas());
    // The handler writes to lbCaminho, which MontaControles makes further down; that works because
    // the query is still closed.
    Q_Empresa.AfterScroll = [this](data::DataSet& d) { Q_EmpresaAfterScroll(d); };
    DS_Empresa.SetDataSet(&Q_Empresa);
    Q_Nota_Entrada.SQL().SetText(SqlNotas());
    Q_Nota_Entrada.CachedUpdates = true;
    // Only the ticks change, in the cache; nothing is ever applied.
    Upd_Nota_Entrada.ModifySQL.SetText("/* never applied */");
    Q_Nota_Entrada.UpdateObject = &Upd_Nota_Entrada;
    DS_Nota_Entrada.SetDataSet(&Q_Nota_Entrada);
    MontaControles();
    OnShow = [this](ui::Component* s) { FormShow(s); };
}

// Reuses the base's save button as the export button and lays out company, period, grid, legend
// and tick buttons.
void TF_Nota_Entrada_ExportarXml::MontaControles() {
    B_Novo->SetVisible(false);
    B_Grava->SetCaption("&Exportar");
    B_Grava->Hint = "Exportar XML para a Caminho configurado nos Parâmetros Fiscais";
    B_Grava->OnClick = [this](ui::Component* s) { B_GravaClick(s); };
    B_Sair->Tag = 1;
    B_Grava->Tag = 2;
    B_Novo->Tag = 2;

    auto* topo = ui::make<ui::Panel>(this, "pnTopo", this);
    ui::make<ui::Label>(this, "lbEmpresa", topo)->SetCaption("E&mpresa");
    Combo_Empresa = ui::make<ui::DBLookupComboBox>(this, "Combo_Empresa", topo);
    Combo_Empresa->SetListSource(&DS_Empresa);
    Combo_Empresa->SetKeyField("CODIGO_EMPRESA");
    Combo_Empresa->SetListField("RAZAO_SOCIAL");
    Combo_Empresa->OnCloseUp = [this](ui::Component* s) { Combo_EmpresaCloseUp(s); };
    ui::make<ui::Label>(this, "lbTituloCaminho", topo)->SetCaption("Caminho");
    lbCaminho = ui::make<ui::Label>(this, "lbCaminho", topo);
    ui::make<ui::Label>(this, "lbPeriodoEntrada", topo)->SetCaption("Período Entrada");
    DataInicialEd = ui::make<ui::DateEdit>(this, "DataInicialEd", topo);
    DataFinalEd = ui::make<ui::DateEdit>(this, "DataFinalEd", topo);
    // A change of either date reloads through AtualizaDados, which goes back to EmpresaLista even
    // if another company was picked in the combo.
    for (auto* d : {DataInicialEd, DataFinalEd}) d->OnChange = [this](ui::Component*) { AtualizaDados(); };

    view_NotasEntrada = ui::make<ui::DBGrid>(this, "view_NotasEntrada", this);
    const std::pair<const char*, const char*> colunas[] = {
        {"", "CHECK"}, {"Emp.", "CODIGO_EMPRESA"}, {"Mod.", "CODIGO_MODELO_DOCUMENTO"}, {"Esp.", "ESPECIE"}, {"Série", "SERIE"},
        {"Documento", "NOTA_ENTRADA"}, {"Situação", "DESC_SITUACAO"}, {"Modo", "DESC_FORMA_EMISSAO"},
        {"Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"}, {"Remetente", "CODIGO_CLIENTE_FORNECEDOR"},
        {"Razão Social", "NOME_CLIENTE_FORNECEDOR"}, {"Emissão", "DATA_EMISSAO"}, {"Entrada", "DATA_ENTRADA"},
        {"Valor Total", "VALOR_TOTAL"}, {"Chave de Acesso", "CHAVE_ACESSO_NFE"}, {"Criação", "CRIACAO"},
        {"Importada", "IMPORTADA_D"}, {"MDe", "ULTIMO_EVENTO"}, {"", "SITUACAO"}, {"", "SEQUENCIAL_NOTA_ENTRADA"}, {"", "MDE"}};
    for (auto [titulo, campo] : colunas) {
        ui::GridColumn c;
        c.Caption = titulo;
        c.FieldName = campo;
        // Columns is empty just for the first entry, so the untitled CHECK column shows while the
        // later untitled ones stay hidden.
        c.Visible = view_NotasEntrada->Columns.empty() || *titulo != '\0';
        view_NotasEntrada->Columns.push_back(c);
    }
    // CHECK must remain column 0: B_GravaClick counts the ticks by that index.
    view_NotasEntrada->Columns[0].CheckBox = true;
    // Leaves the tick as the one editable column.
    for (std::size_t i = 1; i < view_NotasEntrada->Columns.size(); ++i) view_NotasEntrada->Columns[i].ReadOnly = true;
    view_NotasEntrada->SetDataSource(&DS_Nota_Entrada);
    view_NotasEntrada->OnCustomDrawCell = [this](ui::DBGrid& g, ui::CellDraw& c) { view_NotasEntradaCustomDrawCell(g, c); };

    auto* rodape = ui::make<ui::Panel>(this, "pnRodape", this);
    // The status labels are more than a legend: the cell drawing takes its row colours from them.
    auto rotulo = [&](const char* nome, const char* texto) { return cria<ui::Label>(this, nome, rodape, texto); };
    lbLegenda = rotulo("lbLegenda", "Legenda:");
    lbAbertas = rotulo("lbAbertas", "Abertas");
    lbDivergentes = rotulo("lbDivergentes", "Divergentes");
    lbCanceladas = rotulo("lbCanceladas", "Canceladas");
    lbFechadas = rotulo("lbFechadas", "Fechadas");
    lbAdvertencias = rotulo("lbAdvertencias", "Advertências");
    lbDenegadas = rotulo("lbDenegadas", "Denegadas");
    auto botao = [&](const char* nome, const char* texto) { return cria<ui::Button>(this, nome, rodape, texto); };
    b_SelecionarTodos = botao("b_SelecionarTodos", "Selecionar Todos");
    b_DesmarcarTodos = botao("b_DesmarcarTodos", "Desmarcar Todos");
    b_InverterSelecao = botao("b_InverterSelecao", "Inverter Seleção");
    b_SelecionarTodos->OnClick = [this](ui::Component* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](ui::Component* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](ui::Component* s) { b_InverterSelecaoClick(s); };
}

// Looks the field up by the combo's key, not from whichever row Q_Empresa stands on. Gives an
// empty value when the query is closed or nothing is chosen.
data::Variant TF_Nota_Entrada_ExportarXml::EmpresaEscolhida(const char* campo) {
    if (!Q_Empresa.Active() || Combo_Empresa->KeyValue().IsNull()) return {};
    return Q_Empresa.Lookup("CODIGO_EMPRESA", {Combo_Empresa->KeyValue()}, campo);
}

// A null company means 0, all permitted companies. Reopening drops the ticks set so far.
void TF_Nota_Entrada_ExportarXml::AbreNotas(const data::Variant& empresa) {
    auto& q = Q_Nota_Entrada;
    q.Close();
    q.ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa.IsNull() ? 0 : empresa.AsFloat());
    q.ParamByName("DATA_INICIAL").SetAsDateTime({dia(*DataInicialEd)});
    q.ParamByName("DATA_FINAL").SetAsDateTime({dia(*DataFinalEd)});
    q.Open();
}

void TF_Nota_Entrada_ExportarXml::AtualizaDados() {
    Q_Empresa.Close();
    Q_Empresa.Open();
    // When EmpresaLista is not among the permitted companies, the first one takes its place.
    if (!Q_Empresa.Locate("CODIGO_EMPRESA", data::Variant(EmpresaLista))) Q_Empresa.First();
    const data::Variant empresa = Q_Empresa.FieldByName("CODIGO_EMPRESA").Value();
    Combo_Empresa->SetKeyValue(empresa);
    lbCaminho->SetCaption(Q_Empresa.FieldByName("caminho_base").AsString());
    AbreNotas(empresa);
}

void TF_Nota_Entrada_ExportarXml::Q_EmpresaAfterScroll(data::DataSet& ds) {
    lbCaminho->SetCaption(ds.FieldByName("caminho_base").AsString());
}

void TF_Nota_Entrada_ExportarXml::Combo_EmpresaCloseUp(ui::Component*) { AbreNotas(Combo_Empresa->KeyValue()); }

// Mode 1 ticks, 0 clears and 2 inverts, as the three buttons below pass them.
void TF_Nota_Entrada_ExportarXml::MarcaTodos(int modo) { MarcaTodasLinhas(Q_Nota_Entrada, "CHECK", modo); }

void TF_Nota_Entrada_ExportarXml::b_SelecionarTodosClick(ui::Component*) { MarcaTodos(1); }
void TF_Nota_Entrada_ExportarXml::b_DesmarcarTodosClick(ui::Component*) { MarcaTodos(0); }
void TF_Nota_Entrada_ExportarXml::b_InverterSelecaoClick(ui::Component*) { MarcaTodos(2); }

void TF_Nota_Entrada_ExportarXml::FormShow(ui::Component* sender) {
    TF_DetailGrid5::FormShow(sender);
    shell::OrdenaBotoesToolBar(*ToolBar1);
}

void TF_Nota_Entrada_ExportarXml::B_GravaClick(ui::Component*) {
    auto& grade = *view_NotasEntrada;
    int marcadas = 0;
    if (Q_Nota_Entrada.Active())
        for (int r = 1; r <= grade.RowCount(); ++r) marcadas += grade.CellText(r, 0) == "1";
    if (marcadas == 0) {
        ui::MessageDlgCaption("Informação", "Não há notas fiscais selecionadas.", ui::mtInformation, {ui::mbOK});
        return;
    }
    const std::string base = EmpresaEscolhida("caminho_base").AsString();
    if (base.empty()) {
        ui::MessageDlgCaption("Informação",
                              "É necessário configurar o Caminho Base na aba \"Importação XML\" dos Parâmetros Fiscais.",
                              ui::mtInformation, {ui::mbOK});
        return;
    }
    // Closing the question any other way than with Yes leaves ticks and disk untouched.
    if (ui::MessageDlg("Deseja exportar o arquivo XML das Notas selecionadas?", ui::mtConfirmation, {ui::mbYes, ui::mbNo}) !=
        ui::mrYes)
        return;
    // One object per run, so the company folder and last month folder are worked out afresh each
    // time.
    GravacaoXml gravacao(base, EmpresaEscolhida("CGC").AsString());
    auto& q = Q_Nota_Entrada;
    PercorreLinhas(q, [&] {
        if (q.FieldByName("CHECK").AsString() == "1") gravacao.exporta(q);
        // The tick goes after the invoice is written, so an invoice whose export throws keeps it.
        // Running again is cheap: files that already match are not rewritten.
        MarcaLinha(q, "CHECK", 0);
    });
    gravacao.sincroniza();
    ui::MessageDlgCaption("Informação", "Arquivos exportados com sucesso no caminho \"" + base + "\"!", ui::mtInformation,
                          {ui::mbOK});
}

void TF_Nota_Entrada_ExportarXml::view_NotasEntradaCustomDrawCell(ui::DBGrid& grid, ui::CellDraw& cell) {
    // Starts from black so that a status outside the table below has a defined colour.
    cell.Font.color = ui::clBlack;
    cell.Font.bold = false;
    // Paint positions the dataset on the row being drawn.
    const std::string situacao = grid.DataSet()->FieldByName("SITUACAO").AsString();
    const std::pair<const char*, ui::Label*> cores[] = {{"D", lbDivergentes}, {"A", lbAbertas},  {"F", lbFechadas},
                                                        {"V", lbAdvertencias}, {"C", lbCanceladas}, {"R", lbDenegadas}};
    for (auto [codigo, rotulo] : cores)
        if (situacao == codigo) cell.Font.color = rotulo->Font_.color;
    // Comes last, so the selected row is white on navy whatever its status.
    if (cell.Selected) {
        cell.Font.color = ui::clWhite;
        cell.Background = ui::clNavy;
    }
}

}  // namespace invoices
