// Several rows of a grid in a real browser, as a person selects them: on invoice 7701's advance
// dialog (Ins on its titles grid) a click on the first advance and a Ctrl+click on the third select
// both (after a click on a column's title sorted them); "Adiciona no Vencimento" links those two to the invoice. The host runs its main job on a
// fresh demo database (which carries the road's invoice 7701) under the browser agent; two more
// advances of the farm are stored once the host has made it.
//   node tests/browser/select.test.mjs <zarvento-host> <work folder>
import assert from 'node:assert/strict';

import { startHost } from './harness.mjs';

const h = await startHost('select.test.mjs');
const { step } = h;
const act = (doIt) => h.act(doIt);
const linked = () => h.count("SELECT COUNT(*) AS N FROM KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N"
  + " WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 7701 AND T.ORIGEM = 'A'");

await h.finish(async () => {
  const page = await h.newPage();
  const active = 'section.tela.ativa';
  const advances = `${active}[data-tela="TF_Nota_Entrada_Detalhe_Titulo_Adiantamento"] [data-nome="cxGrid1DBTableView1"]`;
  const selected = () => page.$$eval(`${advances} tbody tr.linha`, (rs) => rs.map((r) => r.getAttribute('aria-selected')));

  await step('Ins na grade de títulos da nota 7701 oferece os três adiantamentos da fazenda', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    for (const n of [9104, 9105]) {
      h.sql('INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_FORNECEDOR,'
        + ' NUMERO_TITULO, VALOR, VALOR_PAGO, DATA_EMISSAO, DATA_VENCIMENTO, DATA_VENCIMENTO_ORIGINAL, DATA_BAIXA,'
        + ' SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, SITUACAO_APROVACAO, USUARIO_CRIACAO, MULTA, MORA_DIARIA, DESCONTO,'
        + ` ABATIMENTO, DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA) SELECT ${n}, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL,`
        + ` CODIGO_FORNECEDOR, 'AD-${n}', 500, 500, DATA_EMISSAO, DATA_VENCIMENTO + ${n - 9103}, DATA_VENCIMENTO_ORIGINAL,`
        + ' DATA_BAIXA, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_INDICE, SITUACAO_APROVACAO, USUARIO_CRIACAO, 0, 0, 0, 0, 0, 0, 0, 0'
        + ' FROM KORVA_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 9103');
    }
    await page.click('input[data-nome="Word_Search"]');
    await page.keyboard.type('7701');
    await act(() => page.click('[data-nome="btnLocaliza"]'));
    await act(() => page.click(`${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`, { clickCount: 2 }));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`, { timeout: 20000 });
    await act(() => page.click(`${active} [data-acao="tab"][data-alvo="TabSheetCusto"]`));
    await act(() => page.click(`${active} [data-nome="grdTitulos"] tbody tr.linha`));
    await act(() => page.keyboard.press('Insert'));
    await page.waitForSelector(`${advances} table[data-multi]`, { timeout: 20000 });
    assert.deepEqual(await selected(), ['false', 'false', 'false']);
  });

  await step('um clique no título "Valor Título" ordena os adiantamentos pelo valor', async () => {
    const column = (field) => page.$$eval(`${advances} tbody tr.linha td[data-campo="${field}"]`, (cs) => cs.map((c) => c.textContent.trim()));
    assert.equal((await column('NUMERO_TITULO'))[0], 'AD-9103');
    await act(() => page.click(`${advances} thead th[data-acao="title"][data-coluna="VALOR"]`));
    assert.deepEqual((await column('VALOR')).map((v) => Number(v.replace(/\./g, '').replace(',', '.'))), [500, 500, 2000]);
    assert.equal((await column('NUMERO_TITULO'))[2], 'AD-9103');
  });

  await step('um clique no primeiro e Ctrl+clique no terceiro selecionam os dois; Shift+clique, do último ao clicado', async () => {
    const rows = () => page.$$(`${advances} tbody tr.linha`);
    await act(async () => (await rows())[0].click());
    assert.deepEqual(await selected(), ['true', 'false', 'false']);
    await page.keyboard.down('Control');
    await act(async () => (await rows())[2].click());
    await page.keyboard.up('Control');
    assert.deepEqual(await selected(), ['true', 'false', 'true']);
    await page.keyboard.down('Shift');
    await act(async () => (await rows())[1].click());
    await page.keyboard.up('Shift');
    assert.deepEqual(await selected(), ['false', 'true', 'true']);
    await page.keyboard.down('Control');
    await act(async () => (await rows())[1].click());
    await act(async () => (await rows())[0].click());
    await page.keyboard.up('Control');
    assert.deepEqual(await selected(), ['true', 'false', 'true']);
  });

  await step('"Adiciona no Vencimento" liga os dois à nota', async () => {
    const before = linked();
    await act(() => page.click(`${active} [data-nome="SpeedButton1"]`));
    assert.equal(linked(), before + 2, h.output);
    assert.equal(await page.$$eval(`${advances} tbody tr.linha`, (rs) => rs.length), 1);
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    const code = await h.exited;
    assert.equal(code, 0, `sinal ${h.exitSignal}\n` + h.output);
  });
});
