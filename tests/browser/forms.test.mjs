// The forms of the payables and document-manager roads in chromium, looked at as a person looks at
// them: on the invoice header, the item form with its PIS/COFINS tab, the payable title form, the
// modality form and the document manager each label's nearest box is the field it names, no word
// stands in a box as its value, and every button of each message window a click reaches.
//   node tests/browser/forms.test.mjs <zarvento-host> <work folder>
// The work folder gets the database and a PNG of each form (header.png, item.png, ...).
import assert from 'node:assert/strict';
import path from 'node:path';

import { startHost } from './harness.mjs';
import { assertLabelsBesideFields, notes, reachable, windowButtons } from './look.mjs';

const h = await startHost('forms.test.mjs', { viewport: { width: 1280, height: 1000 } });
const { step, alive, work } = h;
const act = (doIt) => h.act(doIt);

const diaDe = (d) => {
  const dois = (n) => String(n).padStart(2, '0');
  return `${dois(d.getDate())}/${dois(d.getMonth() + 1)}/${d.getFullYear()}`;
};
const anteontem = diaDe(new Date(Date.now() - 2 * 86400000));
const vencimento = diaDe(new Date(Date.now() + 12 * 86400000));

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
  const typeInto = async (name, text) => {
    const field = `${active} input[data-nome="${name}"]`;
    await page.waitForSelector(field);
    await act(async () => {
      await page.click(field, { clickCount: 3 });
      await page.keyboard.type(text);
      await page.keyboard.press('Tab');
    });
  };
  const press = (name) => act(() => page.click(`${active} [data-nome="${name}"]`));
  const tab = (name) => act(() => page.click(`${active} [data-acao="tab"][data-alvo="${name}"]`));
  const shot = (name) => page.screenshot({ path: path.join(work, name + '.png'), fullPage: true });
  // The message box up now: its buttons, each reached by a click.
  const boxButtons = async () => {
    await page.waitForSelector(box);
    return windowButtons(page, box);
  };
  const answer = (text) => act(() => page.$$eval(`${box} button[data-acao="answer"]`, (bs, t) => {
    bs.find((b) => b.textContent === t).click();
  }, text));

  await step('a lista: cada rótulo ao lado do seu campo', async () => {
    await page.goto(h.address);
    await page.waitForSelector('[data-nome="grd_NotasEntrada"] tbody tr.linha');
    await assertLabelsBesideFields(page, 4);
  });

  await step('o cabeçalho novo: cada rótulo ao lado do seu campo, "Código" e "CNPJ" só como dica nos campos', async () => {
    await press('B_Novo');
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`);
    await noBox();
    await shot('header');
    await assertLabelsBesideFields(page, 20);
    const values = await page.$$eval(`${active} input`, (is) => is.map((i) => i.value));
    assert.ok(!values.includes('Código') && !values.includes('CNPJ'), values.join(' | '));
    assert.equal(await page.$eval(`${active} input[data-nome="edtCodigoFornecedor"]`, (e) => e.placeholder), 'Código');
    assert.equal(await page.$eval(`${active} input[data-nome="edtCNPJFornecedor"]`, (e) => e.placeholder), 'CNPJ');
  });

  await step('a janela de erro de uma data inválida: o OK se clica e a fecha', async () => {
    await typeInto('edtDataEmissao', '31/02/2026');
    const erro = 'dialog.janela[open] section.tela.ativa[data-tela="TF_Erro"]';
    await page.waitForSelector(erro);
    assert.match(await page.$eval(`${erro} textarea`, (e) => e.value), /não é uma data válida/);
    await shot('erro');
    const buttons = await windowButtons(page, erro);
    assert.ok(buttons.includes('OK'), buttons.join(' | '));
    // A real click at the button's middle, as a person's.
    const ok = await page.$(`${erro} [data-nome="SpeedButton1"]`);
    assert.ok(await reachable(ok));
    await act(() => ok.click());
    assert.equal(await page.$$eval('section[data-tela="TF_Erro"]', (s) => s.length), 0);
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    alive();
  });

  await step('o aviso do agente sobre um controle desabilitado não aparece ao usuário', async () => {
    // A click that reaches a button the screen has disabled (as a click racing the screen's change).
    const name = await page.$eval(`${active} button[data-acao="press"][disabled]`, (b) => {
      b.disabled = false;
      return b.dataset.nome;
    });
    await act(() => page.click(`${active} [data-nome="${name}"]`));
    assert.match(await page.$eval('body', (b) => b.dataset.recusa || ''), /desabilitado ou invisível/);
    assert.deepEqual(await notes(page), []);
    const text = await page.$eval('body', (b) => b.innerText);
    assert.ok(!text.includes('desabilitado ou invisível'), text);
    assert.match(h.output, /navegador: ação não feita: .*desabilitado ou invisível/);
  });

  await step('o item e a sua aba PIS/COFINS: cada rótulo ao lado do seu campo', async () => {
    await typeInto('edtDataEmissao', anteontem);
    await typeInto('DBEdit28', '4');
    await typeInto('edtCodigoFornecedor', '102');
    await typeInto('edtNotaEntrada', '5002');
    await typeInto('edtTotalProdutos', '1500');
    await typeInto('edtValorTotal', '1500');
    await noBox();
    await press('b_add_item');
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Item_Novo"]`);
    await noBox();
    await shot('item');
    await assertLabelsBesideFields(page, 20);
    await tab('TS_PISCOFINS');
    await shot('item-piscofins');
    await assertLabelsBesideFields(page, 25);
    const pis = await page.$$eval(`${active} .rotulo[data-para]`, (ls) => ls.map((l) => l.textContent));
    for (const caption of ['Base Cálculo PIS', 'Alíquota PIS', 'Base Cálculo COFINS', 'Alíquota COFINS']) {
      assert.ok(pis.includes(caption), pis.join(' | '));
    }
  });

  await step('"Sair" do item alterado pergunta; Sim, Não e Cancelar se clicam', async () => {
    await typeInto('DBEdit1', '2001');
    await press('B_Sair');
    assert.deepEqual(await boxButtons(), ['Sim', 'Não', 'Cancelar']);
    await answer('Cancelar');
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Item_Novo');
    await press('B_Sair');
    await boxButtons();
    await answer('Não');
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    alive();
  });

  await step('o título a pagar: cada rótulo ao lado do seu campo', async () => {
    await tab('TabSheetCusto');
    await press('b_add_vencimento');
    await page.waitForSelector(`${active}[data-tela="TF_Titulo_Pagar_Detalhe"]`);
    await noBox();
    await shot('titulo');
    await assertLabelsBesideFields(page, 20);
    const captions = await page.$$eval(`${active} .rotulo[data-para]`, (ls) => ls.map((l) => [l.textContent, l.dataset.para]));
    assert.deepEqual(captions.filter(([t]) => t.startsWith('Vencimento')),
      [['Vencimento Original', 'DBDateEdit2'], ['Vencimento', 'DBDateEdit3']]);
    // A title is stored only with its due dates: the modality below saves it first.
    await typeInto('DBDateEdit2', vencimento);
    await typeInto('DBDateEdit3', vencimento);
    await tab('tbFavorecido');
    await assertLabelsBesideFields(page, 8);
  });

  await step('a modalidade de pagamento: cada rótulo ao lado do seu campo', async () => {
    await tab('TabSheet4');
    await press('SpeedButton1');
    await page.waitForSelector(`${active}[data-tela="TF_Titulo_Pagar_Detalhe_Modalidade"]`);
    await noBox();
    await typeInto('DBEdit2', '237');
    await shot('modalidade');
    await assertLabelsBesideFields(page, 1);
    await press('B_Sair');
    if (await page.$(box)) {
      await boxButtons();
      await answer('Não');
    }
    assert.equal(await screen(), 'TF_Titulo_Pagar_Detalhe');
    await press('B_Sair');
    if (await page.$(box)) {
      await boxButtons();
      await answer('Não');
    }
    assert.equal(await screen(), 'TF_Nota_Entrada_Detalhe_Novo');
    await press('B_Sair');
    if (await page.$(box)) {
      await boxButtons();
      await answer('Não');
    }
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
    alive();
  });

  await step('o cabeçalho de uma nota importada mostra a sua chave de acesso inteira', async () => {
    await typeInto('Word_Search', '1102');
    await press('btnLocaliza');
    await act(() => page.click(`${active} [data-nome="grd_NotasEntrada"] tbody tr.linha`, { clickCount: 2 }));
    await page.waitForSelector(`${active}[data-tela="TF_Nota_Entrada_Detalhe_Novo"]`);
    await noBox();
    await shot('header-importado');
    const key = await page.$eval(`${active} input[data-nome="edtChaveAcesso"]`,
      (e) => ({ value: e.value, whole: e.scrollWidth <= e.clientWidth }));
    assert.equal(key.value.replace(/\D/g, '').length, 44, key.value);
    assert.ok(key.whole, `a chave "${key.value}" não cabe no seu campo`);
    await assertLabelsBesideFields(page, 20);
    // Its divergences make "Sair" ask.
    await press('B_Sair');
    assert.deepEqual(await boxButtons(), ['Sim', 'Não']);
    await answer('Sim');
    assert.equal(await screen(), 'TF_Nota_Entrada_Novo');
  });

  await step('fechar a página termina a tarefa', async () => {
    await page.close();
    assert.equal(await h.exited, 0, h.output);
  });
});
