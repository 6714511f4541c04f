/*
 * Prepares collection-file tests: a fixture with a temporary folder, builders that fill a
 * collection with fixed titles, and helpers that cut written files into lines and fields. The
 * builders set the two parties of each title through Cedente and Sacado, so a value changed in
 * Cedente reaches several titles at once. The values belong to the golden files, and the two must
 * change together.
 */
#pragma once
// What the collection-file tests share: a folder of their own, the golden files, and the titles the
// golden files were written for.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bankslips/RegistroArea.h"
#include "bankslips/files/Cobranca.h"
#include "bankslips/engine/RegistroBancos.h"
#include "TituloTeste.h"
#include "tests/support/Files.h"

namespace bankslips::teste {

inline std::filesystem::path Golden(const std::string& nome) {
    return std::filesystem::path(ZV_SOURCE_DIR) / "tests/fixtures/bankslips" / nome;
}

// A fresh folder per test, removed with whatever the test left in it.
class PastaArquivos : public ::testing::Test {
protected:
    void SetUp() override {
        // The area is registered before a test body can build titles or pick banks.
        bankslips::RegistraArea();
        // mkdtemp overwrites the six X in place, so the path is held in a modifiable string; pasta
        // is set only once the folder exists.
        std::string modelo = (std::filesystem::temp_directory_path() / "zv-cobranca-XXXXXX").string();
        ASSERT_NE(::mkdtemp(modelo.data()), nullptr);
        pasta = modelo;
    }
    void TearDown() override {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing, so the check below
        // still runs.
        std::filesystem::remove_all(pasta, ec);
        // The count must be back at zero after each test, or that test fails.
        EXPECT_EQ(TgbBancoClasse::Vivas(), 0);
    }
    std::string caminho(const std::string& nome) const { return (pasta / nome).string(); }
    std::filesystem::path pasta;
};

inline void Cedente(TgbTitulo& t, const std::string& banco) {
    t.Cedente.Nome = "Frigorífico Boa Carne Ltda";
    t.Cedente.TipoInscricao = TTipoInscricao::tiPessoaJuridica;
    t.Cedente.NumeroCPFCGC = "12345678000195";
    TgbContaBancaria& c = t.Cedente.ContaBancaria;
    c.Banco.SetCodigo(banco);
    // Bank 104 gets an account of its own; the other banks share one and leave the payee code and
    // the agency digit unset.
    if (banco == "104") {
        t.Cedente.CodigoCedente = "123456";
        c.CodigoAgencia = "1234";
        c.DigitoAgencia = "5";
        c.NumeroConta = "98766";
        c.DigitoConta = "4";
    } else {
        c.CodigoAgencia = "57";
        c.NumeroConta = "12345";
        c.DigitoConta = "7";
    }
}

// Arguments go on as given, with no padding here: a CEP passed with seven digits is not brought to
// eight.
inline void Sacado(TgbTitulo& t, TTipoInscricao tipo, const std::string& numero, const std::string& nome,
                   const std::string& rua, const std::string& num, const std::string& complemento, const std::string& bairro,
                   const std::string& cep, const std::string& cidade, const std::string& uf) {
    t.Sacado.TipoInscricao = tipo;
    t.Sacado.NumeroCPFCGC = numero;
    t.Sacado.Nome = nome;
    TgbEndereco& e = t.Sacado.Endereco;
    e.Rua = rua;
    e.Numero = num;
    e.Complemento = complemento;
    e.Bairro = bairro;
    e.CEP = cep;
    e.Cidade = cidade;
    e.Estado = uf;
}

// The three titles of the golden CNAB400 remittance, of bank 341 or 653.
inline void TresTitulos(TgbCobranca& c, const std::string& banco) {
    c.DataArquivo = Data(2024, 5, 2);
    {
        // Each title is built in its own block, so nothing set for one carries over to the next.
        // This one leaves the occurrence type at its default.
        TgbTitulo t;
        Cedente(t, banco);
        t.SeuNumero = "NF1001/1";
        t.NossoNumero = "1234567890";
        t.Carteira = "109";
        t.NumeroDocumento = "1001";
        t.DataVencimento = Data(2024, 5, 10);
        t.ValorDocumento = Reais(1234.5);
        t.EspecieDocumento = TEspecieDocumento::edDuplicataMercantil;
        t.DataDocumento = Data(2024, 5, 2);
        t.ValorMoraJuros = Reais(0.41);
        Sacado(t, TTipoInscricao::tiPessoaFisica, "12345678909", "José da Silva", "Rua das Flores", "100", "Apto 5",
               "Centro", "1310100", "São Paulo", "SP");
        c.Titulos.Add(t);
    }
    {
        TgbTitulo t;
        Cedente(t, banco);
        // A write-off, with acceptance and a discount of 10 dated June 5, ten days before the due
        // date.
        t.TipoOcorrencia = TTipoOcorrencia::toRemessaBaixar;
        t.SeuNumero = "NF1002/1";
        t.NossoNumero = "77";
        t.Carteira = "109";
        t.NumeroDocumento = "1002";
        t.DataVencimento = Data(2024, 6, 15);
        t.ValorDocumento = Reais(500);
        t.AceiteDocumento = TAceiteDocumento::adSim;
        t.DataDocumento = Data(2024, 5, 2);
        t.DataDesconto = Data(2024, 6, 5);
        t.ValorDesconto = Reais(10);
        Sacado(t, TTipoInscricao::tiPessoaJuridica, "98765432000110", "Açougue do Campo Ltda", "Av. Brasil", "2000",
               "", "Jardim", "01310000", "Campinas", "SP");
        c.Titulos.Add(t);
    }
    {
        TgbTitulo t;
        Cedente(t, banco);
        // Waives interest, and differs from the other two by being a cheque with IOF and a rebate
        // of 5 on 9.99.
        t.TipoOcorrencia = TTipoOcorrencia::toRemessaDispensarJuros;
        t.SeuNumero = "NF1003/2";
        t.NossoNumero = "78";
        t.Carteira = "109";
        t.NumeroDocumento = "1003";
        t.DataVencimento = Data(2024, 7, 1);
        t.ValorDocumento = Reais(9.99);
        t.EspecieDocumento = TEspecieDocumento::edCheque;
        t.DataDocumento = Data(2024, 5, 2);
        t.ValorIOF = Reais(1.23);
        t.ValorAbatimento = Reais(5);
        Sacado(t, TTipoInscricao::tiPessoaFisica, "12345678909", "Maria de Souza", "Rua A", "1", "", "Vila Nova",
               "80000000", "Curitiba", "PR");
        c.Titulos.Add(t);
    }
}

// The title of the golden CNAB240 remittance of bank 104.
inline void UmTitulo104(TgbCobranca& c) {
    c.LayoutArquivo = TLayoutArquivo::laCNAB240;
    c.TipoMovimento = TTipoMovimento::tmRemessa;
    // Carries a time of day, which the file date in TresTitulos does not specify.
    c.DataArquivo = shell::CodificaDataHora(2024, 5, 2, 14, 30, 15);
    c.NumeroArquivo = 7;
    TgbTitulo t;
    Cedente(t, "104");
    t.NossoNumero = "12345";
    t.SeuNumero = "1001";
    t.DataVencimento = Data(2024, 5, 10);
    t.ValorDocumento = Reais(1234.5);
    t.EspecieDocumento = TEspecieDocumento::edDuplicataMercantil;
    t.DataDocumento = Data(2024, 5, 2);
    t.ValorMoraJuros = Reais(0.41);
    // Ten days after the due date of May 10.
    t.DataProtesto = Data(2024, 5, 20);
    Sacado(t, TTipoInscricao::tiPessoaFisica, "12345678909", "José da Silva", "Rua das Flores", "100", "Apto 5",
           "Centro", "1310100", "São Paulo", "SP");
    c.Titulos.Add(t);
}

// Characters de..de+tam-1 of a line, counted from 1 as the layout tables count them.
inline std::string Pos(const std::string& linha, int de, int ate) { return linha.substr(std::size_t(de - 1), std::size_t(ate - de + 1)); }

// The lines of a file written CR LF, bytes as they are.
inline std::vector<std::string> LinhasCrLf(const std::string& bytes, bool* todasCrLf = nullptr) {
    std::vector<std::string> r;
    bool ok = true;
    std::size_t inicio = 0;
    // p stops at each LF and inicio moves just past it. An unterminated tail is not returned: "A",
    // CR LF, "B" gives only "A".
    for (std::size_t p; (p = bytes.find('\n', inicio)) != std::string::npos; inicio = p + 1) {
        // The p == 0 test keeps the look-back inside the string when the file starts with LF.
        if (p == 0 || bytes[p - 1] != '\r') ok = false;
        r.push_back(bytes.substr(inicio, p - inicio - (ok ? 1 : 0)));
    }
    // Bytes after the last LF make the result false; an empty input gives no lines and true.
    if (inicio != bytes.size()) ok = false;
    if (todasCrLf) *todasCrLf = ok;
    return r;
}

}  // namespace bankslips::teste
