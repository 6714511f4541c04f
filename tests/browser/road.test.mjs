// A new invoice in a real browser, as a person makes one: "Novo" on the current list, the header
// typed, one item with its taxes through the item form, "Grava"; the divergence screen the closing
// shows left by "Sair"; then a row of the list opened by a double click. The host runs its main job on
// a fresh demo database under the browser agent; Debian's chromium drives the page.
//   node tests/browser/road.test.mjs <zarvento-host> <work folder>
import assert from 'node:assert/strict';

import { sql, startHost } from './harness.mjs';

// Invoice 1017 without its items, for the divergences a closing shows.
const h = await startHost('road.test.mjs', {
  viewport: { width: 1280, height: 900 },
  prepare: (db) => sql(process.argv[2], db, 'DELETE FROM KORVA_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA IN'
    + ' (SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = 1017)'),
});
const { step, alive } = h;
const act = (doIt) => h.act(doIt);

// Two days before today, as dd/mm/yyyy: an emission the entry of today always follows.
const anteontem = (() => {
  const d = new Date(Date.now() - 2 * 86400000);
  const dois = (n) => String(n).padStart(2, '0');
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`;
})();

const stored = (number) => h.count(
  `SELECT COUNT(*) AS N FROM KORVA_MAT.NOTA_ENTRADA WHERE CODIGO_EMPRESA = 1 AND NOTA_ENTRADA = ${number}`);

await h.finish(async () => {
  const page = await h.newPage();
  const active = 'section.tela.ativa';
  const screen = () => page.$eval(active, (s) => s.dataset.tela);
  const box = () => page.$('dialog.dialogo[open][data-dialogo="mensagem"]');
  // Neither a box of the module nor a refusal of the page's last action.
  const noBox = async () => {
    const b = await box();
    assert.equal(b, null, b ? await b.$eval('.texto', (e) => e.textContent) : '');
    const refusals = await page.$$eval('#aviso:not([hidden]), .aviso-dialogo', (es) => es.map((e) => e.textContent));
    assert.deepEqual(refusals, []);
  };
  // Types into a field of the active screen and leaves it, as a person does with Tab.
  const typeInto = async (name, text) => {
    const field = `${active} input[data-nome="${name}"]`;
    await page.waitForSelector(field);
    await act(async () => {
      await page.click(field, { clickCount: 3 });
      await page.keyboard.type(text);
      await page.keyboard.press('Tab');
    });
    await noBox();
  };
  const press = (name) => act(() => page.click(`${active} [data-nome="${name}"]`));
  const tab = (name) => act(() => page.click(`${active} [data-acao="tab"][data-alvo="${name}"]`));

  await step('a lista abre', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
  });

  await step('"Novo" abre o cabeçalho de uma nota nova, sem caixa e com o host vivo', async () => {
    await press('B_Novo');
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`);
    await noBox();
    alive();
  });

  await step('o cabeçalho digitado', async () => {
    assert.equal(stored(5001), 0);
    await typeInto('DBEdit28', '4');
    await typeInto('edtCodigoFornecedor', '102');
    await typeInto('edtNotaEntrada', '5001');
    await typeInto('edtDataEmissao', anteontem);
    await typeInto('edtTotalProdutos', '1500');
    await typeInto('edtValorIpi', '75');
    await typeInto('edtValorTotal', '1575');
  });

  await step('um item com os seus impostos pelo formulário do item', async () => {
    await press('b_add_item');
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Item_Novo"]`);
    await noBox();
    await typeInto('DBEdit1', '2001');
    await typeInto('DBEdit13', '60');
    await typeInto('DBEdit3', '25');
    await typeInto('DBEdit18', '2556');
    await typeInto('DBEdit20', '000');
    await typeInto('DBEdit4', '12');
    await tab('TS_IPI');
    await typeInto('DBEdit38', '00');
    await typeInto('DBEdit5', '5');
    await tab('TS_PISCOFINS');
    await typeInto('DBEdit51', '50');
    await typeInto('DBEdit53', '1,65');
    await typeInto('DBEdit54', '7,6');
    await press('B_Grava');
    await noBox();
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    alive();
  });

  await step('"Grava" guarda a nota com o seu item', async () => {
    await press('B_Grava');
    await noBox();
    alive();
    assert.equal(stored(5001), 1, h.output);
    assert.equal(h.count('SELECT COUNT(*) AS N FROM KORVA_MAT.ITEM_ENTRADA I, KORVA_MAT.NOTA_ENTRADA N'
      + ' WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND N.NOTA_ENTRADA = 5001'
      + ' AND I.CODIGO_MATERIAL = 2001 AND I.QUANTIDADE_CONVERSAO = 60 AND I.VALOR_UNITARIO_ITEM = 25'
      + " AND I.SITUACAO_TRIBUTARIA_IPI = '00' AND I.IPI = 5 AND I.SITUACAO_TRIBUTARIA_PIS = '50'"), 1, h.output);
  });

  await step('um clique duplo numa linha da lista abre a nota', async () => {
    if ((await screen()) !== 'TF_Nota_Entrada_Novo') await press('B_Sair');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    const row = `${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`;
    await act(() => page.click(row, { clickCount: 2 }));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`, { timeout: 20000 });
    await press('B_Sair');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    alive();
  });

  await step('"Fechar Nota" de uma nota sem itens mostra as divergências, e "Sair" as fecha', async () => {
    await typeInto('Word_Search', '1017');
    await press('btnLocaliza');
    const row = `${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`;
    await act(() => page.click(row, { clickCount: 2 }));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`, { timeout: 20000 });
    await press('b_conferir_nota');
    await noBox();
    assert.equal(await screen(), 'TF_Consulta_Divergencia_Detalhe_Novo');
    const rows = await page.$$eval(`${active} [data-nome="DBGrid1"] tbody tr.linha td`, (tds) => tds.map((td) => td.textContent.trim()));
    assert.ok(rows.includes('Nota de Entrada sem itens'), rows.join(' | '));
    await press('B_Sair');
    await noBox();
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    assert.equal(await page.$$eval('[data-tela="TF_Consulta_Divergencia_Detalhe_Novo"]', (s) => s.length), 0);
    // Esc is the screen's "Sair" too.
    await press('b_conferir_nota');
    assert.equal(await screen(), 'TF_Consulta_Divergencia_Detalhe_Novo');
    await act(() => page.keyboard.press('Escape'));
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    // An invoice left with its divergences asks first.
    await press('B_Sair');
    const pergunta = await box();
    assert.ok(pergunta);
    assert.match(await pergunta.$eval('.texto', (e) => e.textContent), /Ainda possue\(m\) divergência\(s\) para esta nota/);
    await act(() => pergunta.$$eval('button[data-acao="answer"]', (bs) => bs.find((b) => b.textContent === 'Sim').click()));
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    alive();
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    const code = await h.exited;
    assert.equal(code, 0, `sinal ${h.exitSignal}\n` + h.output);
  });
});
