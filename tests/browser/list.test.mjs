// The current incoming-invoice list in a real browser: the host runs its main job on a fresh demo
// database under the browser agent, Debian's chromium opens the address the host prints, and the
// test acts as a person would (clicks and typing) and reads the page's DOM.
//   node tests/browser/list.test.mjs <zarvento-host> <work folder>
// The work folder gets the database and list.png, the list at 1280x800.
import assert from 'node:assert/strict';
import http from 'node:http';
import path from 'node:path';

import { sql, startHost } from './harness.mjs';

const script = '<script>alert(1)</script>';
// A supplier whose name is markup: the page must show it as text.
const h = await startHost('list.test.mjs', {
  prepare: (db) => sql(process.argv[2], db,
    `UPDATE KORVA_MAT.FORNECEDOR SET RAZAO_SOCIAL = '${script}' WHERE CODIGO_FORNECEDOR = 105`),
});
const { url, work, step } = h;
const act = (doIt) => h.act(doIt);
const versao = () => h.versao();
const token = url.searchParams.get('t');

// A request as another program would send it, with the headers it chooses.
function raw(method, pathAndQuery, headers = {}, body = '') {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: url.port, method, path: pathAndQuery, headers }, (res) => {
      let data = '';
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve({ status: res.statusCode, body: data }));
    });
    req.on('error', reject);
    req.end(body);
  });
}

await h.finish(async () => {
  const page = await h.newPage();
  page.on('requestfailed', (r) => h.problems.push('pedido falhou: ' + r.url()));
  // Nothing of the page comes from anywhere but the agent.
  page.on('request', (r) => {
    if (!r.url().startsWith(url.origin + '/')) h.problems.push('pedido para fora: ' + r.url());
  });

  const top = 'main#telas > section.tela, dialog.janela[open] > section.tela';
  const column = (grid, field) => page.$$eval(`[data-nome="${grid}"] tbody tr.linha td[data-campo="${field}"]`,
    (tds) => tds.map((td) => (td.querySelector('.texto') || td).textContent.trim()));

  await step('a lista abre com as suas linhas', async () => {
    const response = await page.goto(h.address);
    assert.match(response.headers()['content-security-policy'], /default-src 'none'; script-src 'self'; style-src 'self'/);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    assert.equal(await page.$eval('section.tela.ativa .titulo', (e) => e.textContent), 'Notas Entrada');
    const docs = await column('grd_NotasEntrada', 'NOTA_ENTRADA');
    assert.ok(docs.length >= 10, 'linhas: ' + docs);
    assert.ok(docs.includes('1017'));
    const situations = await column('grd_NotasEntrada', 'DESC_SITUACAO');
    assert.ok(!situations.includes('FECHADA'));
  });

  await step('o fornecedor com <script> aparece como texto', async () => {
    const names = await column('grd_NotasEntrada', 'NOME_CLIENTE_FORNECEDOR');
    assert.ok(names.includes(script), names.join(' | '));
    assert.equal(await page.$$eval('#telas script', (s) => s.length), 0);
  });

  await step('a lista a 1280x800 vira PNG; cada controle do painel de cima está no seu Left/Top', async () => {
    await page.screenshot({ path: path.join(work, 'list.png') });
    const offsets = await page.$$eval('[data-nome="Panel_ToolBar"] [data-left]', (els) => els.map((e) => {
      const parent = e.offsetParent;
      const r = e.getBoundingClientRect();
      const p = parent.getBoundingClientRect();
      return { name: e.dataset.nome, left: Number(e.dataset.left), top: Number(e.dataset.top),
        x: r.left - p.left - parent.clientLeft, y: r.top - p.top - parent.clientTop };
    }));
    assert.ok(offsets.length > 0, 'nenhum controle com lugar no painel de cima');
    for (const o of offsets) {
      assert.ok(Math.abs(o.x - o.left) <= 2 && Math.abs(o.y - o.top) <= 2, JSON.stringify(o));
    }
  });

  await step('"boa" na pesquisa e o botão de pesquisa mostram as três notas', async () => {
    await act(() => page.select('select[data-nome="ComboCampo"]', 'Nome Emitente'));
    assert.equal(await page.$eval('select[data-nome="ComboOperador"]', (e) => e.value), 'Contendo');
    await page.click('input[data-nome="Word_Search"]');
    await page.keyboard.type('bo');
    // A view published meanwhile (here for another program's request) replaces the page under the
    // typing: the field keeps what was typed, the caret and the focus, and the typing goes on.
    const before = await versao();
    const r = await raw('POST', '/acao?t=' + token, { 'Content-Type': 'application/json' },
      JSON.stringify({ comando: 'tab', alvo: 'tsNotasEntrada' }));
    assert.equal(r.status, 200, r.body);
    await page.waitForFunction((v) => Number(document.body.dataset.versao) > v, { timeout: 20000 }, before);
    assert.deepEqual(await page.$eval('input[data-nome="Word_Search"]',
      (e) => [e.value, e.selectionStart, e.selectionEnd, document.activeElement === e]), ['bo', 2, 2, true]);
    await page.keyboard.type('a');
    // The button held down while the field's text goes to the module and its answer comes back (a
    // slow hand, or a busy machine): the answer's view must not take the button from under the
    // press, or the release makes no click and the search never runs.
    const button = await (await page.$('[data-nome="btnLocaliza"]')).boundingBox();
    await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
    const answered = page.waitForResponse((r) => r.url().includes('/acao') && r.request().method() === 'POST');
    await page.mouse.down();
    const typed = JSON.parse((await answered).request().postData());
    assert.deepEqual([typed.comando, typed.alvo, typed.texto], ['type', 'Word_Search', 'boa']);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
    await act(() => page.mouse.up());
    const names = await column('grd_NotasEntrada', 'NOME_CLIENTE_FORNECEDOR');
    assert.deepEqual(names, ['FRIGORIFICO BOA CARNE LTDA', 'FRIGORIFICO BOA CARNE LTDA', 'FAZENDA BOA VISTA LTDA']);
    assert.equal(await page.$eval('input[data-nome="Word_Search"]', (e) => e.value), 'BOA');
  });

  await step('marcar "Fechadas" acrescenta as notas fechadas', async () => {
    const before = (await column('grd_NotasEntrada', 'NOTA_ENTRADA')).length;
    await act(() => page.click('input[data-alvo="CkbFechadas"]'));
    assert.equal(await page.$eval('input[data-alvo="CkbFechadas"]', (e) => e.checked), true);
    await act(() => page.click('[data-nome="btnLocaliza"]'));
    const situations = await column('grd_NotasEntrada', 'DESC_SITUACAO');
    assert.ok(situations.length > before, situations.join(' | '));
    assert.ok(situations.includes('FECHADA'), situations.join(' | '));
  });

  await step('a aba de entrada mostra os documentos, o não autorizado riscado', async () => {
    await act(() => page.click('[data-acao="tab"][data-alvo="tsImportacaoXML"]'));
    await act(() => page.$eval('input[data-nome="Word_Search"]', (e) => {
      e.value = '';
      e.dispatchEvent(new Event('change', { bubbles: true }));
    }));
    await act(() => page.click('[data-nome="btnLocaliza"]'));
    const rows = await page.$$eval('[data-nome="grd_ImportacaoXml"] tbody tr.linha', (trs) => trs.map((tr) => {
      const cell = tr.querySelector('td[data-campo="NOMEEMITENTE"]');
      return { situation: tr.querySelector('td[data-campo="SITUACAO"]').textContent.trim(),
        struck: getComputedStyle(cell).textDecorationLine.includes('line-through') };
    }));
    assert.ok(rows.length >= 3, JSON.stringify(rows));
    const unauthorised = rows.filter((r) => r.situation !== 'AUTORIZADA');
    assert.ok(unauthorised.length >= 1, JSON.stringify(rows));
    for (const r of rows) assert.equal(r.struck, r.situation !== 'AUTORIZADA', JSON.stringify(r));
  });

  let manifested = [];
  await step('marcar dois documentos e enviar "Ciência da Operação" mostra o registro do manifesto', async () => {
    const rows = await page.$$eval('[data-nome="grd_ImportacaoXml"] tbody tr.linha', (trs) => trs.map((tr, i) => ({
      row: i + 1, situation: tr.querySelector('td[data-campo="SITUACAO"]').textContent.trim(),
      kind: tr.querySelector('td[data-campo="ESPECIE"]').textContent.trim(),
      mde: tr.querySelector('td[data-campo="MDEDESCRICAO"] .texto').textContent.trim(),
      key: tr.querySelector('td[data-campo="CHAVE"]').textContent.trim() })));
    // Two NF-e not manifested yet (a CT-e takes only "Desacordo").
    const open = rows.filter((r) => r.kind === 'NFE' && r.mde === '').slice(0, 2);
    assert.equal(open.length, 2, JSON.stringify(rows));
    for (const r of open) {
      await act(() => page.click(`input[data-acao="check"][data-alvo="grd_ImportacaoXml"][data-linha="${r.row}"]`));
    }
    const ticked = await page.$$eval('[data-nome="grd_ImportacaoXml"] input[data-acao="check"]:checked', (c) => c.length);
    assert.equal(ticked, 2);
    await act(() => page.click('[data-nome="b_mde"]'));
    await page.waitForSelector('dialog.janela[open] section.tela.ativa[data-tela="TF_Notas_Destinadas_Mde"]');
    assert.equal(await page.$eval('dialog.janela[open] select[data-nome="ComboBox1"]', (e) => e.value),
      'Conhecimento da Operação');
    await act(() => page.click('dialog.janela[open] [data-nome="SpeedButton2"]'));
    await page.waitForFunction(() => !document.querySelector('dialog.janela'));
    const log = await page.$$eval('[data-nome="redtResultado"] .linha-registro', (ls) => ls.map((l) => l.textContent));
    for (const r of open) assert.ok(log.includes('Chave: ' + r.key), log.join('\n'));
    assert.ok(log.includes('Operação executada com sucesso!'), log.join('\n'));
    // The inbox reads the events back at the next search.
    await act(() => page.click('[data-nome="btnLocaliza"]'));
    const now = await page.$$eval('[data-nome="grd_ImportacaoXml"] tbody tr.linha', (trs) => trs.map((tr, i) => ({
      row: i + 1, key: tr.querySelector('td[data-campo="CHAVE"]').textContent.trim(),
      mde: tr.querySelector('td[data-campo="MDEDESCRICAO"] .texto').textContent.trim(),
      history: !!tr.querySelector('button[data-acao="button"]') })));
    manifested = now.filter((r) => open.some((o) => o.key === r.key) && r.mde === 'Ciência da Operação' && r.history);
    assert.ok(manifested.length >= 1, JSON.stringify(now));
  });

  await step('o histórico aberto pelas reticências de uma linha lista o evento', async () => {
    const r = manifested[0];
    await act(() => page.click(`button[data-acao="button"][data-alvo="grd_ImportacaoXml"][data-linha="${r.row}"]`));
    await page.waitForSelector('dialog.janela[open] section.tela.ativa');
    const events = await page.$$eval('dialog.janela[open] section.tela.ativa tbody tr.linha td',
      (tds) => tds.map((td) => td.textContent.trim()));
    assert.ok(events.includes('Ciência da Operação'), events.join(' | '));
    await act(() => page.click('dialog.janela[open] section.tela.ativa .barra-titulo [data-acao="close"]'));
    assert.equal(await page.$$eval('dialog.janela', (d) => d.length), 0);
  });

  await step('a recusa de "<Todas>" é uma caixa modal com os seus botões, e a resposta segue como no console', async () => {
    await act(() => page.select('select[data-nome="Combo_Empresa"]', '<Todas>'));
    const box = await page.waitForSelector('dialog.dialogo[open][data-dialogo="mensagem"]');
    assert.equal(await box.$eval('.texto', (e) => e.textContent), 'Empresa não foi selecionada.');
    assert.deepEqual(await box.$$eval('button[data-acao="answer"]', (bs) => bs.map((b) => b.textContent)), ['OK']);
    // The list under the box takes no clicks.
    assert.equal(await page.$eval('main#telas > section.tela', (s) => s.inert), true);
    await act(() => box.$eval('button[data-acao="answer"]', (b) => b.click()));
    assert.equal(await page.$$eval('dialog.dialogo', (d) => d.length), 0);
    assert.equal(await page.$eval('select[data-nome="Combo_Empresa"]', (e) => e.value), '(01) ZARVENTO ALIMENTOS S/A');
  });

  await step('sem o token, com outro token ou de http://evil.example: 403, e nada muda', async () => {
    const before = await versao();
    const press = JSON.stringify({ comando: 'close' });
    const json = { 'Content-Type': 'application/json', Host: url.host };
    const cases = [
      ['POST', '/acao', json],
      ['POST', '/acao?t=' + 'f'.repeat(64), json],
      ['POST', '/acao?t=' + token, { ...json, Origin: 'http://evil.example' }],
      ['GET', '/estado?v=-1', { Host: url.host }],
      ['GET', '/?t=' + token, { Host: 'evil.example:' + url.port }],
    ];
    for (const [method, p, headers] of cases) {
      const r = await raw(method, p, headers, method === 'POST' ? press : '');
      assert.equal(r.status, 403, `${method} ${p} ${JSON.stringify(headers)}`);
    }
    const state = JSON.parse((await raw('GET', `/estado?t=${token}&v=-1`, { Host: url.host })).body);
    assert.equal(state.versao, before);
    assert.equal(state.fim, false);
    assert.equal(await page.$$eval(top, (s) => s.length), 1);
  });

  await step('fechar a última aba termina a tarefa como o fim da entrada no console', async () => {
    await page.close();
    const code = await h.exited;
    assert.equal(code, 0, h.output);
    assert.match(h.output, /roteiro: a página do navegador foi fechada com a tela TF_Nota_Entrada_Novo à espera de resposta/);
  });
});
