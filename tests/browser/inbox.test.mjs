// The inbox import after a search of the list, in a real browser: the clerk looks invoice 1017 up, goes
// to the inbox, which says that the search hides its documents, clears the field, ticks NF-e 50003, "Gerar Nota Entrada", maps the open row and
// "Importar": the invoice is stored and closed, the report says so and its header opens on it.
//   node tests/browser/inbox.test.mjs <zarvento-host> <work folder>
import assert from 'node:assert/strict';

import { startHost } from './harness.mjs';

const h = await startHost('inbox.test.mjs', { viewport: { width: 1280, height: 900 } });
const { step, alive } = h;
const act = (doIt) => h.act(doIt);

const hoje = (() => {
  const d = new Date();
  const dois = (n) => String(n).padStart(2, '0');
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`;
})();

await h.finish(async () => {
  const page = await h.newPage();
  const active = 'section.tela.ativa';
  const screen = () => page.$eval(active, (s) => s.dataset.tela);
  const boxSel = 'dialog.dialogo[open][data-dialogo="mensagem"]';
  const noBox = async () => {
    const b = await page.$(boxSel);
    assert.equal(b, null, b ? await b.$eval('.texto', (e) => e.textContent) : '');
  };
  const typeInto = async (name, text) => {
    await act(async () => {
      await page.click(`${active} input[data-nome="${name}"]`, { clickCount: 3 });
      await page.keyboard.type(text);
      await page.keyboard.press('Tab');
    });
    await noBox();
  };
  const press = (name) => act(() => page.click(`${active} [data-nome="${name}"]`));
  const column = (grid, field) => page.$$eval(`${active} [data-nome="${grid}"] tbody tr.linha td[data-campo="${field}"]`,
    (tds) => tds.map((td) => (td.querySelector('.texto') || td).textContent.trim()));

  const filtro = async () => {
    const l = await page.$(`${active} [data-nome="lbFiltroPesquisa"]`);
    return l && (await l.isVisible()) ? l.evaluate((e) => e.textContent.trim()) : null;
  };

  await step('a lista procura a nota 1017', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    await typeInto('Word_Search', '1017');
    await press('btnLocaliza');
    assert.deepEqual(await column('grd_NotasEntrada', 'NOTA_ENTRADA'), ['1017']);
    assert.equal(await filtro(), null);
  });

  await step('com 1017 na pesquisa a caixa de entrada diz, sem caixa de mensagem, que o filtro esconde os documentos', async () => {
    await act(() => page.click(`${active} [data-acao="tab"][data-alvo="tsImportacaoXML"]`));
    await noBox();
    assert.deepEqual(await column('grd_ImportacaoXml', 'NNF'), []);
    assert.equal(await filtro(), 'Nenhum registro atende ao filtro da pesquisa: Documento = 1017.');
  });

  await step('com o campo limpo os documentos voltam e a NF-e 50003 vai para a tela de importação', async () => {
    await act(() => page.$eval(`${active} input[data-nome="Word_Search"]`, (e) => {
      e.value = '';
      e.dispatchEvent(new Event('change', { bubbles: true }));
    }));
    await press('btnLocaliza');
    assert.equal(await filtro(), null);
    const docs = await column('grd_ImportacaoXml', 'NNF');
    const row = docs.indexOf('50003') + 1;
    assert.ok(row > 0, docs.join(' | '));
    await act(() => page.click(`input[data-acao="check"][data-alvo="grd_ImportacaoXml"][data-linha="${row}"]`));
    await press('b_importa_nota');
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo"]`);
    await typeInto('edt_Data', hoje);
    await typeInto('edt_CategoriaEntrada', '1');
    await act(async () => {
      await page.click(`${active} input[data-acao="cell"][data-alvo="cxGrid1"][data-linha="2"][data-coluna="ProdutoPara"]`,
        { clickCount: 3 });
      await page.keyboard.type('8102');
      await page.keyboard.press('Tab');
    });
    await noBox();
  });

  await step('"Importar" guarda e fecha a nota, o aviso diz "Dados Importados com sucesso." e o cabeçalho abre nela', async () => {
    await press('B_Grava');
    const box = await page.waitForSelector(boxSel);
    assert.equal(await box.$eval('.texto', (e) => e.textContent), 'Documento 50003 - Dados Importados com sucesso.');
    await act(() => box.$eval('button[data-acao="answer"]', (b) => b.click()));
    await noBox();
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    assert.equal(await page.$eval(`${active} input[data-nome="edtNotaEntrada"]`, (e) => e.value), '50003');
    assert.equal(h.count("SELECT COUNT(*) AS N FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = 50003 AND SITUACAO = 'F'"), 1,
      h.output);
    await press('B_Sair');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    alive();
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    assert.equal(await h.exited, 0, h.output);
  });
});
