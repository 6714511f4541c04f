#pragma once
// A filled slip title for the layout and output tests, and the layouts read back by name.
#include <memory>
#include <string>

#include "TituloTeste.h"
#include "bankslips/layouts/Layouts.h"
#include "bankslips/layouts/Preenchimento.h"
#include "bankslips/output/Saida.h"

namespace bankslips::teste {

// Nosso número 123, document 4567, payer JOAO (CPF), of the bank; the registry is filled.
inline std::unique_ptr<TgbTitulo> Boleto(const std::string& banco) {
    auto t = Amostra(banco);
    t->NossoNumero = "123";
    t->NumeroDocumento = "4567";
    t->LocalPagamento = "Pagável em qualquer banco";
    t->DataDocumento = Data(2026, 12, 1);
    t->DataVencimento = Data(2026, 12, 30);
    t->Sacado.Nome = "JOAO";
    t->Sacado.NumeroCPFCGC = "12345678909";
    t->Sacado.Endereco.Rua = "Rua das Flores";
    t->Sacado.Endereco.Numero = "10";
    t->Sacado.Endereco.CEP = "01310100";
    t->Sacado.Endereco.Cidade = "São Paulo";
    t->Sacado.Endereco.Estado = "SP";
    t->Cedente.Nome = "Frigorífico Modelo";
    t->Cedente.NumeroCPFCGC = "12345678000195";
    return t;
}

// The layout of the title's kind, filled as the output operations fill it.
inline std::unique_ptr<LayoutBoleto> Preenchido(TgbTitulo& t) { return LayoutPreenchido(t); }

inline std::string Texto(LayoutBoleto& l, const std::string& nome) { return l.Componente(nome).text; }

}  // namespace bankslips::teste
