// The CobreBemX route: an account marked UTILIZA_COBREBEMX prints its slip through the outside
// CobreBemX component ("CobreBemX.ContaCorrente"), reached by late-bound automation: the account
// object is configured from the account and the company, one collection document is added for the
// title, and the component prints it without preview. Where no component is installed, an account
// object of the module's own takes the same properties and prints the title through the module's own
// slip layout, as a PDF page with the bar code and typeable line of the module's bank rules.
#include <cstdlib>
#include <functional>
#include <map>

#include "bankslips/output/Saida.h"
#include "bankslips/run/Recusa.h"
#include "bankslips/screen/U_EdocImpressaoBoleto.h"
#include "platform/data/Field.h"
#include "platform/data/FormatFloat.h"
#include "platform/data/FormatSettings.h"
#include "platform/db/Session.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Settings.h"
#include "shell/U_KORVA_Consultas.h"
#include "shell/U_KORVA_Texto.h"

namespace bankslips::screen {

namespace {

constexpr const char* kProgId = "CobreBemX.ContaCorrente";

// The component's mail defaults and image addresses are installation settings. User and password
// have no default: unset, they are not given to the component; the password is a secret and is
// never logged.
constexpr const char* kSmtpUsuario = "cobrebemx_smtp_usuario";
constexpr const char* kSmtpSenha = "cobrebemx_smtp_senha";
constexpr const char* kUrlImagens = "cobrebemx_url_imagens_codigo_barras";
constexpr const char* kUrlLogotipo = "cobrebemx_url_logotipo";

using V = sys::AutomationValue;

V Texto(const std::string& t) { return V(t); }
V Inteiro(std::int64_t n) { return V(n); }

std::string Data(double serial) { return data::FormatDateTime("dd/mm/yyyy", data::DateTime{serial}); }

// The module's own account object: it keeps what is put into it and answers gets with it (empty when
// nothing was put), hands out documents and e-mail entries of its own kind, and on
// "ImprimeBoletosSemPreview" prints through the callback it was given.
class ContaPropria : public sys::AutomationObject {
public:
    explicit ContaPropria(std::function<void()> imprime = {}) : imprime_(std::move(imprime)) {}
    void put(const std::string& path, const V& value) override { valores_[path] = value; }
    V get(const std::string& path) override {
        const auto it = valores_.find(path);
        return it == valores_.end() ? V{} : it->second;
    }
    V call(const std::string& path, const std::vector<V>&) override {
        if (path == "ImprimeBoletosSemPreview" && imprime_) imprime_();
        if (path == "DocumentosCobranca.Clear") filhos_.clear();
        return {};
    }
    std::shared_ptr<sys::AutomationObject> callObject(const std::string&, const std::vector<V>&) override {
        filhos_.push_back(std::make_shared<ContaPropria>());
        return filhos_.back();
    }

private:
    std::function<void()> imprime_;
    std::map<std::string, V> valores_;
    std::vector<std::shared_ptr<ContaPropria>> filhos_;
};

bool SoDigitos(const std::string& t) {
    if (t.empty()) return false;
    for (char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

std::string TF_eDocImpressaoBoleto::HtmlBoletoCobreBemX(double CodigoBanco) {
    const data::Variant v =
        shell::BuscaValorTabela("KORVA_FIN.BANCO", "HTML_BOLETO_COBREBEMX", "CODIGO_BANCO", CodigoBanco);
    return v.IsNull() ? std::string() : v.AsString();
}

void TF_eDocImpressaoBoleto::GerarBoletoCobreBemX() {
    try {
        ContaCobreBemX = sys::Automation::create(kProgId);
    } catch (const sys::AutomationError&) {
        // No component on this machine: the title is printed all the same, by the module's layout.
        ContaCobreBemX = std::make_shared<ContaPropria>([this] { ImprimeBoletoPeloLayoutDoModulo(); });
    }
    CobreBemX = std::string(kProgId);
    ConfigurarContaCobreBemX();
    PreencherDocumentoCobreBemX();
    ContaCobreBemX->call("ImprimeBoletosSemPreview");
}

void TF_eDocImpressaoBoleto::ConfigurarContaCobreBemX() {
    auto& R = Q_Impressao_Boleto_Laser;
    auto& conta = *ContaCobreBemX;
    const bool semParametros = !Q_ParametrosFinanceiro.Active() || Q_ParametrosFinanceiro.Eof();
    if (semParametros || Q_ParametrosFinanceiro.FieldByName("CAMINHO_IMAGENS_COBREBEMX").IsNull())
        run::Recusa(*this, "É necessário informar o caminho das imagens nos Parâmetros Financeiro! ");

    AbreAgenciaBoleto();
    std::string agencia = Q_AgenciaBoleto.FieldByName("CODIGO_AGENCIA_DEFAULT").AsString();
    const std::string digito = shell::AparaTexto(Q_AgenciaBoleto.FieldByName("DIGITO_AGENCIA_DEFAULT").AsString());
    if (!digito.empty()) agencia += "-" + digito;
    Q_AgenciaBoleto.Close();
    const std::string numeroConta = R.FieldByName("CONTA_CORRENTE_DEFAULT").AsString() + "-" +
                                    R.FieldByName("DIGITO_CONTA_CORRENTE_DEFAULT").AsString();

    conta.put("CodigoAgencia", Texto(agencia));
    conta.put("NumeroContaCorrente", Texto(numeroConta));
    conta.put("CodigoCedente", Texto(shell::AparaTexto(R.FieldByName("CODIGO_CEDENTE_FORMATADO").AsString())));
    conta.put("NumeroContaCorrente", Texto(numeroConta));
    conta.put("InicioNossoNumero", Texto("1"));
    conta.put("FimNossoNumero", Texto("4"));
    conta.put("ProximoNossoNumero", Texto("2"));

    const std::string email = "PadroesBoleto.PadroesBoletoEmail.";
    conta.put(email + "SMTP.Servidor", Texto("localhost"));
    conta.put(email + "SMTP.Porta", Inteiro(25));
    const sys::Settings ajustes;
    const std::string usuario = ajustes.get(kSmtpUsuario);
    if (!usuario.empty()) conta.put(email + "SMTP.Usuario", Texto(usuario));
    const sys::Secret senha = ajustes.secret(kSmtpSenha);
    if (!senha.empty()) conta.put(email + "SMTP.Senha", Texto(senha.reveal()));
    conta.put(email + "URLImagensCodigoBarras", Texto(ajustes.get(kUrlImagens)));
    conta.put(email + "URLLogotipo", Texto(ajustes.get(kUrlLogotipo)));
    conta.put(email + "PadroesEmail.Assunto", Texto("Boleto de Cobrança"));
    conta.put(email + "PadroesEmail.EmailFrom.Endereco", Texto(R.FieldByName("EMAIL_FINANCEIRO").AsString()));
    conta.put(email + "PadroesEmail.EmailFrom.Nome", Texto(R.FieldByName("NOME_EMPRESA").AsString()));
    conta.put(email + "PadroesEmail.FormaEnvio", Inteiro(0));

    std::string pasta = Q_ParametrosFinanceiro.FieldByName("CAMINHO_IMAGENS_COBREBEMX").AsString();
    if (pasta.empty() || pasta.back() != '\\') pasta += "\\";
    CaminhoExe = pasta;
    conta.put("PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras", Texto(pasta));
    CaminhoExe = pasta + "BannerCBX.gif";
    conta.put("PadroesBoleto.PadroesBoletoImpresso.ArquivoLogotipo", Texto(pasta + "BannerCBX.gif"));
    conta.put("PadroesBoleto.PadroesBoletoImpresso.MargemSuperior", Inteiro(3));
}

void TF_eDocImpressaoBoleto::PreencherDocumentoCobreBemX() {
    auto& R = Q_Impressao_Boleto_Laser;
    auto& conta = *ContaCobreBemX;
    auto texto = [&R](const char* coluna) { return R.FieldByName(coluna).AsString(); };
    auto numero = [&R](const char* coluna) { return R.FieldByName(coluna).AsFloat(); };

    conta.call("DocumentosCobranca.Clear");
    const std::string html = HtmlBoletoCobreBemX(R.FieldByName("CODIGO_BANCO").AsFloat());
    conta.put("PadroesBoleto.PadroesBoletoImpresso.LayoutBoleto",
              Texto(html.empty() ? "CarnetReciboTopo" : "PadraoReciboPersonalizado"));
    if (!html.empty()) conta.put("PadroesBoleto.PadroesBoletoImpresso.HTMLReciboPersonalizado", Texto(html));

    // This title's observation text, with this title's correspondent bank; its rebate flag decides
    // the discount below.
    if (!gbBoleto) gbBoleto = std::make_unique<TgbTitulo>();
    gbBoleto->GeraObsevacaoPadraoVariaveis = 0;
    ObservacaoValorAbatimento = 0;
    const bool comCorrespondente = !Banco_Correspondente.IsNull();
    const std::string correspondente = comCorrespondente ? data::FloatToStr(Banco_Correspondente.AsFloat()) : "";
    Q_Observacao_Banco.Close();
    Q_Observacao_Banco.ParamByName("BANCO").SetAsFloat(comCorrespondente ? Banco_Correspondente.AsFloat()
                                                                         : R.FieldByName("CODIGO_BANCO").AsFloat());
    Q_Observacao_Banco.ParamByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(R.FieldByName("SEQ_CONTA_CORRENTE_DEFAULT").Value());
    Q_Observacao_Banco.Open();
    std::string instrucoes;
    if (!Q_Observacao_Banco.Eof() && !Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").IsNull()) {
        const int gerarPadrao = int(Q_Observacao_Banco.FieldByName("GERAR_OBS_PADRAO_VARIAVEIS").AsFloat());
        gbBoleto->GeraObsevacaoPadraoVariaveis = gerarPadrao;
        if (correspondente != "320") gbBoleto->Instrucoes.push_back("  ");
        std::string t = Q_Observacao_Banco.FieldByName("OBSERVACAO_BOLETO").AsString();
        t = SubstituiNumeroNota(t, Seq_Titulo);
        t = SubstituiNumeroPedido(t, Seq_Titulo);
        t = SubstituiCodigoClienteAgente(t, Seq_Titulo);
        t = SubstituiValorAbatimento(t, gerarPadrao, 0, numero("DESCONTO_ABATIMENTO"));
        t = SubstituiValorMulta(t, numero("VALOR_MULTA"));
        t = SubstituiDiasProtesto(t, gerarPadrao, R.FieldByName("DIAS_PROTESTO").Value());
        t = SubstituiMulta(t, numero("MULTA"), numero("VALOR_MULTA"));
        t = SubstituiMoraDiaria(t, numero("PERCENTUAL_MORA_DIARIA"), numero("MORA_DIARIA"));
        t = SubstituiDesconto(t, numero("DESCONTO"), numero("VALOR_DESCONTO"));
        t = SubstituiDataDesconto(texto("DATA_DESCONTO"), t);
        t = SubstituiDataProtesto(texto("DATA_PROTESTO"), t);
        instrucoes = t;
    }
    Q_Observacao_Banco.Close();

    auto documento = conta.callObject("DocumentosCobranca.Add");
    auto& doc = *documento;
    doc.put("NumeroDocumento", Texto(shell::NomeArquivoValido(texto("NUMERO_DOCUMENTO"))));
    const std::string sacado = texto("NOME_CLIENTE");
    doc.put("NomeSacado", Texto(sacado));
    doc.put(texto("TIPO_INSCRICAO") == "F" ? "CPFSacado" : "CNPJSacado", Texto(texto("CNPJ_CLIENTE")));
    doc.put("EnderecoSacado", Texto(texto("ENDERECO")));
    doc.put("BairroSacado", Texto(texto("BAIRRO")));
    doc.put("CidadeSacado", Texto(texto("CIDADE")));
    doc.put("EstadoSacado", Texto(texto("UF")));
    doc.put("CepSacado", Texto(texto("CEP")));
    const std::string hoje = Data(sys::clock().now());
    doc.put("DataDocumento", Texto(hoje));
    doc.put("DataProcessamento", Texto(hoje));
    if (!R.FieldByName("DATA_VENCIMENTO").IsNull())
        doc.put("DataVencimento", Texto(Data(R.FieldByName("DATA_VENCIMENTO").AsDateTime().serial)));
    doc.put("ValorDocumento", V(numero("VALOR")));
    const bool moraPercentual = Calculo_Mora == "METODO_C";
    doc.put(moraPercentual ? "PercentualJurosDiaAtraso" : "ValorJurosDiaAtraso", V(numero("MORA_DIARIA")));
    doc.put(Calculo_Multa == "METODO_A" ? "PercentualMultaAtraso" : "valorMultaAtraso", V(numero("MULTA")));
    const bool descontoNoBoleto = Q_Parametros.Active() && !Q_Parametros.Eof() &&
                                  int(Q_Parametros.FieldByName("DESCONTO_ABATIMENTO_BOLETO").AsFloat()) == 1;
    doc.put("ValorDesconto",
            V(!descontoNoBoleto || ObservacaoValorAbatimento == 1 ? 0.0 : numero("DESCONTO_ABATIMENTO")));
    // The percentage of "METODO_C" is the interest itself: it is not cleared again.
    if (!moraPercentual) doc.put("PercentualJurosDiaAtraso", Inteiro(0));
    doc.put("ValorOutrosAcrescimos", Inteiro(0));
    doc.put("PadroesBoleto.Demonstrativo", Texto(""));
    doc.put("PadroesBoleto.InstrucoesCaixa", Texto(instrucoes));

    auto endereco = doc.callObject("EnderecosEmailSacado.Add");
    endereco->put("Nome", Texto(sacado));
    endereco->put("Endereco", Texto(""));
    doc.put("ControleProcessamentoDocumento.Imprime", Inteiro(0));
    doc.put("ControleProcessamentoDocumento.EnviaEmail", Inteiro(0));
    doc.put("ControleProcessamentoDocumento.GravaRemessa", Inteiro(0));
    doc.put("NossoNumero", Texto(NumeroBoletoTitulo));

    const std::string nosso = sys::automationText(doc.get("NossoNumero"));
    const V mascara = conta.get("MascaraNossoNumero");
    const double tamanhoMascara = std::holds_alternative<std::string>(mascara)
                                      ? double(std::get<std::string>(mascara).size())
                                      : std::atof(sys::automationText(mascara).c_str());
    if (!nosso.empty() && double(nosso.size()) < tamanhoMascara + 1) doc.put("CalculaDacNossoNumero", V(true));

    // Blank, not a number ("12A") or zero: no slip can carry it.
    const std::string aparado = shell::AparaTexto(nosso);
    const bool valido = SoDigitos(aparado) && aparado.find_first_not_of('0') != std::string::npos;
    if (!valido) run::Recusa(*this, "Nosso Número em branco ou Inválido (" + nosso + ")");
}

void TF_eDocImpressaoBoleto::ImprimeBoletoPeloLayoutDoModulo() {
    // The component is handed bank 104's nosso número without its first character; the module's own
    // bank rules take the number as drawn.
    const std::string paraOComponente = NumeroBoletoTitulo;
    if (!NossoNumeroSorteado.empty()) NumeroBoletoTitulo = NossoNumeroSorteado;
    try {
        PreencheBoleto(0);
        std::vector<std::string> instrucoes;
        bankslips::GerarPDF(*gbBoleto, "I", "A", instrucoes);
    } catch (...) {
        NumeroBoletoTitulo = paraOComponente;
        throw;
    }
    NumeroBoletoTitulo = paraOComponente;
}

}  // namespace bankslips::screen
