// A grid's pop-up menu in a real browser, as a person uses it: a right click on the header's
// export-invoice grid opens its menu where the click was, with its entries and their shortcuts; Esc
// closes it and leaves the header open; a label opens the form's own menu, a text field keeps the
// browser's; "Exclui" chosen with the mouse removes the line after the question; Ins pressed on the
// grid starts a new line. The host runs its main job on a fresh demo
// database under the browser agent; Debian's chromium drives the page.
//   node tests/browser/menu.test.mjs <zarvento-host> <work folder>
import assert from 'node:assert/strict';

import { sql, startHost } from './harness.mjs';

const h = await startHost('menu.test.mjs', {
  prepare: (db) => {
    for (const s of [
      'UPDATE KORVA_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_INVOICE = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 1',
      "INSERT INTO KORVA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, CODIGO_EMPRESA, DESCRICAO) VALUES (1, 1, 'EXPORTACAO')",
      "INSERT INTO KORVA_VEN.INVOICE (ID_INVOICE, ID_ORDEM_VENDA, NUMERO_INVOICE) VALUES (10, 1, 'INV-10')",
      'INSERT INTO KORVA_MAT.NOTA_ENTRADA_INVOICE (ID_NOTA_ENTRADA_INVOICE, SEQUENCIAL_NOTA_ENTRADA, ID_INVOICE, VALOR)'
        + ' VALUES (900, 1, 10, 5)',
    ]) sql(process.argv[2], db, s);
  },
});
const { step, alive } = h;
const act = (doIt) => h.act(doIt);
const lines = () => h.count('SELECT COUNT(*) AS N FROM KORVA_MAT.NOTA_ENTRADA_INVOICE WHERE SEQUENCIAL_NOTA_ENTRADA = 1');

await h.finish(async () => {
  const page = await h.newPage();
  const active = 'section.tela.ativa';
  const screen = () => page.$eval(active, (s) => s.dataset.tela);
  const menu = `${active} .menu-popup[data-menu-de="grdInvoice"]`;
  const grid = `${active} [data-nome="grdInvoice"]`;
  const entries = () => page.$$eval(`${menu} .item-menu`, (bs) => bs.map((b) => [
    b.querySelector('.legenda').textContent, b.querySelector('.atalho').textContent, b.disabled]));

  await step('o cabeçalho da nota 1017 na aba "Invoices"', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    await act(() => page.click(`${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`, { clickCount: 2 }));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`, { timeout: 20000 });
    await act(() => page.click(`${active} [data-acao="tab"][data-alvo="TabInvoice"]`));
    await page.waitForSelector(`${grid} tbody tr.linha`);
  });

  await step('um clique direito na grade abre o seu menu onde foi o clique', async () => {
    const row = await page.$(`${grid} tbody tr.linha`);
    const r = await row.boundingBox();
    await act(() => row.click({ button: 'right' }));
    await page.waitForSelector(menu);
    assert.deepEqual(await entries(), [['Adiciona', 'Ins', false], ['Exclui', 'Ctrl+Del', false]]);
    const m = await (await page.$(menu)).boundingBox();
    assert.ok(Math.abs(m.x - (r.x + r.width / 2)) < 2 && Math.abs(m.y - (r.y + r.height / 2)) < 2, JSON.stringify([m, r]));
    assert.equal(await page.evaluate(() => document.activeElement.querySelector('.legenda')?.textContent), 'Adiciona');
  });

  await step('Esc fecha o menu e o cabeçalho fica', async () => {
    await act(() => page.keyboard.press('Escape'));
    assert.equal(await page.$(menu), null);
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    assert.equal(lines(), 1);
  });

  await step('um clique direito num rótulo abre o menu da tela; num campo, o do navegador', async () => {
    const formMenu = `${active} .menu-popup[data-menu-de="lblFornecedor"]`;
    await act(() => page.click(`${active} [data-nome="lblFornecedor"]`, { button: 'right' }));
    await page.waitForSelector(formMenu);
    assert.deepEqual(await page.$$eval(`${formMenu} .item-menu`, (bs) => bs.map((b) => [
      b.querySelector('.legenda').textContent, b.querySelector('.atalho').textContent])),
    [['Novo', 'Ins'], ['Grava', 'Ctrl+S'], ['Sair', 'Esc'], ['Fechar Nota', ''], ['Protocolo', ''],
      ['Baixar Divergências', ''], ['Reabrir Divergências', '']]);
    assert.equal(await page.$$eval(`${formMenu} hr[role="separator"]`, (s) => s.length), 1);
    await act(() => page.keyboard.press('Escape'));
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    const before = await h.versao();
    await page.click(`${active} input[data-nome="edtRazaoSocial"]`, { button: 'right' });
    assert.equal(await h.versao(), before);
    assert.equal(await page.$('.menu-popup'), null);
  });

  await step('"Exclui" do menu exclui a linha depois da pergunta', async () => {
    await act(() => page.click(`${grid} tbody tr.linha`, { button: 'right' }));
    await act(() => page.$$eval(`${menu} .item-menu`, (bs) => bs.find((b) => b.textContent.startsWith('Exclui')).click()));
    const box = await page.waitForSelector('dialog.dialogo[open][data-dialogo="mensagem"]');
    assert.equal(await box.$eval('.texto', (e) => e.textContent), 'Deseja excluir registro?');
    assert.equal(await page.$('.menu-popup'), null);
    await act(() => box.$$eval('button[data-acao="answer"]', (bs) => bs.find((b) => b.textContent === 'Sim').click()));
    assert.equal(lines(), 0, h.output);
    assert.equal(await page.$$eval(`${grid} tbody tr.linha`, (rs) => rs.length), 0);
  });

  await step('Ins na grade começa uma linha nova', async () => {
    await act(() => page.keyboard.press('Insert'));
    assert.equal(await page.$$eval(`${grid} tbody tr.linha`, (rs) => rs.length), 1);
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    alive();
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    const code = await h.exited;
    assert.equal(code, 0, `sinal ${h.exitSignal}\n` + h.output);
  });
});
