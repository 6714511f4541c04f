#!/usr/bin/env python3
"""Generates the SELECT texts of the document server's TX2 queries from their key tables.

usage: tx2_gen.py [--familia F] [--bandeiras B.tsv] OUTDIR CST.tsv TABLE.tsv...   ->   OUTDIR/<the family's file>
       tx2_gen.py [--familia F] [--bandeiras B.tsv] --check CST.tsv TABLE.tsv...  validates the tables only

A family is one document's set of queries with its own output file: nfe (the default,
edoc/tx2/ConsultasTX2.cpp), cte (the CT-e main part, edoc/cte/tx2/ConsultasCTe.cpp) and cte_partes
(the CT-e repeating parts, edoc/cte/tx2/ConsultasCTePartes.cpp) and mdfe (the MDF-e text,
edoc/mdfe/tx2/ConsultasMDFe.cpp) and nfe_partes (the NF-e parts written apart,
edoc/tx2/ConsultasTX2Partes.cpp), nfce (the coupon's text, edoc/pos/ConsultasNFCe.cpp) and nfse (the NFS-e RPS
texts, edoc/nfse/tx2/ConsultasNFSe.cpp), so that a change to one table
rebuilds only its own file.

Each table holds queries as blocks (see the head of a table for its lines). A query with two or
three alternatives becomes "SELECT <first> ... WHERE ... AND <condition 1> UNION ALL SELECT <second> ...
AND <condition 2> [UNION ALL ...]" (a key line then holds one source per alternative, "=" repeating
the one before it); "%distinto" makes each SELECT a SELECT DISTINCT; a key with a condition becomes "CASE WHEN <condition> THEN <source> END"; an
empty source is NULL. Every key is written as an unquoted alias, so the database reports it in
upper case. The generator fails when a query's keys are not the keys of the layout in the layout's
order (ORDEM below), when a query named there is missing, or when a macro is unknown. The output
depends only on the tables.
"""

import os
import re
import sys

HEADER = [
    'versao_A02', 'ID_A03', 'cUF_B02', 'cNF_B03', 'natOp_B04', 'indPag_B05', 'mod_B06',
    'serie_B07', 'nNF_B08', 'dEmi_B09', 'dhEmi_B09', 'dSaiEnt_B10', 'dhSaiEnt_B10', 'hSaiEnt_B10a',
    'tpNF_B11', 'cMunFG_B12', 'tpImp_B21', 'tpEmis_B22', 'cDV_B23', 'tpAmb_B24', 'finNFe_B25',
    'indFinal_B25a', 'indPres_B25b', 'indIntermed_b25c', 'procEmi_B26', 'verProc_B27',
    'dhCont_B28', 'xJust_B29', 'CNPJ_C02', 'CPF_C02a', 'xNome_C03', 'xFant_C04', 'xLgr_C06',
    'nro_C07', 'xCpl_C08', 'xBairro_C09', 'cMun_C10', 'xMun_C11', 'UF_C12', 'CEP_C13', 'cPais_C14',
    'xPais_C15', 'fone_C16', 'IE_C17', 'IEST_C18', 'CRT_C21', 'CNPJ_E02', 'CPF_E03',
    'idEstrangeiro_E03a', 'xNome_E04', 'indIEDest_E16a', 'xLgr_E06', 'nro_E07', 'xCpl_E08',
    'xBairro_E09', 'cMun_E10', 'xMun_E11', 'UF_E12', 'CEP_E13', 'cPais_E14', 'xPais_E15',
    'fone_E16', 'IE_E17', 'ISUF_E18', 'email_E19', 'vBC_W03', 'vICMS_W04', 'vICMSDeson_W04a',
    'vBCST_W05', 'vST_W06', 'vFCPST_W06a', 'vFCPSTRet_W06b', 'vProd_W07', 'vFrete_W08', 'vSeg_W09',
    'vDesc_W10', 'vII_W11', 'vIPI_W12', 'vIPIDevol_W12a', 'vPIS_W13', 'vCOFINS_W14', 'vOutro_W15',
    'vNF_W16', 'vTotTrib_W16a', 'modFrete_X02', 'CNPJ_X04', 'CPF_X05', 'xNome_X06', 'IE_X07',
    'xEnder_X08', 'xMun_X09', 'UF_X10', 'placa_X19', 'UF_X20', 'RNTC_X21', 'placa_X23', 'UF_X24',
    'qVol_X27', 'esp_X28', 'marca_X29', 'pesoL_X31', 'pesoB_X32', 'nLacre_X34', 'infCpl_Z03',
    'impressora', 'idDest_B11a', 'vFCPUFDest_W04c', 'vICMSUFDest_W04e', 'vICMSUFRemet_W04g',
    'vFCP_W04h', 'vServ_X12', 'vBCRet_X13', 'pICMSRet_X14', 'vICMSRet_X15', 'CFOP_X16',
    'cMunFG_X17', 'CNPJ_ZD02', 'XCONTATO_ZD04', 'EMAIL_ZD05', 'FONE_ZD06', 'idCSRT_ZD08',
    'hashCSRT_ZD09', 'id_nota',
]
ITEM = [
    'nItem_H02', 'cProd_I02', 'cEAN_I03', 'cBarra_I03a', 'xProd_I04', 'NCM_I05', 'CEST_I05c',
    'indEscala_I05d', 'CNPJFab_I05e', 'cBenef_I05f', 'EXTIPI_I06', 'CFOP_I08', 'uCom_I09',
    'qCom_I10', 'vUnCom_I10a', 'vProd_I11', 'cEANTrib_I12', 'cBarraTrib_I71', 'uTrib_I13',
    'qTrib_I14', 'vUnTrib_I14a', 'vFrete_I15', 'vSeg_I16', 'vDesc_I17', 'vOutro_I17a',
    'indTot_I17b', 'infAdProd_V01', 'orig_N11', 'CST_N12', 'modBC_N13', 'vBC_N15', 'pICMS_N16',
    'vICMS_N17', 'vBCFCP_N17a', 'pFCP_N17b', 'vFCP_N17c', 'vBCFCPST_N23a', 'pFCPST_N23b',
    'vFCPST_N23d', 'pST_N26a', 'vICMSSubstituto_N26b', 'vBCFCPSTRet_N27a', 'pFCPSTRet_N27b',
    'vFCPSTRet_N27d', 'vICMSDeson_N28a', 'modBCST_N18', 'pMVAST_N19', 'vBCST_N21', 'pICMSST_N22',
    'vICMSST_N23', 'pRedBC_N14', 'pRedBCST_N20', 'motDesICMS_N28', 'VICMSOP_N16A', 'PDIF_N16B',
    'VICMSDIF_N16C', 'vBCSTRet_N26', 'vICMSSTRet_N27', 'vBCSTDest_N31', 'vICMSSTDest_N32',
    'vICMSDeson_N27a', 'CSOSN_N12a', 'pCredSN_N29', 'vCredICMSSN_N30', 'cEnq_O06', 'CST_O09',
    'vBC_O10', 'pIPI_O13', 'vIPI_O14', 'vBC_P02', 'vDespAdu_P03', 'vII_P04', 'vIOF_P05', 'CST_Q06',
    'vBC_Q07', 'pPis_Q08', 'vPIS_Q09', 'qBCProd_Q10', 'vAliqProd_Q11', 'CST_S06', 'vBC_S07',
    'pcofins_S08', 'vcofins_S11', 'qBCProd_S09', 'vAliqProd_S10', 'cProdANP_L102', 'UFCons_L120',
    'vTotTrib_M02', 'UFCons_LA06', 'cProdANP_LA02', 'descANP_LA03', 'nRECOPI_LB01',
    'vBCUFDest_NA03', 'vBCFCPUfDest_NA04', 'pFCPUFDest_NA05', 'pICMSUFDest_NA07',
    'pICMSInter_NA09', 'pICMSInterPart_NA11', 'vFCPUFDest_NA13', 'vICMSUFDest_NA15',
    'vICMSUFRemet_NA17', 'xPED_I30', 'nItemPed_I31', 'xPED_I60', 'nItemPed_I61', 'id_item_nota',
]
# The key order of each query as the document server's layout lists it.
ORDEM = {
    'Q_TagsNFe': HEADER,
    'Q_TagsNFeItem': ITEM,
    'Q_TagsNFeItemDI': 'nDI_I19 dDI_I20 xLocDesemb_I21 UFDesemb_I22 ufTerceiro_I23e dDesemb_I23 tpViaTransp_I23a vAFRMM_I23b tpIntermedio_I23c cnpj_I23d cExportador_I24 id_item_nota'.split(),
    'Q_TagsNFeItemDIAdicoes': 'nAdicao_I26 nSeqAdic_I27 cFabricante_I28 vDescDI_I29 nDraw_I29a chave'.split(),
    'Q_TagsNFeRefComplementoEntrada': 'refNFe_B13 cUF_B15 AAMM_B16 CNPJ_B17 mod_B18 serie_B19 nNF_B20 refNFe_BA02 cUF_BA04 AAMM_BA05 CNPJ_BA06 mod_BA07 serie_BA08 nNF_BA09 cUF_BA11 AAMM_BA12 CNPJ_BA13 CPF_BA14 IE_BA15 mod_BA16 serie_BA17 nNF_BA18 refCTe_BA19 refECF_BA20 mod_BA21 nECF_BA22 nCOO_BA23 chave'.split(),
    'Q_nfRef_Exportacao_indireta': 'refNFe_BA02 chave'.split(),
    'Q_TagsNFeRefDevolucao': 'refNFe_B13 refNFe_BA02 cUF_B15 cUF_BA04 cUF_B20b cUF_BA11 AAMM_B16 AAMM_BA05 AAMM_B20c AAMM_BA12 CNPJ_B17 CNPJ_BA06 CNPJ_B20d CNPJ_BA13 CPF_B20e CPF_BA14 IE_B20f IE_BA15 mod_B18 mod_BA07 mod_B20g mod_BA16 serie_B19 serie_BA08 serie_B20h serie_BA17 nNF_B20 nNF_BA09 nNF_B20ha nNF_BA18 refCTe_BA19 chave'.split(),
    'Q_TagsNFeRefEntradaDocumentos': 'refNFe_BA02 chave'.split(),
    'Q_TagsNFeRefSaidaDocumentos': 'refNFe_BA02 chave'.split(),
    'Q_TagsNFeRefECF': 'mod_BA21 nECF_BA22 nCOO_BA23 chave'.split(),
    'Q_TagsNFeRefCupom': 'refNFe_BA02 chave'.split(),
    'Q_TagsNFeRefNotasProdutor': 'cUF_B20b cUF_BA11 AAMM_B20c AAMM_BA12 CNPJ_B20d CNPJ_BA13 CPF_B20e CPF_BA14 IE_B20f IE_BA15 mod_B20g mod_BA16 serie_B20h serie_BA17 nNF_B20ha nNF_BA18 REFNFE_BA02 chave'.split(),
    'Q_TagsNFeRefDevolucaoExportIndireta': 'refNFe_BA02 chave'.split(),
    'Q_TagsNFeFatura': 'nFat_Y03 vOrig_Y04 vDesc_Y05 vLiq_Y06 chave'.split(),
    'Q_TagsNFeDuplicatas': 'nDup_Y08 dVenc_Y09 vDup_Y10 chave'.split(),
    'Q_TagsNFeExportacao': 'UFEmbarq_ZA02 UFSaidaPais_ZA02 xLocEmbarq_ZA03 xLocExporta_ZA03 chave'.split(),
    'Q_TagsNFeItemExportacao': 'nDraw_I51 nRE_I53 chNFe_I54 qExport_I55 chave'.split(),
    'Q_ObsCont': 'xCampo_Z05 xTexto_Z06 id_nota'.split(),
}

# The CT-e main part (Q_TagsCTe): the layout's 210 keys and the row key.
CTE = (
    'versao_2 id_3 cUF_5 cCT_6 CFOP_7 natOp_8 forpag_9 mod_10 serie_11 nCT_12 dhEmi_13 tpImp_14 tpEmis_15 '
    'cDV_16 tpAmb_17 tpCTE_18 chCTE_1414 procEmi_19 verProc_20 RefCTE_21 cMunEnv_672 xMunEnv_673 UFEnv_674 '
    'modal_25 tpServ_26 cMunIni_27 xMunIni_28 UFini_29 cMunFim_30 xMunFim_31 UFFim_32 retira_33 '
    'indIEToma_1406 toma_36 toma_38 cnpj_39 cpf_40 IE_41 xNome_42 xFant_43 fone_44 xlgr_46 nro_47 xcpl_48 '
    'xBairro_49 cMun_50 xMun_51 cep_52 uf_53 cPais_54 xPais_55 Email_601 dhCont_602 xJust_603 xObs_87 '
    'cnpj_95 ie_96 xNome_97 xFant_98 xLgr_100 nro_101 xCpl_102 xBairro_103 cMun_104 xMun_105 cep_106 uf_107 '
    'fone_110 CRT_1573 cnpj_112 cpf_113 ie_114 xNome_115 xFant_116 fone_117 xLgr_119 nro_120 xCpl_121 '
    'xBairro_122 cMun_123 xMun_124 cep_125 uf_126 cPais_127 xPais_128 email_604 cnpj_165 cpf_166 ie_167 '
    'xNome_168 fone_169 xLgr_171 nro_172 xCpl_173 xBairro_174 cMun_175 xMun_176 CEP_177 UF_178 cpais_179 '
    'xPais_180 cnpj_182 cpf_183 ie_184 xNome_185 fone_186 xLgr_188 nro_189 xCpl_190 xBairro_191 cMun_192 '
    'xMun_193 CEP_194 UF_195 cpais_196 xPais_197 cnpj_199 cpf_200 ie_201 xNome_202 fone_203 isuf_204 '
    'xLgr_206 nro_207 xCpl_208 xBairro_209 cMun_210 xMun_211 cep_212 uf_213 cPais_214 xPais_215 email_608 '
    'cnpj_217 xNome_219 xLgr_220 nro_221 xBairro_223 cMun_224 xMun_225 uf_226 vTPrest_228 vRec_229 '
    'cst_609 vBC_610 pICMS_611 vICMS_612 cst_613 pRedBC_614 vBC_615 pICMS_616 vICMS_617 cst_618 cst_619 '
    'vBCSTRet_620 vICMSSTRet_621 pICMSSTRet_622 cst_624 pRedBC_625 vBC_626 pICMS_627 vICMS_628 cst_630 '
    'pRedBCOutraUF_631 vBCOutraUF_632 pICMSOutraUF_633 vICMSOutraUF_634 indSN_635 infAdFisco_267 '
    'vCarga_671 proPred_271 versaoModal_636 nfat_637 vOrig_638 vDesc_639 vLiq_640 chcte_452 '
    'indAlteraToma_1412 refNFe_454 refCTe_463 cnpj_456 mod_457 serie_458 nro_460 valor_461 dEmi_462 '
    'refCTeAnu_465 chCTe_509 dEmi_510 rntrc_305 dPrev_306 lota_307 CIOT_1001 xNome_354 cpf_355 chave_467 '
    'vBCUFFim_676 pICMSUFFim_677 pICMSInter_678 pICMSInterPart_679 vICMSUFFim_680 vICMSUFIni_681 '
    'pFCPUFFim_682 vFCPUFFim_683 CNPJ_471 xContato_472 email_473 fone_474 idCSRT_475 hashCSRT_476 id_cte'
).split()
assert len(CTE) == 211 and len(set(k.upper() for k in CTE)) == 211 and CTE[-1] == 'id_cte', \
    'the CT-e main part has 210 keys and the row key last'
VEICULO_CTE = ('cInt_332 renavam_333 placa_334 tara_335 capKG_336 capM3_337 tpProp_338 tpVeic_339 '
               'tpRod_340 tpCar_341 uf_342 CPF_344 CNPJ_345 RNTRC_346 xNome_347 IE_348 UF_349 tpProp_350 '
               'xCampo_89 xTexto_90 id_cte').split()
# The CT-e repeating parts, one query each.
CTE_PARTES = {
    'Q_TagsCTeInfNFe': 'mod_605 serie_132 nDoc_133 dEmi_134 vBC_135 vICMS_136 vBCST_137 vST_138 vProd_139 vNF_140 nCFOP_141 cnpj_145 xNome_147 xLgr_148 nro_149 xBairro_151 cMun_152 xMun_153 uf_154 chave_156 pin_157 id_cte'.split(),
    'Q_TagsCTeInfOutros': 'tpDoc_159 descOutros_160 nDoc_161 dEmi_162 vDocFisc_163 dPrev_801 id_cte'.split(),
    'Q_TagsCTeCompPrest': 'xNome_231 vComp_232 id_cte'.split(),
    'Q_TagsCTeCarga': 'cUnid_274 tpMed_275 qCarga_276 id_cte'.split(),
    'Q_TagsCTeSeguro': 'respSeg_299 xSeg_300 nApol_301 nAver_302 vCarga_675 id_cte'.split(),
    'Q_CTeDocAnteeriorEmissor': 'CNPJ_284 IE_286 UF_287 xNome_288 id_cte'.split(),
    'Q_CteDocAnterior': 'chCTe_1410 id_cte'.split(),
    'Q_TagsCTeDocMultimodal': 'ChCTeMultimodal_1415 id_cte'.split(),
    'Q_TagsCTeComplemento': 'chave_467 chCTE_1414 id_cte_complemento'.split(),
    'Q_TagsCTeComplementoCompPrest': 'xNome_471 vComp_472 id_cte_complemento'.split(),
    'Q_TagsCTeValePedagio': 'CNPJForn_1002 nCompra_1003 CNPJPg_1004 id_cte'.split(),
    'Q_TagsCTeVeiculos': VEICULO_CTE,
    'Q_TagsCTeMotoristas': 'xNome_354 CPF_355 xCampo_89 xTexto_90 id_cte'.split(),
}
# The MDF-e 3.00 text: the main part (Q_TagsMDFe) and its repeating parts, one query each.
MDFE = (
    'versao_2 id_3 cUF_5 tpAmb_6 tpEmit_7 tpTransp_20 mod_8 serie_9 nMDF_10 cMDF_11 cDV_12 modal_13 dhEmi_14 '
    'tpEmis_15 procEmi_16 verProc_17 UFIni_18 UFFim_19 CNPJ_26 IE_27 xNome_28 xFant_29 xLgr_31 nro_32 xCpl_33 '
    'xBairro_34 cMun_35 xMun_36 CEP_37 UF_38 fone_39 email_40 versaoModal_42 qCTe_69 qCT_70 qNFe_71 qNF_72 '
    'vCarga_73 cUnid_74 qCarga_75 infAdFisco_79 infCpl_80 tpCarga_200 xProd_201 cEAN_202 NCM_203 CEP_204 '
    'CEP_207 CNPJ_179 XCONTATO_180 EMAIL_181 FONE_182 idCSRT_183 hashCSRT_184 id_mdfe'
).split()
assert len(MDFE) == 55 and MDFE[-1] == 'id_mdfe', 'the MDF-e main part has 54 keys and the row key last'
MDFE_PARTES = {
    'Q_TagsMDFeMunicipioCarregamento': 'cMunCarrega_21 xMunCarrega_22 id_mdfe'.split(),
    'Q_TagsMDFePercurso': 'UFPer_24 id_mdfe'.split(),
    'Q_TagsMunicipioDescarga': 'cMunDescarga_46 xMunDescarga_47 id_mdfe'.split(),
    'Q_TagsMDFeCTe': 'chCTe_49 id_mdfe'.split(),
    'Q_TagsMDFeCT': 'nCT_52 serie_53 dEmi_55 vCarga_56 id_mdfe'.split(),
    'Q_TagsMDFeNFe': 'chNFe_58 SegCodBarra_59 id_mdfe'.split(),
    'Q_TagsMDFeNF': 'CNPJ_61 UF_62 nNF_63 serie_64 dEmi_65 vNF_66 PIN_67 id_mdfe'.split(),
    'Q_TagsMDFeLacre': 'nLacre_77 id_mdfe'.split(),
    'Q_TagsMDFeModalRodoviario': ('RNTRC_rodo_2 cInt_rodo_5 placa_rodo_6 tara_rodo_7 capKG_rodo_8 capM3_rodo_9 '
                                  'CPF_rodo_28 CNPJ_rodo_29 RNTRC_rodo_11 xNome_rodo_30 IE_rodo_31 UF_rodo_32 '
                                  'tpProp_33 tpRod_rodo_34 tpCar_rodo_35 UF_rodo_36 CATEGCOMBVEIC_RODO_213 '
                                  'id_mdfe').split(),
    'Q_TagsMDFeCiotRodoviario': 'CIOT_rodo_3 CNPJ_rodo_161 id_mdfe'.split(),
    'Q_TagsMDFeCondutor': 'xNome_rodo_13 CPF_rodo_14 id_mdfe'.split(),
    'Q_TagsMDFeReboque': ('cInt_rodo_16 placa_rodo_17 tara_rodo_18 capKG_rodo_19 capM3_rodo_20 CPF_rodo_37 '
                          'CNPJ_rodo_38 RNTRC_rodo_22 xNome_rodo_39 IE_rodo_40 UF_rodo_41 tpProp_42 tpCar_rodo_43 '
                          'UF_rodo_44 id_mdfe').split(),
    'Q_TagsMDFeValePedagio': 'CNPJForn_rodo_25 CNPJPg_rodo_26 nCompra_rodo_27 vValePed_rodo_71 tpValePed_rodo_212 id_mdfe'.split(),
    'Q_TagsMDFeContratante': 'CPF_rodo_172 CNPJ_rodo_173 xNome_210 idEstrangeiro_211 NroContrato_219 vContratoGlobal_220 id_mdfe'.split(),
    'Q_TagsMDFeSeguro': 'respSeg_153 CNPJ_154 xSeg_156 CNPJ_157 nApol_158 id_mdfe_seguro'.split(),
    'Q_TagsMDFeAverbacao': 'nAver_159 id_mdfe_seguro'.split(),
    'Q_TagsMDFeInfPag': ('xnome_185 CPF_186 CNPJ_187 idEstrangeiro_188 vContrato_189 indAltoDesemp_214 indPag_190 '
                         'PIX_215 codBanco_191 codAgencia_192 CNPJIPEF_193 vAdiant_216 indAntecipaAdiant_217 '
                         'tpAntecip_218 id_mdfe').split(),
    'Q_TagsMDFeComp': 'tpComp_194 vComp_195 xComp_196 id_mdfe'.split(),
    'Q_TagsMDFeInfPrazo': 'nParcela_197 dVenc_198 vParcela_199 id_mdfe'.split(),
}
MDFE_ORDEM = dict(MDFE_PARTES, Q_TagsMDFe=MDFE)

# The NF-e parts written apart from the main writers: authorised XML readers, the item's export
# detail and drawback, the payment parts (card, other, intermediary).
NFE_PARTES = {
    'Q_TagsNFeAutorizaXML': 'CNPJ_GA02 CPF_GA03 id_nota'.split(),
    'Q_DetExportIndireta': 'nRE_I53 chNFe_I54 qExport_I55 id_item_nota'.split(),
    'Q_buscaDrawBack': 'numero_drawnback id_item_nota'.split(),
    'Q_TagsNFePagamentoCartao': ('TPAG_YA02 xPag_YA02a VPAG_YA03 TPINTEGRA_YA04A CNPJ_YA05 TBAND_YA06 CAUT_YA07 '
                                 'VTROCO_YA09 CNPJ_YB02 idCadIntTran_YB02 id_nota').split(),
    'Q_ParteNFe': 'TPAG_YA02 XPAG_YA02A VPAG_YA03 TPINTEGRA_YA04a CNPJ_YA05 id_nota'.split(),
    'Q_Parte_YB': 'CNPJ_YB02 idCadIntTran_YB03 chave'.split(),
}

# The coupon's text (NFC-e, or an NF-e from the point of sale): header, totals, items, payments and the
# change line of layout 3.10.
NFCE = {
    'Q_TagsNFCe': (
        'ID_A03 VERSAO_A02 CUF_B02 CNF_B03 NATOP_B04 INDPAG_B05 MOD_B06 SERIE_B07 NNF_B08 DHEMI_B09 DEMI_B09 '
        'TPNF_B11 IDDEST_B11A CMUNFG_B12 TPIMP_B21 TPEMIS_B22 CDV_B23 TPAMB_B24 FINNFE_B25 INDFINAL_B25A '
        'INDPRES_B25B indIntermed_b25c PROCEMI_B26 VERPROC_B27 CNPJ_C02 XNOME_C03 XFANT_C04 XLGR_C06 NRO_C07 '
        'XCPL_C08 XBAIRRO_C09 CMUN_C10 XMUN_C11 UF_C12 CEP_C13 CPAIS_C14 XPAIS_C15 FONE_C16 IE_C17 CRT_C21 '
        'CNPJ_E02 CPF_E03 XNOME_E04 XLGR_E06 NRO_E07 XCPL_E08 XBAIRRO_E09 CMUN_E10 XMUN_E11 UF_E12 CEP_E13 '
        'CPAIS_E14 XPAIS_E15 FONE_E16 IE_E17 INDIEDEST_E16A ISUF_E18 INFCPL_Z03 VICMSDESON_W04A VFCP_W04H '
        'CNPJ_ZD02 XCONTATO_ZD04 EMAIL_ZD05 FONE_ZD06 ID_CUPOM').split(),
    'Q_TagsNFCe_Soma_Totais': (
        'VBC_W03 VICMS_W04 VBCST_W05 VST_W06 VFCPST_W06A VFCPSTRET_W06B VPROD_W07 VII_W11 VIPI_W12 '
        'VIPIDEVOL_W12A VPIS_W13 VCOFINS_W14 VOUTRO_W15 VDESC_W10 VNF_W16 vTotTrib_W16a vICMSDeson_W04a '
        'VFCP_W04H VFRETE_W08 VSEG_W09 MODFRETE_X02 ID_CUPOM').split(),
    'Q_TagsNFCeItem': (
        'NITEM_H02 CEAN_I03 CPROD_I02 XPROD_I04 NCM_I05 CEST_I05c indEscala_I05d CNPJFab_I05e cBenef_I05f '
        'EXTIPI_I06 CFOP_I08 UCOM_I09 QCOM_I10 VUNCOM_I10A VPROD_I11 cEANTrib_I12 UTRIB_I13 QTRIB_I14 '
        'VUNTRIB_I14A ORIG_N11 CST_N12 MODBC_N13 VBC_N15 PICMS_N16 VICMS_N17 vBCFCP_N17a pFCP_N17b vFCP_N17c '
        'vBCFCPST_N23a pFCPST_N23b vFCPST_N23d pST_N26a vICMSSubstituto_N26b vBCFCPSTRet_N27a pFCPSTRet_N27b '
        'vFCPSTRet_N27d vICMSDeson_N28a MOTDESICMS_N28 MODBCST_N18 PMVAST_N19 VBCST_N21 PICMSST_N22 '
        'VICMSST_N23 PREDBC_N14 CSOSN_N12A PCREDSN_N29 VCREDICMSSN_N30 CENQ_O06 CST_O09 vBC_O10 pIPI_O13 '
        'vIPI_O14 CST_Q06 VBC_Q07 PPIS_Q08 VPIS_Q09 QBCPROD_Q10 VALIQPROD_Q11 CST_S06 VBC_S07 PCOFINS_S08 '
        'VCOFINS_S11 QBCPROD_S09 VALIQPROD_S10 VDESC_I17 VOUTRO_I17A INDTOT_I17B vTotTrib_M02 ID_CUPOM').split(),
    'Q_ParteNFCe': 'tPag_YA02 xPag_YA02a vPag_YA03 tpIntegra_YA04a CNPJ_YA05 tBand_YA06 cAut_YA07 vTroco_YA09 ID_CUPOM'.split(),
    'Q_TagsNFCeExtra': 'ValorTroco ID_CUPOM'.split(),
}

# The NFS-e RPS texts: the generic layout (Q_TagsNFSe), the one of the municipality of Birigui
# (Q_TagsNFSeBirigui) and its service lines (Q_ItensNFSeBirigui).
NFSE = {
    'Q_TagsNFSe': ('NumeroRps SerieRps DataEmissao TipoTributacao CodigoCidadePrestacao RazaoSocialTomador '
                   'EnderecoTomador NumeroTomador DescricaoCidadeTomador CodigoCidadeTomador UfTomador PaisTomador '
                   'TelefoneTomador CepTomador BairroTomador CpfCnpjTomador InscricaoEstadualTomador '
                   'InscricaoMunicipalPrestador razaoSocialPrestador CodigoTributacaoMunicipio '
                   'InscricaoMunicipalTomador ValorPis ValorCofins ValorCsll ValorIr ValorInss QuantidadeServicos '
                   'DiscriminacaoServico ValorUnitarioServico AliquotaISS IssRetido idIntegracao dadosimpressao '
                   'id_nota_fiscal').split(),
    'Q_TagsNFSeBirigui': ('Numerort codigoseriert DataEmissaoRT NumeroNfd CodSerieDocumento CodNaturezaOperacao '
                          'CodigoCidade InscricaoMunicipalEmissor DataEmissao RazaoTomador NomeFantasiaTomador '
                          'EnderecoTomador NumeroEnderecoTomador CidadeTomador EstadoTomador PaisTomador FoneTomador '
                          'FaxTomador CepTomador BairroTomador EmailTomador tppessoa CpfCnpjTomador '
                          'InscricaoEstadualTomador InscricaoMunicipalTomador Observacao RazaoTransportadora '
                          'CpfCnpjTransportadora EnderecoTransportadora Pis Cofins Csll Irrf Inss '
                          'DescDeducoesConstrucao TotalDeducoesConstrucao TributadoNoMunicipio DADOSIMPRESSAO '
                          'idIntegracao id_nota_fiscal').split(),
    'Q_ItensNFSeBirigui': 'Quantidade Descricao Codatividade ValorUnitario Aliquota ImpostoRetido'.split(),
}
# Per family: the key orders, the output file, the namespace and the function that lists the queries.
FAMILIAS = {
    'nfe': (ORDEM, 'edoc/tx2/ConsultasTX2.cpp', 'edoc::tx2', 'consultasTX2'),
    'cte': ({'Q_TagsCTe': CTE}, 'edoc/cte/tx2/ConsultasCTe.cpp', 'edoc::cte::tx2', 'consultasCTePrincipal'),
    'cte_partes': (CTE_PARTES, 'edoc/cte/tx2/ConsultasCTePartes.cpp', 'edoc::cte::tx2', 'consultasCTePartes'),
    'mdfe': (MDFE_ORDEM, 'edoc/mdfe/tx2/ConsultasMDFe.cpp', 'edoc::mdfe::tx2', 'consultasMDFe'),
    'nfe_partes': (NFE_PARTES, 'edoc/tx2/ConsultasTX2Partes.cpp', 'edoc::tx2', 'consultasTX2Partes'),
    'nfce': (NFCE, 'edoc/pos/ConsultasNFCe.cpp', 'edoc::pos', 'consultasNFCe'),
    'nfse': (NFSE, 'edoc/nfse/tx2/ConsultasNFSe.cpp', 'edoc::nfse::tx2', 'consultasNFSe'),
}

# The card brands of the payment parts (--bandeiras FILE): brand text, pattern, code. {BANDEIRA:x} is
# the code of the upper-cased text x compared whole, {BANDEIRA_PADRAO:x} the code of the first pattern
# found anywhere in it ('%' any run of characters); any other text is 99.
BANDEIRAS = []


def ler_bandeiras(caminho):
    lidas = []
    for n, linha in enumerate(open(caminho, encoding="utf-8"), 1):
        linha = linha.rstrip("\n")
        if not linha.strip() or linha.startswith("#"):
            continue
        p = linha.split("\t")
        if len(p) != 3 or not re.fullmatch(r"\d\d", p[2]) or "'" in p[0] + p[1]:
            raise Falha("%s:%d: a brand line is text, pattern and two digits" % (caminho, n))
        lidas.append((p[0], p[1], p[2]))
    return lidas


def bandeira(expr, padrao):
    if not BANDEIRAS:
        raise Falha("{BANDEIRA} without --bandeiras")
    if padrao:
        casos = " ".join("WHEN UPPER(%s) LIKE '%%%s%%' THEN '%s'" % (expr, p, c) for _, p, c in BANDEIRAS if p)
        return "CASE %s ELSE '99' END" % casos
    casos = " ".join("WHEN '%s' THEN '%s'" % (t, c) for t, _, c in BANDEIRAS)
    return "CASE UPPER(%s) %s ELSE '99' END" % (expr, casos)

NUMEROS = {
    "N2": "FM999999999999990.00",
    "N3": "FM999999999999990.000",
    "N4": "FM999999999990.0000",
    "N10": "FM99999990.0000000000",
}


class Falha(Exception):
    pass


def ler_cst(caminho):
    grupos = {}
    for n, linha in enumerate(open(caminho, encoding="utf-8"), 1):
        linha = linha.rstrip("\n")
        if not linha.strip() or linha.startswith("#"):
            continue
        partes = linha.split("\t")
        while len(partes) < 3:
            partes.append("")
        nome, csts, codigos = partes[0], partes[1], partes[2]
        lista = lambda t: [c.strip() for c in t.split(",") if c.strip()]
        for c in lista(csts):
            if not re.fullmatch(r"\d\d", c):
                raise Falha("%s:%d: CST %r is not two digits" % (caminho, n, c))
        for c in lista(codigos):
            if not re.fullmatch(r"\d\d\d", c):
                raise Falha("%s:%d: code %r is not three digits" % (caminho, n, c))
        if nome in grupos:
            raise Falha("%s:%d: group %s given twice" % (caminho, n, nome))
        grupos[nome] = (lista(csts), lista(codigos))
    return grupos


def ler_tabela(caminho):
    macros = {}
    consultas = []
    atual = None
    for n, linha in enumerate(open(caminho, encoding="utf-8"), 1):
        linha = linha.rstrip("\n")
        if not linha.strip() or linha.startswith("#"):
            continue
        p = linha.split("\t")
        onde = "%s:%d" % (os.path.basename(caminho), n)
        if p[0] == "%macro":
            (macros if atual is None else atual["macros"])[p[1]] = p[2]
        elif p[0] == "%consulta":
            atual = {"nome": p[1], "de": None, "alternativas": None, "ordem": "", "tag": None,
                     "simples": None, "distinto": False, "macros": {}, "chaves": [], "onde": onde}
            consultas.append(atual)
        elif atual is None:
            raise Falha("%s: %r before the first %%consulta" % (onde, p[0]))
        elif p[0] == "%de":
            atual["de"] = p[1]
        elif p[0] == "%alternativas":
            if atual["chaves"]:
                raise Falha("%s: %%alternativas after the first key" % onde)
            atual["alternativas"] = tuple(c for c in p[1:] if c)
            if len(atual["alternativas"]) not in (2, 3):
                raise Falha("%s: a query has two or three alternatives" % onde)
        elif p[0] == "%distinto":
            atual["distinto"] = True
        elif p[0] == "%ordem":
            atual["ordem"] = p[1]
        elif p[0] == "%tag":
            atual["tag"] = p[1]
        elif p[0] == "%simples":
            atual["simples"] = p[1]
        elif p[0].startswith("%"):
            raise Falha("%s: unknown line %s" % (onde, p[0]))
        else:
            n = max(2, len(atual["alternativas"] or ()))
            if len(p) > n + 2:
                raise Falha("%s: %s has more columns than the query's alternatives" % (onde, p[0]))
            while len(p) < n + 2:
                p.append("")
            atual["chaves"].append((p[0], p[1:n + 1], p[n + 1], onde))
    for c in consultas:
        c["macros"] = dict(macros, **c["macros"])
        if not c["de"]:
            raise Falha("%s: query %s has no %%de line" % (c["onde"], c["nome"]))
    return consultas


def expande(texto, consulta, grupos, onde, profundidade=0):
    if profundidade > 10:
        raise Falha("%s: macros nested too deep" % onde)

    def troca(m):
        nome, arg = m.group(1), m.group(2)
        if nome in NUMEROS:
            return "TO_CHAR(%s, '%s')" % (arg, NUMEROS[nome])
        if nome == "Z2":
            return "NVL(TO_CHAR(%s, '%s'), '0')" % (arg, NUMEROS["N2"])
        if nome == "NT":
            nota, versao = arg.split(":")
            # The company and the model are the query's own {EMPRESA} and {MODELO}.
            vig = "KORVA_PDV.DATAVIGENCIANOTATECNICA('%s', {EMPRESA}, {MODELO}, %s, :AMBIENTE)" % (nota, versao)
            return "(%s > TO_DATE('01/01/2021', 'DD/MM/YYYY') AND %s <= SYSDATE)" % (vig, vig)
        if nome in ("BANDEIRA", "BANDEIRA_PADRAO"):
            return bandeira(expande(arg, consulta, grupos, onde, profundidade + 1), nome == "BANDEIRA_PADRAO")
        if nome == "SN":
            if not consulta["simples"]:
                raise Falha("%s: {SN} in a query without %%simples" % onde)
            return consulta["simples"]
        if nome == "CST":
            if arg not in grupos:
                raise Falha("%s: unknown CST group %s" % (onde, arg))
            if not consulta["tag"] or not consulta["simples"]:
                raise Falha("%s: {CST:...} in a query without %%tag and %%simples" % onde)
            csts, codigos = grupos[arg]
            partes = []
            if csts:
                partes.append("(NOT %s AND SUBSTR(%s, 2, 2) IN (%s))" % (
                    consulta["simples"], consulta["tag"], ", ".join("'%s'" % c for c in csts)))
            if codigos:
                partes.append("%s IN (%s)" % (consulta["tag"], ", ".join("'%s'" % c for c in codigos)))
            return "(" + " OR ".join(partes) + ")"
        if arg is None and nome in consulta["macros"]:
            return expande(consulta["macros"][nome], consulta, grupos, onde, profundidade + 1)
        raise Falha("%s: unknown macro {%s}" % (onde, m.group(0)[1:-1]))

    anterior = None
    while anterior != texto:
        anterior = texto
        texto = re.sub(r"\{([A-Z][A-Z0-9_]*)(?::([^{}]*))?\}", troca, texto)
    return texto


def select(consulta, grupos, alternativa):
    colunas = []
    for chave, fontes, condicao, onde in consulta["chaves"]:
        i = alternativa
        while i > 0 and fontes[i] == "=":
            i -= 1
        if fontes[i] == "=":
            raise Falha("%s: %s repeats the source of no alternative" % (onde, chave))
        fonte = fontes[i]
        fonte = expande(fonte, consulta, grupos, onde) if fonte else "NULL"
        if condicao and fonte != "NULL":
            fonte = "CASE WHEN %s THEN %s END" % (expande(condicao, consulta, grupos, onde), fonte)
        colunas.append("%s %s" % (fonte, chave))
    texto = ("SELECT DISTINCT " if consulta["distinto"] else "SELECT ") + ", ".join(colunas) + " " + expande(consulta["de"], consulta, grupos, consulta["onde"])
    if consulta["alternativas"]:
        texto += " AND " + consulta["alternativas"][alternativa]
    return texto


def sql(consulta, grupos):
    if consulta["alternativas"]:
        texto = " UNION ALL ".join(select(consulta, grupos, i) for i in range(len(consulta["alternativas"])))
    else:
        for chave, fontes, _, onde in consulta["chaves"]:
            if fontes[1]:
                raise Falha("%s: %s has a second source in a query of one alternative" % (onde, chave))
        texto = select(consulta, grupos, 0)
    if consulta["ordem"]:
        texto += " " + expande(consulta["ordem"], consulta, grupos, consulta["onde"])
    return texto


def confere(consultas, ORDEM):
    vistas = {}
    for c in consultas:
        if c["nome"] in vistas:
            raise Falha("%s: query %s given twice" % (c["onde"], c["nome"]))
        vistas[c["nome"]] = c
        esperadas = ORDEM.get(c["nome"])
        if esperadas is None:
            raise Falha("%s: query %s is not a query of the layout" % (c["onde"], c["nome"]))
        chaves = [k[0] for k in c["chaves"]]
        if chaves != esperadas:
            for i, (a, b) in enumerate(zip(chaves, esperadas)):
                if a != b:
                    raise Falha("%s: key %d of %s is %s, the layout has %s" % (c["chaves"][i][4], i + 1, c["nome"], a, b))
            raise Falha("%s: %s has %d keys, the layout %d" % (c["onde"], c["nome"], len(chaves), len(esperadas)))
    faltam = [n for n in ORDEM if n not in vistas]
    if faltam:
        raise Falha("queries missing from the tables: " + ", ".join(faltam))


def literal(texto):
    return '"' + texto.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main(argv):
    argv = list(argv)
    familia = "nfe"
    if argv[1:2] == ["--familia"]:
        familia = argv[2] if len(argv) > 2 else ""
        del argv[1:3]
    if argv[1:2] == ["--bandeiras"]:
        BANDEIRAS[:] = ler_bandeiras(argv[2])
        del argv[1:3]
    if familia not in FAMILIAS:
        raise Falha("unknown family %r" % familia)
    ordem, arquivo, espaco, funcao = FAMILIAS[familia]
    check = argv[1:2] == ["--check"]
    args = argv[2:] if check else argv[1:]
    if len(args) < 2 + (0 if check else 1):
        sys.stderr.write(__doc__)
        return 2
    saida = None if check else args.pop(0)
    grupos = ler_cst(args[0])
    consultas = []
    for t in args[1:]:
        consultas += ler_tabela(t)
    confere(consultas, ordem)
    textos = [(c["nome"], sql(c, grupos), [k[0] for k in c["chaves"]]) for c in consultas]
    if check:
        return 0
    origem = os.path.dirname(arquivo) + "/tables/*.tsv"
    linhas = ["// Generated by scripts/gen/tx2_gen.py from %s; do not edit." % origem,
              '#include "edoc/tx2/ConsultasTX2.h"', "", "#include <stdexcept>", "",
              "namespace %s {" % espaco, "", "namespace {", ""]
    if espaco != "edoc::tx2":
        linhas += ["using edoc::tx2::ConsultaTX2;", ""]
    linhas += ["const ConsultaTX2 kConsultas[] = {"]
    for nome, texto, chaves in textos:
        linhas.append("    {%s," % literal(nome))
        linhas.append("     %s," % literal(texto))
        linhas.append("     {%s}}," % ", ".join(literal(k) for k in chaves))
    linhas += ["};", "", "}  // namespace", ""]
    if familia == "nfe":
        linhas += ["const ConsultaTX2& consultaTX2(std::string_view nome) {",
                   "    for (const ConsultaTX2& c : kConsultas)",
                   "        if (c.nome == nome) return c;",
                   '    throw std::out_of_range("TX2 query " + std::string(nome));',
                   "}", ""]
    linhas += ["std::span<const ConsultaTX2> %s() { return kConsultas; }" % funcao, "",
               "}  // namespace %s" % espaco, ""]
    destino = os.path.join(saida, *arquivo.split("/"))
    os.makedirs(os.path.dirname(destino), exist_ok=True)
    novo = "\n".join(linhas)
    if not os.path.exists(destino) or open(destino, encoding="utf-8").read() != novo:
        with open(destino, "w", encoding="utf-8") as f:
            f.write(novo)
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv))
    except Falha as e:
        sys.stderr.write("tx2_gen.py: %s\n" % e)
        sys.exit(1)
