#pragma once
// Titles of a given bank for the tests, with the registry filled as the module fills it at load.
#include <memory>
#include <string>

#include "bankslips/RegistroArea.h"
#include "bankslips/engine/CodigoBarras.h"
#include "bankslips/engine/Modelo.h"
#include "bankslips/engine/RegistroBancos.h"
#include "shell/Rotinas.h"

namespace bankslips::teste {

inline std::unique_ptr<TgbTitulo> Titulo(const std::string& banco) {
    bankslips::RegistraArea();
    auto t = std::make_unique<TgbTitulo>();
    t->Cedente.ContaBancaria.Banco.SetCodigo(banco);
    return t;
}

inline TDateTime Data(int ano, int mes, int dia) { return shell::CodificaDataHora(ano, mes, dia); }

inline Currency Reais(double v) { return Currency::DeDouble(v); }

// A title of the bank in which every member a bank may read holds digits, due 10/05/2024, of 100,00.
inline std::unique_ptr<TgbTitulo> Amostra(const std::string& banco) {
    auto t = Titulo(banco);
    TgbContaBancaria& c = t->Cedente.ContaBancaria;
    c.CodigoAgencia = "1234";
    c.DigitoAgencia = "5";
    c.PostoAgencia = "01";
    c.NumeroConta = "123456";
    c.DigitoConta = "7";
    c.TipoConta = "1";
    c.TipoContrato = "01";
    c.NumeroContrato = "1234567";
    c.DigitoContrato = "1";
    c.CodigoAgenciaCorrespondente = "12";
    c.UsoBanco = "  77 ";
    c.ImprimirDigitoBoleto = 1;
    t->Cedente.CodigoCedente = "1234567";
    t->Cedente.DigitoCodigoCedente = "8";
    t->Cedente.CodigoConvenio = "123456";
    t->Cedente.CodigoEmpresaBanco = "12345678";
    t->Carteira = "09";
    t->NossoNumero = "12345678";
    t->Parcela = "001";
    t->DataJuliana = "1234";
    t->DataVencimento = Data(2024, 5, 10);
    t->ValorDocumento = Reais(100);
    return t;
}

// Positions 20 on of the bar code: the bank's free field as the title's bar code carries it.
inline std::string CampoLivre(TgbTitulo& t) { return t.CodigoBarra()->Codigo.substr(19); }

// The typeable line without its separators, as a payer keys it.
inline std::string SoDigitos(const std::string& texto) {
    std::string s;
    for (char c : texto)
        if (c >= '0' && c <= '9') s += c;
    return s;
}

}  // namespace bankslips::teste
