// A payable title with a modality paying a slip, in a real browser: a new invoice's header, its title
// from the financial tab with its due dates, the modality form on the demo's Bradesco account paying
// another bank's slip ("Pagamento de Títulos de Outros Bancos") whose typeable line is typed; a wrong
// digit is refused, the right line is cut into its fields (bank, due factor, value), the modality goes
// on the title and the title is stored with it.
//   node tests/browser/modality.test.mjs <zarvento-host> <work folder>
import assert from 'node:assert/strict';
import path from 'node:path';

import { startHost } from './harness.mjs';
import { assertLabelsBesideFields, notes, windowButtons } from './look.mjs';

const h = await startHost('modality.test.mjs', { viewport: { width: 1280, height: 1000 } });
const { step, alive, work } = h;
const act = (doIt) => h.act(doIt);

const dois = (n) => String(n).padStart(2, '0');
const dia = (d) => `${dois(d.getUTCDate())}/${dois(d.getUTCMonth() + 1)}/${d.getUTCFullYear()}`;
const hoje = new Date(Date.UTC(new Date().getFullYear(), new Date().getMonth(), new Date().getDate()));
const emissao = new Date(hoje.getTime() - 2 * 86400000);
const vencimento = new Date(hoje.getTime() + 12 * 86400000);

// The slip of bank 341 for 1.500,00 due on `vencimento`: its 44-digit bar code (FEBRABAN: bank,
// currency, check digit, due factor counted from 22/02/2025 at 1000, value in cents, free field).
const fator = String(1000 + Math.round((vencimento - Date.UTC(2025, 1, 22)) / 86400000));
const codigoBarras = (() => {
  const corpo = '341' + '9' + fator + '0000150000' + '1090000000012345678901230';
  let soma = 0;
  let peso = 2;
  for (const c of [...corpo].reverse()) {
    soma += Number(c) * peso;
    peso = peso === 9 ? 2 : peso + 1;
  }
  const dv = 11 - (soma % 11);
  return corpo.slice(0, 4) + String([0, 1, 10, 11].includes(dv) ? 1 : dv) + corpo.slice(4);
})();
// Its typeable line: the free field in three blocks, each with its modulo-10 digit, then the check
// digit, the due factor and the value.
const modulo10 = (s) => {
  let soma = 0;
  let peso = 2;
  for (const c of [...s].reverse()) {
    const p = Number(c) * peso;
    soma += Math.floor(p / 10) + (p % 10);
    peso = peso === 2 ? 1 : 2;
  }
  return String((10 - (soma % 10)) % 10);
};
const linhaDigitavel = (() => {
  const livre = codigoBarras.slice(19);
  const blocos = [codigoBarras.slice(0, 4) + livre.slice(0, 5), livre.slice(5, 15), livre.slice(15, 25)];
  return blocos.map((b) => b + modulo10(b)).join('') + codigoBarras[4] + codigoBarras.slice(5, 19);
})();
// The same line with the digit of its second block changed.
const linhaErrada = linhaDigitavel.slice(0, 20) + String((Number(linhaDigitavel[20]) + 3) % 10) + linhaDigitavel.slice(21);

await h.finish(async () => {
  const page = await h.newPage();
  const active = 'section.tela.ativa';
  const screen = () => page.$eval(active, (s) => s.dataset.tela);
  const box = 'dialog.dialogo[open][data-dialogo="mensagem"]';
  const boxText = () => page.$eval(`${box} .texto`, (e) => e.textContent);
  const noBox = async () => {
    const b = await page.$(box);
    assert.equal(b, null, b ? await boxText() : '');
    assert.deepEqual(await notes(page), []);
  };
  const typeInto = async (name, text, key = 'Tab') => {
    const field = `${active} input[data-nome="${name}"]`;
    await page.waitForSelector(field);
    await act(async () => {
      await page.click(field, { clickCount: 3 });
      await page.keyboard.type(text);
      await page.keyboard.press(key);
    });
  };
  const press = (name) => act(() => page.click(`${active} [data-nome="${name}"]`));
  const tab = (name) => act(() => page.click(`${active} [data-acao="tab"][data-alvo="${name}"]`));
  const answer = (text) => act(() => page.$$eval(`${box} button[data-acao="answer"]`, (bs, t) => {
    bs.find((b) => b.textContent === t).click();
  }, text));
  const cells = (grid) => page.$$eval(`${active} [data-nome="${grid}"] tbody tr.linha`,
    (trs) => trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent.trim())));

  await step('o cabeçalho de uma nota nova e o seu título com os vencimentos', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    await press('B_Novo');
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`);
    await typeInto('DBEdit28', '4');
    await typeInto('edtCodigoFornecedor', '102');
    await typeInto('edtNotaEntrada', '5003');
    await typeInto('edtDataEmissao', dia(emissao));
    await typeInto('edtTotalProdutos', '1500');
    await typeInto('edtValorTotal', '1500');
    await noBox();
    await tab('TabSheetCusto');
    await press('b_add_vencimento');
    await page.waitForSelector(`${active}[data-tela="TF_Titulo_Pagar_Detalhe"]`);
    await typeInto('DBDateEdit2', dia(vencimento));
    await typeInto('DBDateEdit3', dia(vencimento));
    await noBox();
  });

  await step('a modalidade no Bradesco pagando boleto de outro banco', async () => {
    await tab('TabSheet4');
    await press('SpeedButton1');
    await page.waitForSelector(`${active}[data-tela="TF_Titulo_Pagar_Detalhe_Modalidade"]`);
    await typeInto('DBEdit2', '237');
    await noBox();
    assert.match(await page.$eval(`${active} [data-nome="pnlBanco"]`, (e) => e.textContent), /BANCO BRADESCO/);
    await act(() => page.select(`${active} select[data-nome="DBCBFormaLancamentoBradesco"]`,
      'Pagamento de Títulos de Outros Bancos'));
    await noBox();
    await page.waitForSelector(`${active} input[data-nome="edtCodBarBradesco"]`);
    await typeInto('dbtTipoCodBarBradesco', '9');
    await noBox();
    // The slip's typeable line, not its bar code: the entry's label says so.
    await act(() => page.click(`${active} input[data-acao="choose"][data-alvo="rgTipoLayoutBradesco"][data-opcao="Linha Digitável"]`));
    await noBox();
    assert.equal(await page.$eval(`${active} input[data-alvo="rgTipoLayoutBradesco"][data-opcao="Linha Digitável"]`, (e) => e.checked), true);
    await assertLabelsBesideFields(page, 2);
    assert.equal(await page.$eval(`${active} .rotulo[data-para="edtCodBarBradesco"]`, (e) => e.textContent), 'Linha Digitável');
  });

  await step('um dígito errado na linha digitável é recusado com a caixa do módulo, o seu OK se clica e a linha fica para ser corrigida', async () => {
    await typeInto('edtCodBarBradesco', linhaErrada);
    await page.waitForSelector(box);
    assert.match(await boxText(), /Linha Digitável Incorreta!/);
    assert.deepEqual(await windowButtons(page, box), ['OK']);
    await answer('OK');
    await noBox();
    assert.equal(await screen(), 'TF_Titulo_Pagar_Detalhe_Modalidade');
    // The clerk stays on the code to mend it.
    assert.equal(await page.$eval(`${active} [data-foco]`, (e) => e.dataset.nome), 'edtCodBarBradesco');
  });

  await step('a linha certa se corta nos seus campos: banco, fator de vencimento e valor', async () => {
    await typeInto('edtCodBarBradesco', linhaDigitavel);
    await noBox();
    await page.screenshot({ path: path.join(work, 'modalidade.png'), fullPage: true });
    const shown = await page.$eval(`${active} [data-nome="grdCampoBoleto_DBEdit157"]`, (e) => e.innerText);
    // The value read from the line shows among the five rows as from a bar code, under the grid's captions.
    for (const piece of ['341', fator, '1500']) assert.ok(shown.includes(piece), `${piece} em ${shown}`);
    const headings = await page.$$eval(`${active} [data-nome="grdCampoBoleto_DBEdit157"] th`, (ths) => ths.map((t) => t.textContent.trim()));
    assert.deepEqual(headings.filter((t) => t), ['Descrição Campo', 'Valor'], JSON.stringify(headings));
    // The fields the clerk types carry their captions.
    for (const [campo, caption] of [['DBEdit2', 'Banco'], ['dbeValorBradesco', 'Valor'], ['dbtCodBancoFornBradesco', 'Banco Fornecedor']]) {
      assert.equal(await page.$eval(`${active} .rotulo[data-para="${campo}"]`, (e) => e.textContent), caption, campo);
    }
  });

  await step('"Grava" põe a modalidade no título, e o título se grava com ela', async () => {
    await press('B_Grava');
    await noBox();
    assert.equal(await screen(), 'TF_Titulo_Pagar_Detalhe');
    const rows = await cells('DBGrid3');
    assert.equal(rows.length, 1, JSON.stringify(rows));
    assert.ok(rows[0].includes('Pagamento de Títulos de Outros Bancos'), JSON.stringify(rows));
    await press('B_Grava');
    await noBox();
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    alive();
  });

  await step('"Grava" do cabeçalho guarda a nota, o título com o vencimento e a modalidade com o boleto', async () => {
    await press('B_Grava');
    if (await page.$(box)) await answer((await windowButtons(page, box))[0]);
    const stored = h.sql('SELECT M.MODALIDADE_PAGAMENTO, M.FATOR_VENCIMENTO, M.VALOR_DOCUMENTO,'
      + ' T.DATA_VENCIMENTO FROM KORVA_FIN.TITULO_PAGAR_MODALIDADE M, KORVA_FIN.TITULO_PAGAR T, KORVA_MAT.NOTA_ENTRADA N'
      + ' WHERE M.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA'
      + ' AND N.NOTA_ENTRADA = 5003');
    assert.match(stored, new RegExp(`\\n31\\s*\\|\\s*${fator}\\s*\\|\\s*1500\\s*\\|\\s*${dia(vencimento)}`), stored);
    alive();
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    assert.equal(await h.exited, 0, h.output);
  });
});
