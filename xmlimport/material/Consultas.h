#pragma once
// The statements a row's own material is completed with, each over the registers alone and with its
// values bound (:CODIGO_MATERIAL and the unit or the company).
#include <string>

namespace xmlimport::material {

// The columns of kMaterialUnidade and kMaterialPrincipal, read by their places.
inline constexpr int kColunaNome = 0, kColunaUnidadePrincipal = 1, kColunaUnidadeEntrada = 2;
// The material in use with its name, its principal unit and the unit the item enters in: the
// supplier's unit (:UNIDADE_MEDIDA_XML) when the unit exists and the material has a conversion to it,
// else the principal.
inline constexpr const char* kMaterialUnidade =
    "SELECT M.NOME, M.UNIDADE_MEDIDA_PRINCIPAL,\n"
    "       NVL((SELECT U.CODIGO_UNIDADE_MEDIDA FROM KORVA_MAT.UNIDADE_MEDIDA U\n"
    "             WHERE U.CODIGO_UNIDADE_MEDIDA = :UNIDADE_MEDIDA_XML\n"
    "               AND EXISTS (SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE C\n"
    "                            WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "                              AND C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA)),\n"
    "           M.UNIDADE_MEDIDA_PRINCIPAL) CODIGO_UNIDADE_MEDIDA\n"
    "FROM KORVA_MAT.V_MATERIAL M\n"
    "WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
    "  AND M.SITUACAO = 'D'";
// The NF-e 2.00 screen: the name and the principal unit.
inline constexpr const char* kMaterialPrincipal =
    "SELECT NOME, CODIGO_UNIDADE_MEDIDA UNIDADE_MEDIDA_PRINCIPAL, CODIGO_UNIDADE_MEDIDA\n"
    "FROM KORVA_MAT.V_MATERIAL\n"
    "WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
    "  AND SITUACAO = 'D'";
// The material's factor to a unit (:CODIGO_UNIDADE_MEDIDA).
inline constexpr const char* kFatorConversao =
    "SELECT FATOR_CONVERSAO FROM KORVA_MAT.V_CONVERSAO_UNIDADE\n"
    "WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
    "  AND UNIDADE_MEDIDA_CONVERSAO = :CODIGO_UNIDADE_MEDIDA";
// Whether the material converts to a unit (:UNIDADE_MEDIDA_CONVERSAO) as written.
inline constexpr const char* kConversaoCadastrada =
    "SELECT 1 FROM KORVA_MAT.CONVERSAO_UNIDADE\n"
    "WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
    "  AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE_MEDIDA_CONVERSAO";
inline constexpr const char* kAplicacaoDireta =
    "SELECT APLICACAO_DIRETA FROM KORVA_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL";
// The columns of AlmoxarifadoProprio and kAlmoxarifadoDoEstoque, read by their places.
inline constexpr int kColunaAplicacaoDireta = 0, kColunaAlmoxarifado = 1;
// With no listed orders: the material's own stock room when it is the company's (:CODIGO_EMPRESA),
// read through the profile's stock-room table.
inline std::string AlmoxarifadoProprio(const std::string& tabela) {
    return "SELECT M.APLICACAO_DIRETA, M.CODIGO_ALMOXARIFADO\n"
           "FROM KORVA_MAT.MATERIAL M\n"
           "JOIN " +
           tabela +
           " A ON A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO\n"
           "WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL\n"
           "  AND A.CODIGO_EMPRESA = :CODIGO_EMPRESA";
}
// Else the lowest of the company's stock rooms (one without company counts) that keeps the material
// in stock, failing that the material's own.
inline constexpr const char* kAlmoxarifadoDoEstoque =
    "SELECT M.APLICACAO_DIRETA,\n"
    "       NVL((SELECT MIN(E.CODIGO_ALMOXARIFADO)\n"
    "              FROM KORVA_MAT.ESTOQUE E\n"
    "              JOIN korva_mat.v_almoxarifado A ON A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO\n"
    "             WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
    "               AND (A.CODIGO_EMPRESA = :CODIGO_EMPRESA OR A.CODIGO_EMPRESA IS NULL)),\n"
    "           M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO\n"
    "FROM KORVA_MAT.MATERIAL M\n"
    "WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL";

}  // namespace xmlimport::material
