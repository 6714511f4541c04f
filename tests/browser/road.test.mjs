// A new invoice in a real browser, as a person makes one: "Novo" on the current list, the header
// typed, "Grava"; then a row of the list opened by a double click. The host runs its main job on a
// fresh demo database under the browser agent; Debian's chromium drives the page.
//   node tests/browser/road.test.mjs <zarvento-host> <work folder>
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const [hostPath, work] = process.argv.slice(2);
if (!hostPath || !work) {
  console.error('uso: node road.test.mjs <zarvento-host> <pasta de trabalho>');
  process.exit(2);
}
const chromium = process.env.ZV_CHROMIUM || '/usr/bin/chromium';
if (!fs.existsSync(chromium)) {
  console.error(`FALHA: o chromium não está em ${chromium} (scripts/setup instala o pacote chromium do Debian)`);
  process.exit(1);
}
let puppeteer;
try {
  puppeteer = (await import('puppeteer-core')).default;
} catch (e) {
  console.error('FALHA: puppeteer-core não está instalado em tests/browser/node_modules (scripts/setup o instala): ' + e.message);
  process.exit(1);
}

fs.rmSync(work, { recursive: true, force: true });
fs.mkdirSync(work, { recursive: true });
const db = path.join(work, 'demo.db');

const host = spawn(hostPath, ['--db', db, '--browser'], { stdio: ['ignore', 'pipe', 'pipe'] });
let output = '';
host.stdout.on('data', (d) => { output += d; });
host.stderr.on('data', (d) => { output += d; });
let exitCode = null;
let exitSignal = null;
const exited = new Promise((resolve) => host.on('exit', (code, signal) => {
  exitCode = code;
  exitSignal = signal;
  resolve(code);
}));
const address = await new Promise((resolve, reject) => {
  const timer = setTimeout(() => reject(new Error('o host não imprimiu o endereço:\n' + output)), 30000);
  const look = () => {
    const m = output.match(/navegador: abra (http:\/\/127\.0\.0\.1:\d+\/\?t=[0-9a-f]{64})\n/);
    if (m) {
      clearTimeout(timer);
      resolve(m[1]);
    }
  };
  host.stdout.on('data', look);
  exited.then((code) => reject(new Error(`o host terminou (${code}) antes do endereço:\n` + output)));
});

// The stored invoices of a number, read by a second host on the same database file.
function stored(number) {
  const r = spawnSync(hostPath, ['--db', db, 'sql',
    `SELECT COUNT(*) AS N FROM KORVA_MAT.NOTA_ENTRADA WHERE NOTA_ENTRADA = ${number}`], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  const m = r.stdout.match(/^\s*(\d+)\s*$/m);
  assert.ok(m, r.stdout);
  return Number(m[1]);
}

let browser;
let failed = false;
const step = async (name, body) => {
  try {
    await body();
    console.log('ok   ' + name);
  } catch (e) {
    failed = true;
    console.log('FALHA ' + name + '\n' + (e.stack || e));
    throw e;
  }
};
const alive = () => assert.equal(exitCode === null && exitSignal === null, true,
  `o host terminou (código ${exitCode}, sinal ${exitSignal})`);

try {
  browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check'],
    defaultViewport: { width: 1280, height: 900 },
  });
  const page = await browser.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push('erro de script: ' + e.message));
  page.on('dialog', async (d) => {
    problems.push('o navegador abriu um diálogo: ' + d.message());
    await d.dismiss();
  });

  const versao = () => page.evaluate(() => Number(document.body.dataset.versao || -1));
  const act = async (doIt) => {
    const before = await versao();
    await doIt();
    await page.waitForFunction((v) => Number(document.body.dataset.versao) > v && !document.body.dataset.ocupado,
      { timeout: 20000 }, before);
  };
  const active = 'section.tela.ativa';
  const screen = () => page.$eval(active, (s) => s.dataset.tela);
  const box = () => page.$('dialog.dialogo[open][data-dialogo="mensagem"]');
  // Types into a field of the active screen and leaves it, as a person does with Tab.
  const typeInto = async (name, text) => {
    const field = `${active} input[data-nome="${name}"]`;
    await page.waitForSelector(field);
    await act(async () => {
      await page.click(field, { clickCount: 3 });
      await page.keyboard.type(text);
      await page.keyboard.press('Tab');
    });
    const b = await box();
    assert.equal(b, null, b ? await b.$eval('.texto', (e) => e.textContent) : '');
  };

  await step('a lista abre', async () => {
    await page.goto(address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
  });

  await step('"Novo" abre o cabeçalho de uma nota nova, sem caixa e com o host vivo', async () => {
    await act(() => page.click(`${active} [data-nome="B_Novo"]`));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`);
    assert.equal(await box(), null);
    alive();
  });

  await step('o cabeçalho digitado e "Grava" guardam a nota', async () => {
    assert.equal(stored(5001), 0);
    await typeInto('DBEdit28', '4');
    await typeInto('edtCodigoFornecedor', '101');
    await typeInto('edtNotaEntrada', '5001');
    await typeInto('edtTotalProdutos', '150');
    await typeInto('edtValorTotal', '150');
    await act(() => page.click(`${active} [data-nome="B_Grava"]`));
    const b = await box();
    assert.equal(b, null, b ? await b.$eval('.texto', (e) => e.textContent) : '');
    alive();
    assert.equal(stored(5001), 1, output);
  });

  await step('um clique duplo numa linha da lista abre a nota', async () => {
    if ((await screen()) !== 'TF_Nota_Entrada_Novo') {
      await act(() => page.click(`${active} [data-nome="B_Sair"]`));
    }
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    const row = `${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`;
    await act(() => page.click(row, { clickCount: 2 }));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`, { timeout: 20000 });
    await act(() => page.click(`${active} [data-nome="B_Sair"]`));
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    alive();
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    const code = await exited;
    assert.equal(code, 2, output);
  });

  assert.deepEqual(problems, []);
} catch (e) {
  failed = true;
  if (!String(e.stack || e).includes('AssertionError')) console.log(e.stack || e);
} finally {
  if (browser) await browser.close().catch(() => {});
  if (host.exitCode === null) host.kill();
}
if (failed) {
  console.log('--- saída do host ---\n' + output);
  process.exit(1);
}
console.log('todos os passos passaram');
