// The document manager in a real browser: the demo's document server on loopback, the demo database
// pointed at it, a typed NF-e of the list opened in the manager ("eDoc"), sent ("Envia") and
// authorised with a protocol, its preview offered to the browser as a PDF; each label of the manager
// beside its field.
//   node tests/browser/edoc.test.mjs <zarvento-host> <work folder>
// The document server is zarvento-edoc-demo beside the host.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

import { sql, startHost } from './harness.mjs';
import { assertLabelsBesideFields, notes } from './look.mjs';

const [hostPath, workArg] = process.argv.slice(2);
const serverPath = path.join(path.dirname(hostPath || '.'), 'zarvento-edoc-demo');
fs.rmSync(workArg, { recursive: true, force: true });
fs.mkdirSync(workArg, { recursive: true });
const portFile = path.join(workArg, '..', path.basename(workArg) + '-porta');
fs.rmSync(portFile, { force: true });
const server = spawn(serverPath, ['--port-file', portFile], { stdio: ['ignore', 'pipe', 'pipe'] });
let serverOutput = '';
server.stdout.on('data', (d) => { serverOutput += d; });
server.stderr.on('data', (d) => { serverOutput += d; });
const port = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('o servidor de documentos não disse a porta:\n' + serverOutput)), 20000);
  server.on('exit', (code) => reject(new Error(`o servidor de documentos terminou (${code}):\n` + serverOutput)));
  server.stdout.on('data', () => {
    if (!fs.existsSync(portFile)) return;
    clearTimeout(timer);
    resolve(Number(fs.readFileSync(portFile, 'utf8').trim()));
  });
});
process.on('exit', () => server.kill());

const h = await startHost('edoc.test.mjs', {
  viewport: { width: 1280, height: 1000 },
  prepare: (db) => sql(hostPath, db,
    `UPDATE KORVA_NFE.PARAMETROS SET EDOC_HOST = '127.0.0.1', EDOC_PORTA = ${port}, XML_HOST = '127.0.0.1', XML_PORTA = ${port}`),
});
const { step, alive, work } = h;
const act = (doIt) => h.act(doIt);

await h.finish(async () => {
  const page = await h.newPage();
  const active = 'section.tela.ativa';
  const screen = () => page.$eval(active, (s) => s.dataset.tela);
  const box = 'dialog.dialogo[open][data-dialogo="mensagem"]';
  const noBox = async () => {
    const b = await page.$(box);
    assert.equal(b, null, b ? await b.$eval('.texto', (e) => e.textContent) : '');
    assert.deepEqual(await notes(page), []);
  };
  const press = (name) => act(() => page.click(`${active} [data-nome="${name}"]`));
  const value = (name) => page.$eval(`${active} [data-nome="${name}"]`, (e) => e.value);
  const log = () => page.$$eval(`${active} [data-nome="RichProgresso"] .linha-registro`, (ls) => ls.map((l) => l.textContent));
  const typeInto = async (name, text) => {
    await act(async () => {
      await page.click(`${active} input[data-nome="${name}"]`, { clickCount: 3 });
      await page.keyboard.type(text);
      await page.keyboard.press('Tab');
    });
  };

  await step('a NF-e 1068 da lista abre no gerenciador, que fala com o servidor de demonstração', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    await typeInto('Word_Search', '1068');
    await press('btnLocaliza');
    await act(() => page.click(`${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`));
    await press('BtneDoc');
    await page.waitForSelector(`${active}[data-tela="TF_eDoc"]`);
    await noBox();
    assert.equal(await value('DBEditNumero'), '1068');
    // The manager's status of the server and the certificate's due date come from the demo server.
    const status = await page.$eval(`${active} [data-nome="GroupBoxEdoc"]`, (e) => e.textContent);
    assert.match(status, /demonstração/);
    await page.screenshot({ path: path.join(work, 'edoc.png'), fullPage: true });
  });

  await step('o gerenciador: cada rótulo ao lado do seu campo, a chave de acesso inteira', async () => {
    await assertLabelsBesideFields(page, 12);
    const key = await value('DBEditChave');
    assert.match(key, /^\d{44}$/);
    const shown = await page.$eval(`${active} [data-nome="DBEditChave"]`, (e) => e.scrollWidth <= e.clientWidth);
    assert.ok(shown, 'a chave de acesso não cabe no seu campo');
  });

  await step('"Envia" monta o lote e o servidor de demonstração autoriza a NF-e com o seu protocolo', async () => {
    assert.equal(await value('DBEditSituacao'), 'DIGITAÇÃO');
    await press('btnEnvia');
    await noBox();
    const lines = await log();
    assert.ok(lines.includes('NFe 1068 adicionado ao lote.'), lines.join('\n'));
    assert.ok(lines.some((l) => l.startsWith('Enviando Lote')), lines.join('\n'));
    assert.ok(lines.some((l) => l.includes('NFe: 1068 : Autorizado o uso da NF-e (servidor de demonstração)')), lines.join('\n'));
    assert.equal(await value('DBEditSituacao'), 'AUTORIZADA');
    assert.match(await value('DBEditProtocolo'), /^\d{15} - /);
    assert.equal(h.count("SELECT COUNT(*) AS N FROM KORVA_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 9004 AND SITUACAO = 'A'"), 1);
    await page.screenshot({ path: path.join(work, 'edoc-autorizada.png'), fullPage: true });
    alive();
  });

  await step('"Preview" oferece ao navegador o PDF da NF-e, que se baixa como PDF', async () => {
    await press('btnPreview');
    await noBox();
    const link = await page.waitForSelector('#arquivos a.arquivo');
    const name = await link.evaluate((a) => a.textContent);
    assert.match(name, /^Danfe\d+\.pdf$/);
    const head = await link.evaluate(async (a) => {
      const r = await fetch(a.href);
      const bytes = new Uint8Array(await r.arrayBuffer());
      return { type: r.headers.get('content-type'), start: String.fromCharCode(...bytes.slice(0, 5)) };
    });
    assert.equal(head.type, 'application/pdf');
    assert.equal(head.start, '%PDF-');
    assert.match(h.output, /arquivo aberto: .*Danfe\d+\.pdf/);
    alive();
  });

  await step('"Sair" volta à lista', async () => {
    await press('B_Sair');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    await page.close();
    assert.equal(await h.exited, 0, h.output);
  });
});
server.kill();
