/*
 * Pins the slip's data model: enumeration order, fixed-capacity texts, the defaults of a new
 * title, what Assign copies, and how the title list owns its items. One helper fills a title with
 * non-default values; the copy tests pass it through Assign or the list's Add and look at what
 * arrived. The ownership test instead counts living titles, addresses and banks before, during and
 * after the list's life.
 */
#include <gtest/gtest.h>

#include "TituloTeste.h"

namespace bankslips {
namespace {

TEST(BankslipsModelo, EnumerationsInOrder) {
    // The size constant must be the last ordinal plus one. A value added after the last one, or
    // inserted without raising the constant, breaks this line.
    EXPECT_EQ(int(TEspecieDocumento::edWarrant) + 1, kEspeciesDocumento);
    EXPECT_EQ(kEspeciesDocumento, 31);
    EXPECT_EQ(int(TEspecieDocumento::edRecibo), 27);
    EXPECT_EQ(int(TTipoOcorrencia::toRetornoOutrasOcorrencias) + 1, kTiposOcorrencia);
    EXPECT_EQ(kTiposOcorrencia, 71);
    // Ordinals start at 0, so 14 here means that the commands take 0 to 13 and the returns follow.
    EXPECT_EQ(int(TTipoOcorrencia::toRetornoRegistroConfirmado), 14);  // the 14 commands come first
}

TEST(BankslipsModelo, FixedCapacityTextsKeepTheirFirstCharacters) {
    TgbEndereco e;
    e.Estado = "SPX";
    // Nine digits into a field that holds eight: the last one is dropped without an error.
    e.CEP = "013101009";
    EXPECT_EQ(e.Estado.str(), "SP");
    EXPECT_EQ(e.CEP.str(), "01310100");
    // Each accented letter takes two bytes in UTF-8, so a limit of two bytes would keep only the
    // first one.
    e.Estado = "ÇÃ!";  // counted in characters, not bytes
    EXPECT_EQ(e.Estado.str(), "ÇÃ");
}

TEST(BankslipsModelo, CreationDefaults) {
    TgbTitulo t;
    // The accented text is compared byte for byte, so this source file has to stay in the encoding
    // the library uses.
    EXPECT_EQ(t.LocalPagamento, "PAGÁVEL EM QUALQUER BANCO ATÉ O VENCIMENTO");
    EXPECT_EQ(t.TipoOcorrencia, TTipoOcorrencia::toRemessaRegistrar);
    EXPECT_EQ(t.EspecieDocumento, TEspecieDocumento::edRecibo);
    EXPECT_EQ(t.AceiteDocumento, TAceiteDocumento::adNao);
    EXPECT_EQ(t.ImprimeComprovanteEntrega, TImprimeComprovanteEntrega::aNao);
    EXPECT_EQ(t.ImprimeFichaRegistro, TImprimeFichaRegistro::tNao);
    EXPECT_EQ(t.EmissaoBoleto, TEmissaoBoleto::ebClienteEmite);
    EXPECT_EQ(t.CobrancaRegistrada, 1);
    EXPECT_EQ(t.TipoIdentificadorBoleto, 4);
    EXPECT_EQ(t.GeraObsevacaoPadraoVariaveis, 0);
    EXPECT_TRUE(t.OcorrenciaOriginal.empty());
    EXPECT_TRUE(t.NossoNumero.empty());
    EXPECT_EQ(t.ValorDocumento, Currency());
    EXPECT_EQ(t.DataVencimento, 0);
    EXPECT_TRUE(t.Instrucoes.empty());
    EXPECT_TRUE(t.Cedente.ContaBancaria.Banco.Codigo().empty());
}

// A title with every member set to something other than its default.
void preenche(TgbTitulo& t) {
    t.TipoOcorrencia = TTipoOcorrencia::toRetornoLiquidado;
    t.OcorrenciaOriginal = "06";
    t.MotivoRejeicaoComando = "motivo";
    t.Cedente.Nome = "Frigorífico";
    t.Cedente.RazaoSocial = "Frigorífico SA";
    t.Cedente.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    t.Cedente.EnderecoCedente = "Rua A, 1";
    t.Cedente.CodigoConvenio = "1234567";
    t.Cedente.IdentificacaoEmpresa = "ID";
    t.Cedente.CodigoEmpresaBanco = "EMP";
    t.Cedente.CodigoCedente = "123456";
    t.Cedente.DigitoCodigoCedente = "7";
    t.Cedente.LinhaDigitavelRecibPagador = "1";
    t.Cedente.Cedente7posicoes = true;
    t.Cedente.Endereco.Rua = "Rua A";
    t.Cedente.Endereco.Estado = "SP";
    t.Cedente.Endereco.CEP = "01310100";
    t.Cedente.Endereco.EMail = "a@b.c";
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    // The code can only be set through its normalising setter; "237" already has three digits and
    // comes out unchanged.
    c.Banco.SetCodigo("237");
    c.CodigoAgencia = "1234";
    c.NumeroConta = "98765";
    c.DigitoConta = "1";
    c.UsoBanco = "USO";
    c.NumeroContrato = "77";
    c.BancoCorrespondente = "422";
    c.CodigoAgenciaCorrespondente = "12";
    c.DigitoAgenciaCorrespondente = "3";
    c.NumeroContaCorrespondente = "45";
    c.DigitoContaCorrespondente = "6";
    c.CIP = "130";
    c.BoletoResponsabilidade = "S";
    // These two default to 0. The value 1 is what lets a 0 in the copy prove that Assign skipped
    // them.
    c.ImprimirDigitoBoleto = 1;
    c.NossoNumeroRegraPadrao = 1;
    t.Sacado.Nome = "Cliente";
    t.Sacado.Endereco.Cidade = "Campinas";
    t.SacadoAvalista.Nome = "Avalista";
    t.LocalPagamento = "Qualquer banco";
    t.SeuNumero = "S1";
    t.NossoNumero = "123";
    t.NumeroDocumento = "NF1";
    t.Carteira = "09";
    t.AceiteDocumento = TAceiteDocumento::adSim;
    t.EspecieDocumento = TEspecieDocumento::edDuplicataMercantil;
    t.DataVencimento = 45000;
    t.DataBaixa = 45010;
    // The amounts used here, such as 10.5 and 1.25, are exact in binary, so rounding cannot
    // disturb the comparisons.
    t.ValorDocumento = Currency::DeDouble(10.5);
    t.ValorOutrosCreditos = Currency::DeDouble(1.25);
    t.DescontoAbatimento = Currency::DeDouble(2);
    t.ValorCobrado = Currency::DeDouble(3);
    t.Instrucoes = {"linha 1", "linha 2"};
    t.TipoIdentificadorBoleto = 2;
    // The default is 1, so 0 is the value that shows a real copy.
    t.CobrancaRegistrada = 0;
    t.Parcela = "2";
    t.DataJuliana = "1234";
    t.ChaveASBACE = "chave";
    t.EmissaoBoleto = TEmissaoBoleto::ebBancoEmite;
    t.GeraObsevacaoPadraoVariaveis = 1;
}

TEST(BankslipsModelo, AssignCopiesExactlyTheListedMembers) {
    TgbTitulo origem;
    preenche(origem);
    TgbTitulo copia;
    copia.Assign(origem);
    // From here on come the members that must arrive. A member added to the title needs a line
    // here or in the group below, depending on whether Assign is meant to carry it.
    EXPECT_EQ(copia.TipoOcorrencia, origem.TipoOcorrencia);
    EXPECT_EQ(copia.OcorrenciaOriginal, "06");
    EXPECT_EQ(copia.Cedente.RazaoSocial, "Frigorífico SA");
    EXPECT_EQ(copia.Cedente.Endereco.EMail, "a@b.c");
    EXPECT_EQ(copia.Cedente.CodigoConvenio, "1234567");
    EXPECT_TRUE(copia.Cedente.Cedente7posicoes);
    EXPECT_EQ(copia.Cedente.ContaBancaria.Banco.Codigo(), "237");
    EXPECT_EQ(copia.Cedente.ContaBancaria.UsoBanco, "USO");
    EXPECT_EQ(copia.Cedente.ContaBancaria.NumeroContrato, "77");
    EXPECT_EQ(copia.Sacado.Endereco.Cidade, "Campinas");
    EXPECT_EQ(copia.SacadoAvalista.Nome, "Avalista");
    EXPECT_EQ(copia.DataBaixa, 45010);
    EXPECT_EQ(copia.ValorOutrosCreditos, Currency::DeDouble(1.25));
    EXPECT_EQ(copia.DescontoAbatimento, Currency::DeDouble(2));
    EXPECT_EQ(copia.Instrucoes, origem.Instrucoes);
    EXPECT_EQ(copia.Parcela, "2");
    EXPECT_EQ(copia.CobrancaRegistrada, 0);
    EXPECT_EQ(copia.GeraObsevacaoPadraoVariaveis, 1);
    // Not copied.
    EXPECT_TRUE(copia.DataJuliana.empty());
    // The correspondent bank's data, the CIP and the print settings checked below belong to the
    // same group: the source has them filled, yet the copy keeps its defaults.
    EXPECT_TRUE(copia.ChaveASBACE.empty());
    EXPECT_TRUE(copia.Cedente.IdentificacaoEmpresa.empty());
    EXPECT_TRUE(copia.Cedente.CodigoEmpresaBanco.empty());
    const TgbContaBancaria& c = copia.Cedente.ContaBancaria;
    EXPECT_TRUE(c.BancoCorrespondente.empty() && c.CodigoAgenciaCorrespondente.empty() &&
                c.DigitoAgenciaCorrespondente.empty() && c.NumeroContaCorrespondente.empty() &&
                c.DigitoContaCorrespondente.empty());
    EXPECT_TRUE(c.CIP.empty());
    EXPECT_TRUE(c.BoletoResponsabilidade.empty());
    EXPECT_EQ(c.ImprimirDigitoBoleto, 0);
    EXPECT_EQ(c.NossoNumeroRegraPadrao, 0);
    // What Assign leaves alone keeps the target's own value.
    TgbTitulo alvo;
    // A fresh target cannot tell a skipped member from one reset to its default. These values can:
    // they stay although the source holds "1234" and "130".
    alvo.DataJuliana = "9999";
    alvo.Cedente.ContaBancaria.CIP = "999";
    alvo.Assign(origem);
    EXPECT_EQ(alvo.DataJuliana, "9999");
    EXPECT_EQ(alvo.Cedente.ContaBancaria.CIP, "999");
}

TEST(BankslipsLista, AddKeepsACopyThatOutlivesTheCallersTitle) {
    TgbTituloList lista;
    {
        // Destroyed at the end of this block, so the reads after it only work if the list holds a
        // title of its own.
        auto t = std::make_unique<TgbTitulo>();
        preenche(*t);
        // Add returns the index of the new item, 0 for the first.
        EXPECT_EQ(lista.Add(*t), 0);
        // The lookup goes by address, not by content: an equal title elsewhere is not found.
        EXPECT_EQ(lista.IndexOf(t.get()), -1);  // a copy, not the caller's title
    }
    const TgbTitulo& copia = lista[0];
    EXPECT_EQ(copia.NossoNumero, "123");
    EXPECT_EQ(copia.Cedente.ContaBancaria.Banco.Codigo(), "237");
    // Add copies with the same gaps as Assign: what Assign leaves out is empty in the list's item
    // too.
    EXPECT_TRUE(copia.DataJuliana.empty());
    EXPECT_TRUE(copia.ChaveASBACE.empty());
    EXPECT_TRUE(copia.Cedente.ContaBancaria.BancoCorrespondente.empty());
    EXPECT_TRUE(copia.Cedente.ContaBancaria.CIP.empty());
}

TEST(BankslipsLista, OwnershipAndLookups) {
    // Baselines of the living objects. The checks below use differences, so objects alive
    // elsewhere do not matter.
    const int titulos = TgbTitulo::Vivos(), enderecos = TgbEndereco::Vivos(), bancos = TgbBanco::Vivos();
    {
        TgbTituloList lista;
        EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(true, 0), -1);
        // A start index past the end gives -1 and does not throw, unlike GetItem.
        EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(false, 5), -1);
        TgbTitulo modelo;
        lista.Add(modelo);
        lista.Add(modelo);
        auto proprio = std::make_unique<TgbTitulo>();
        // Taken before the move, because Insert takes over the title and leaves the caller's
        // pointer empty. Add copies; Insert keeps the very object, so its address can be looked
        // up.
        TgbTitulo* ponteiro = proprio.get();
        lista.Insert(1, std::move(proprio));
        EXPECT_EQ(lista.Count(), 3);
        EXPECT_EQ(lista.IndexOf(ponteiro), 1);
        // The search includes the start index itself: from 1 it finds item 1, while 3, equal to
        // the count, finds nothing.
        EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(true, 1), 1);
        EXPECT_EQ(lista.FindInstanceOf<TgbTitulo>(false, 3), -1);
        // Returns the index the title had and destroys it, which leaves two items; a second call
        // finds nothing and gives -1.
        EXPECT_EQ(lista.Remove(ponteiro), 1);
        EXPECT_EQ(lista.Remove(ponteiro), -1);
        // Replaces the first item and destroys the old one, so the count stays at two.
        lista.SetItem(0, std::make_unique<TgbTitulo>());
        // With two items the valid indexes are 0 and 1, so 2 is the first one refused.
        EXPECT_THROW(lista.GetItem(2), std::out_of_range);
        EXPECT_THROW(lista.GetItem(-1), std::out_of_range);
        // The refused title was already handed over and is destroyed with the failed call; a leak
        // would make the count below 4.
        EXPECT_THROW(lista.Insert(4, std::make_unique<TgbTitulo>()), std::out_of_range);
        // The model, two items: each title owns three persons' addresses and banks.
        EXPECT_EQ(TgbTitulo::Vivos() - titulos, 3);
        // Three titles with three persons each, the Cedente, Sacado and SacadoAvalista, make nine.
        EXPECT_EQ(TgbEndereco::Vivos() - enderecos, 9);
        EXPECT_EQ(TgbBanco::Vivos() - bancos, 9);
    }
    // The list has gone out of scope with its items, so the counts must be back at the baselines;
    // a higher one is a leak.
    EXPECT_EQ(TgbTitulo::Vivos(), titulos);
    EXPECT_EQ(TgbEndereco::Vivos(), enderecos);
    EXPECT_EQ(TgbBanco::Vivos(), bancos);
}

}  // namespace
}  // namespace bankslips
