#pragma once
// What an incoming invoice was bought against: its delivered purchase orders (the link table
// KORVA_MAT.ORDEM_COMPRA_ENTREGUE), the totals taken from them, the items generated from an order,
// its cattle orders and its trip fuelling orders; and the free-text history of the fixed assets the
// invoice bought. Both generations of the header drive these with their own datasets.
#include <optional>
#include <string>

#include "platform/db/Session.h"

namespace invoices::documentos {

// The delivered orders of an invoice with their payment term (:SEQUENCIAL_NOTA_ENTRADA).
std::string SqlOrdemCompraEntregue();
// The cattle orders (qryOrdCompAnimais) and the fuelling orders of an invoice (:SEQUENCIAL_NOTA_ENTRADA).
std::string SqlOrdensCompraGado();
std::string SqlOrdensAbastecimento();
// The order items of a material over the invoice's delivered orders (:CODIGO_MATERIAL, :SEQUENCIAL_NOTA_ENTRADA),
// and the invoices delivered against one order item (:ANO_ORDEM_COMPRA, :NUMERO_ORDEM_COMPRA, :CODIGO_MATERIAL).
std::string SqlItensOrdemCompra();
std::string SqlNotasDoItemOrdem();
// The look-ups of the order dialog, cattle orders, fuelling orders and assets (values bound by name).
std::string SqlPesquisaOrdensCompra();
std::string SqlPesquisaOrdensGado();
std::string SqlPesquisaOrdensAbastecimento();
std::string SqlPesquisaBensNota();

// One purchase order as the checks read it.
struct OrdemCompra {
    double numeroOrdemCompra = 0, anoOrdemCompra = 0;
    db::Value codigoEmpenho, prazoPagamento, dataEmissao, processo, valor;
};

// The order of that document number (blanks trimmed) among the supplier group's orders of the invoice;
// `comSaldo` keeps only orders sent, approved, not closed by hand and with approved items left to
// deliver (the dialog's exit check), otherwise any of the group's orders (the row check).
std::optional<OrdemCompra> LocalizaOrdem(db::Session& s, double sequencialNota, const std::string& numeroOrdem, bool comSaldo);

// The order dialog's check of a typed number (:numero_ordem, blanks trimmed): an order of the supplier's
// group (`fornecedor`, a CNPJ) sent, approved, not closed by hand and with approved items of a material
// filed under a group left to deliver, of any company and on any invoice; its value at the index of
// `dataEmissao`.
std::optional<OrdemCompra> LocalizaOrdemAberta(db::Session& s, const std::string& numeroOrdem, const std::string& fornecedor,
                                               const db::Value& dataEmissao);

// The company's invoice parameter PERMITE_VARIAS_ORDENS_COMPRA: only 0 allows one order per invoice.
bool PermiteVariasOrdens(db::Session& s, double empresa);

// Whether the invoice has a stored delivered order (other than the row `exceto`, when given).
bool PossuiOrdemEntregue(db::Session& s, double sequencialNota);

// The invoice's totals taken from its delivered orders.
struct TotaisOrdens {
    double produtos = 0, servicos = 0, ipi = 0, descontos = 0, acrescimos = 0;
};
TotaisOrdens TotaisDasOrdens(db::Session& s, double sequencialNota);

// Generates the invoice's items from one order's items (the stored routine, committed by its block).
void GeraItemEntradaOrdem(db::Session& s, double sequencialNota, double ano, double ordem);

// The asset of that code (or id) among the cost objects of the invoice's items.
struct BemNota {
    double idBem = 0;
    std::string codigo, descricao;
};
std::optional<BemNota> BemDaNota(db::Session& s, double sequencialNota, const std::string& codigoBem);
// `doObjeto`: the asset the invoice's item cost-object rows name themselves (OBJETO_CUSTO_ITEM_ENTRADA.ID_BEM,
// the first generation's history check) rather than an asset of one of their cost objects.
bool BemIdDaNota(db::Session& s, double sequencialNota, double idBem, bool doObjeto = false);
std::string SqlHistoricoEquipamento();
// The first n characters (not bytes) of a UTF-8 text.
std::string PrimeirosCaracteres(const std::string& texto, std::size_t n);

}  // namespace invoices::documentos
