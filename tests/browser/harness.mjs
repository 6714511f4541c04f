// What every browser test starts with: the host's main job on a fresh demo database under the browser
// agent, Debian's chromium driven by puppeteer-core, and the steps a test runs, each reported by name.
//   const h = await startHost('list.test.mjs', { prepare(db) { ... } });
//   const page = await h.newPage();
//   await h.step('...', async () => { ... });
//   await h.finish(async () => { ... });
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

// Runs a statement through a second host on the same database file and returns its output.
export function sql(hostPath, db, statement) {
  const r = spawnSync(hostPath, ['--db', db, 'sql', statement], { encoding: 'utf8' });
  assert.equal(r.status, 0, r.stdout + r.stderr);
  return r.stdout;
}

// The single number a COUNT(*) statement printed.
export function count(hostPath, db, statement) {
  const out = sql(hostPath, db, statement);
  const m = out.match(/^\s*(\d+)\s*$/m);
  assert.ok(m, out);
  return Number(m[1]);
}

export async function startHost(script, { prepare, viewport = { width: 1280, height: 800 } } = {}) {
  const [hostPath, work] = process.argv.slice(2);
  if (!hostPath || !work) {
    console.error(`uso: node ${script} <zarvento-host> <pasta de trabalho>`);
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
  if (prepare) prepare(db);

  const host = spawn(hostPath, ['--db', db, '--browser'], { stdio: ['ignore', 'pipe', 'pipe'] });
  const h = {
    hostPath, work, db, host, output: '', exitCode: null, exitSignal: null, failed: false, browser: null,
    sql: (statement) => sql(hostPath, db, statement),
    count: (statement) => count(hostPath, db, statement),
  };
  host.stdout.on('data', (d) => { h.output += d; });
  host.stderr.on('data', (d) => { h.output += d; });
  h.exited = new Promise((resolve) => host.on('exit', (code, signal) => {
    h.exitCode = code;
    h.exitSignal = signal;
    resolve(code);
  }));
  h.address = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('o host não imprimiu o endereço:\n' + h.output)), 30000);
    const look = () => {
      const m = h.output.match(/navegador: abra (http:\/\/127\.0\.0\.1:\d+\/\?t=[0-9a-f]{64})\n/);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    };
    host.stdout.on('data', look);
    h.exited.then((code) => reject(new Error(`o host terminou (${code}) antes do endereço:\n` + h.output)));
  });
  h.url = new URL(h.address);

  h.alive = () => assert.equal(h.exitCode === null && h.exitSignal === null, true,
    `o host terminou (código ${h.exitCode}, sinal ${h.exitSignal})`);

  h.step = async (name, body) => {
    try {
      await body();
      console.log('ok   ' + name);
    } catch (e) {
      h.failed = true;
      console.log('FALHA ' + name + '\n' + (e.stack || e));
      throw e;
    }
  };

  // A page of the browser, with what went wrong in it gathered in `problems`, and the helpers that
  // wait for the view an action leads to.
  h.newPage = async () => {
    h.browser = await puppeteer.launch({
      executablePath: chromium,
      headless: true,
      args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--no-default-browser-check'],
      defaultViewport: viewport,
    });
    const page = await h.browser.newPage();
    h.page = page;
    h.problems = [];
    page.on('pageerror', (e) => h.problems.push('erro de script: ' + e.message));
    page.on('dialog', async (d) => {
      h.problems.push('o navegador abriu um diálogo: ' + d.message());
      await d.dismiss();
    });
    h.versao = () => page.evaluate(() => Number(document.body.dataset.versao || -1));
    // Does what a person does and waits for the screen the module shows next.
    h.act = async (doIt) => {
      const before = await h.versao();
      await doIt();
      await page.waitForFunction((v) => Number(document.body.dataset.versao) > v && !document.body.dataset.ocupado,
        { timeout: 20000 }, before);
    };
    return page;
  };

  // Runs the test's steps, then closes the browser and the host and reports.
  h.finish = async (steps) => {
    try {
      await steps();
      assert.deepEqual(h.problems, []);
    } catch (e) {
      h.failed = true;
      if (!String(e.stack || e).includes('AssertionError')) console.log(e.stack || e);
      // The page as it stood when the test failed, for whoever reads the failure.
      if (h.page && !h.page.isClosed()) {
        await h.page.screenshot({ path: path.join(work, 'falha.png') }).catch(() => {});
        await h.page.content().then((html) => fs.writeFileSync(path.join(work, 'falha.html'), html)).catch(() => {});
      }
    } finally {
      if (h.browser) await h.browser.close().catch(() => {});
      if (host.exitCode === null) host.kill();
    }
    if (h.failed) {
      console.log('--- saída do host ---\n' + h.output);
      process.exit(1);
    }
    console.log('todos os passos passaram');
  };
  return h;
}
