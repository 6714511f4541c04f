#pragma once
// The look-ups of an asset-controlled item's data, as both generations' item forms offer them: the
// assets not written off (for the existing asset and the aggregate asset), categories, brands, the
// models of one brand (bound; an item without brand is offered none), active cost objects, employees
// as responsible persons, and the clearance states.
namespace invoices::pesquisas {

inline constexpr const char* kBensAtivos =
    "SELECT /*PRG# 1757*/ B.DESCRICAO \"Descrição\", B.CODIGO_BEM \"Código\" FROM KORVA_FIS.BEM B\n"
    " WHERE B.DATA_BAIXA IS NULL";
inline constexpr const char* kCategorias =
    "SELECT /*PRG# 1757*/ C.ID_CATEGORIA \"Categoria\", C.DESCRICAO \"Descrição\" FROM KORVA_FIS.CATEGORIA C";
inline constexpr const char* kMarcas =
    "SELECT /*PRG# 1757*/ C.CODIGO_MARCA_BEM \"Código\", C.DESCRICAO \"Marca\" FROM KORVA_FIS.MARCA_BEM C";
// Parameter ID_MARCA_BEM.
inline constexpr const char* kModelosDaMarca =
    "SELECT /*PRG# 1757*/ C.Codigo_Modelo_Bem \"Código\", C.DESCRICAO \"Modelo\" FROM KORVA_FIS.MODELO_BEM C\n"
    " WHERE c.Id_Marca_Bem = :ID_MARCA_BEM";
inline constexpr const char* kObjetosCustoAtivos =
    "SELECT /*PRG# 1757*/ O.DESCRICAO \"Objeto Custo\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVA_GER.OBJETO_CUSTO O\n"
    " WHERE O.ATIVO = 1";
inline constexpr const char* kResponsaveis =
    "SELECT /*PRG# 1757*/ F.CODIGO_FUNCIONARIO \"Código\", F.NOME \"Nome\" FROM KORVA_RH.FUNCIONARIO F";
inline constexpr const char* kUfsDesembaraco =
    " SELECT UF \"UF\", Nome \"Descrição\"    FROM korva_mat.estado  WHERE UF <> 'EX'  ORDER BY UF ";

}  // namespace invoices::pesquisas
