// The page's own files: served by the agent, nothing of them fetched from elsewhere.
#include "platform/web/BrowserAgent.h"
#include "platform/web/Html.h"

namespace web {

// The document returned holds no screen: the main element starts empty and the script fills it
// with the html of the views it draws. The script finds its anchors here, so the ids telas and
// aviso and the body attribute data-token must keep the names it looks up. The token is part of
// the style sheet's and the script's addresses because the browser requests those two by itself,
// before any code of the page runs; later requests get it from the script's endereco().
std::string shellPage(const std::string& token) {
    // Escaped once and used three times, twice inside an address and once as data-token. The
    // browser resolves character references when it parses an attribute, and the script
    // percent-encodes the value it reads there with encodeURIComponent. The two addresses below
    // get no percent-encoding here, so a token has to be made of characters that stand for
    // themselves in a query, such as letters and digits; a '&', for example, would end the value
    // of t.
    const std::string t = escaped(token);
    // Adjacent literals are joined by the compiler before any + applies, so each + has a
    // std::string on one side; two literals could not be added. The charset is declared ahead of
    // the title, whose dash is already outside ASCII. The script sits in the head, and defer holds
    // it until the body is parsed: its first statements read the body's token and look up telas
    // and aviso, which would not exist yet otherwise. aviso starts hidden, and avisar() shows or
    // hides it by whether its text is empty.
    return "<!DOCTYPE html>\n<html lang=\"pt-BR\"><head><meta charset=\"utf-8\">"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
           "<title>Zarvento — notas de entrada</title>"
           "<link rel=\"stylesheet\" href=\"/app.css?t=" + t + "\">"
           "<script src=\"/app.js?t=" + t + "\" defer></script></head>"
           "<body data-token=\"" + t + "\"><main id=\"telas\" aria-live=\"polite\"></main>"
           "<div id=\"aviso\" role=\"status\" hidden></div>"
           "<noscript>Esta página precisa de JavaScript.</noscript></body></html>\n";
}

// The class names tie three places together: these rules, the html of the views, and the script,
// which creates arquivo and aviso-dialogo elements and searches for tela, menu-popup, item-menu
// and botao. A rename has to reach all of them. State arrives as attributes or as extra classes:
// fim() sets inert on telas, which dims the page to .6, and data-multi, which the script tests
// before it posts a Ctrl or Shift selection, here also turns off text selection, so that Shift on
// a row does not mark the text between two clicks.
const std::string& styleSheet() {
    // The raw string ends only at a parenthesis followed by CSS and a quote, so the parentheses of
    // rgba() can stand in it. In a grid the header cells stick to the top of the scrolling .grade
    // box: with two header rows the second stops at 19px, below the first, and a single row stops
    // at 0. The later rule making .tabela td relative gives the absolutely placed .reticencias
    // button its cell as frame; footer cells remain sticky all the same, because .tabela tfoot td
    // is the more specific selector.
    static const std::string css = R"CSS(
html, body { margin: 0; min-height: 100%; }
body { font-family: 'MS Sans Serif', Tahoma, 'DejaVu Sans', sans-serif; font-size: 8pt; background: #3a6ea5; color: #000; }
#telas { padding: 6px; }
#arquivos { display: flex; flex-wrap: wrap; gap: 6px; padding: 4px 6px; background: #ffffe1; border-bottom: 1px solid #0a246a; }
#arquivos a.arquivo { color: #0a246a; font-weight: bold; }
#telas[inert] { opacity: .6; }
.tela { background: #f0f0f0; border: 1px solid #0a246a; box-shadow: 2px 2px 6px rgba(0,0,0,.35); display: flex; flex-direction: column; box-sizing: border-box; max-width: 100%; }
.tela[inert] { filter: grayscale(.3); }
.barra-titulo { background: linear-gradient(90deg, #0a246a, #a6caf0); color: #fff; font-weight: bold; padding: 3px 4px 3px 8px; display: flex; justify-content: space-between; align-items: center; user-select: none; }
.barra-titulo .fechar { font: inherit; width: 20px; height: 18px; line-height: 14px; padding: 0; border: 1px solid #fff; background: #f0f0f0; color: #000; cursor: pointer; }
.cliente, .painel, .controle, .pagina, .grupo { position: relative; isolation: isolate; display: flex; flex-wrap: wrap; align-items: center; align-content: flex-start; gap: 4px; box-sizing: border-box; }
.cliente { padding: 4px; flex: 1 1 auto; }
.painel, .controle, .grupo, .abas, .grade, .registro { flex: 1 1 100%; min-width: 0; }
.painel { padding: 0; }
.painel.vazio { flex: 0 0 8px; padding: 0; min-height: 1px; }
.grupo { border: 1px solid #a0a0a0; margin: 0; padding: 4px; }
.grupo > legend { padding: 0 3px; }
.abas { display: flex; flex-direction: column; box-sizing: border-box; }
.guias { display: flex; flex-wrap: wrap; gap: 1px; padding-left: 2px; }
.guia { font: inherit; border: 1px solid #a0a0a0; border-bottom: none; background: #e3e3e3; padding: 3px 10px; cursor: pointer; border-radius: 3px 3px 0 0; }
.guia.atual { background: #fff; font-weight: bold; position: relative; top: 1px; }
.pagina { border: 1px solid #a0a0a0; background: #fff; padding: 4px; }
.rotulo { white-space: nowrap; }
.par { display: inline-flex; align-items: center; gap: 4px; flex: 0 0 auto; max-width: 100%; }
.par > .rotulo { margin-left: 4px; }
.campo::placeholder { color: #808080; }
.campo, .lista, .memo { font: inherit; box-sizing: border-box; border: 1px solid #7a7a7a; padding: 1px 3px; min-height: 20px; }
.campo { width: 120px; }
.memo { width: 100%; min-height: 60px; }
.campo[readonly], .memo[readonly] { background: #f4f4f4; }
.botao { font: inherit; min-height: 23px; padding: 2px 10px; border: 1px solid #7a7a7a; border-radius: 2px; background: linear-gradient(#fdfdfd, #e1e1e1); cursor: pointer; }
.botao.rapido { border-color: transparent; background: transparent; }
.botao.rapido:hover:not(:disabled) { border-color: #7eb4ea; background: #e5f1fb; }
.botao.icone, .par > .botao.rapido { min-width: 22px; padding: 2px 4px; border-color: #a0a0a0; background: linear-gradient(#fdfdfd, #e1e1e1); }
.botao:disabled, .campo:disabled, .lista:disabled { color: #6d6d6d; cursor: default; }
.caixa, .opcao { display: inline-flex; align-items: center; gap: 3px; white-space: nowrap; }
.caixa input, .opcao input { margin: 0; }
.grupo-opcoes { border: 1px solid #a0a0a0; display: flex; flex-direction: column; gap: 2px; }
.grade { overflow: auto; max-height: 62vh; background: #fff; border: 1px solid #7a7a7a; box-sizing: border-box; }
.tabela { border-collapse: collapse; table-layout: fixed; }
.tabela th { position: sticky; top: 0; background: #ececec; border: 1px solid #c0c0c0; font-weight: normal; padding: 2px 3px; text-align: left; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; z-index: 1; }
.tabela tr.bandas th { text-align: center; }
.tabela th[data-acao] { cursor: pointer; }
.tabela thead tr:nth-child(2) th { top: 19px; }
.tabela thead tr:only-child th { top: 0; }
.tabela td { border: 1px solid #e0e0e0; padding: 1px 3px; white-space: nowrap; overflow: hidden; text-overflow: ellipsis; height: 17px; }
.tabela tr.linha { cursor: default; }
.tabela[data-multi] tr.linha { user-select: none; }
.tabela tr.selecionada td { background: #cfe0f4; }
.tabela tr.selecionada td { outline: 1px dotted #000; outline-offset: -1px; }
.tabela tr.grupo td { background: #f4f4f4; font-weight: bold; }
.tabela tr.detalhe td:first-child { padding-left: 18px; }
.tabela tfoot td { background: #f4f4f4; border-top: 2px solid #a0a0a0; font-weight: bold; position: sticky; bottom: 0; }
.tabela td { position: relative; }
.tabela td.com-botao { padding-right: 22px; }
.reticencias { font: inherit; position: absolute; right: 1px; top: 1px; bottom: 1px; padding: 0 4px; line-height: 10px; border: 1px solid #7a7a7a; background: #f0f0f0; cursor: pointer; }
.expansor { font: inherit; padding: 0 3px; line-height: 11px; border: 1px solid #7a7a7a; background: #fff; cursor: pointer; }
.registro { overflow: auto; min-height: 60px; max-height: 25vh; border: 1px solid #7a7a7a; background: #fff; padding: 2px 4px; font-family: 'DejaVu Sans Mono', monospace; white-space: pre-wrap; }
.progresso { width: 200px; height: 16px; }
.imagem { min-width: 16px; min-height: 16px; z-index: -1; pointer-events: none; }
dialog { padding: 0; }
dialog::backdrop { background: rgba(0,0,0,.25); }
dialog.janela { border: none; background: transparent; max-width: 96vw; max-height: 94vh; overflow: auto; }
dialog.dialogo { border: 1px solid #0a246a; min-width: 320px; max-width: 640px; background: #f0f0f0; box-shadow: 2px 2px 8px rgba(0,0,0,.4); }
dialog.dialogo .texto { white-space: pre-wrap; padding: 14px 16px; }
dialog.dialogo.erro .texto { border-left: 4px solid #c00000; }
dialog.dialogo.aviso .texto { border-left: 4px solid #e0a000; }
dialog.dialogo.confirmacao .texto { border-left: 4px solid #0060c0; }
dialog.dialogo footer { display: flex; justify-content: center; gap: 8px; padding: 0 12px 12px; }
dialog.dialogo .pergunta { display: flex; flex-direction: column; gap: 4px; padding: 12px 16px; }
dialog.dialogo .pergunta input, dialog.dialogo .pergunta select { font: inherit; min-width: 300px; }
dialog.dialogo .filtro { padding: 8px 16px 0; color: #404040; }
.celula { font: inherit; width: 100%; box-sizing: border-box; border: none; padding: 0; background: transparent; }
.ligacao { font: inherit; border: none; background: none; padding: 0; color: #0000ee; text-decoration: underline; cursor: pointer; }
.aviso-dialogo { background: #ffffe1; border-top: 1px solid #a0a0a0; padding: 4px 8px; }
.menu-popup { position: fixed; z-index: 20; display: flex; flex-direction: column; min-width: 160px; padding: 2px; background: #f0f0f0; border: 1px solid #7a7a7a; box-shadow: 2px 2px 6px rgba(0,0,0,.35); }
.item-menu { font: inherit; display: flex; align-items: center; gap: 6px; border: none; background: transparent; color: #000; text-align: left; padding: 3px 8px 3px 4px; cursor: pointer; }
.item-menu:hover:not(:disabled), .item-menu:focus { background: #0a246a; color: #fff; outline: none; }
.item-menu:disabled { color: #a0a0a0; cursor: default; }
.item-menu .marca { width: 12px; }
.item-menu .legenda { flex: 1 1 auto; }
.item-menu .atalho { padding-left: 18px; }
.separador-menu { border: none; border-top: 1px solid #a0a0a0; margin: 2px 0; }
.submenu { display: flex; flex-direction: column; padding-left: 10px; }
.submenu > .legenda { padding: 3px 4px; color: #404040; }
#aviso { position: fixed; left: 0; right: 0; bottom: 0; background: #ffffe1; border-top: 1px solid #a0a0a0; padding: 4px 8px; z-index: 10; }
)CSS";
    // The static is built on the first call and lives until the program ends, so the reference
    // stays valid between requests and later calls build nothing. C++ guarantees one
    // initialization even if two threads make the first call together. Nothing in the text varies
    // by session or screen: styles that belong to a single element come as data-css in the view's
    // html, and the script copies them to that element's style after a redraw.
    return css;
}

// The script works over two channels that meet in aplicar(). ouvir() keeps asking /estado, naming
// the version it has, and enviar() posts a person's action to /acao; either answer may bring a
// view. Only a version above the current one is taken, so a view that comes both ways is drawn
// once: at version 4, an action answered with 5 redraws, and a 5 from /estado then changes
// nothing. ouvir() has no pause of its own, so its pace is how long the agent holds an answer.
// After fim() the loop stops and new calls of enviar() post nothing.
const std::string& pageScript() {
    // enviar() chains actions on one promise, so each is posted after the answer to the one before
    // was applied. The version is stamped when an action's turn comes, not when it is queued:
    // Enter in a changed field queues the text and then the key, and if the text's answer brings
    // version 8, the key goes out with 8, not with the 7 of the moment it was pressed. The catch
    // ends the session on a failed request or an answer that is not JSON, and keeps the chain from
    // staying rejected. pendentes counts the steps; at zero data-ocupado is removed.
    static const std::string js = R"JS('use strict';
// The page of the browser agent: shows the view the agent renders and posts the person's actions.
(function () {
  const token = document.body.dataset.token;
  const page = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0')).join('');
  const telas = document.getElementById('telas');
  const aviso = document.getElementById('aviso');
  let versao = -1;
  let fila = Promise.resolve();
  let pendentes = 0;
  let terminou = false;

  function endereco(caminho, extra) {
    return caminho + '?t=' + encodeURIComponent(token) + '&p=' + page + (extra || '');
  }

  // A notice shows in the topmost dialog when one is open (the rest of the page is under it).
  function avisar(texto) {
    aviso.textContent = texto;
    aviso.hidden = !texto;
    telas.querySelectorAll('.aviso-dialogo').forEach((e) => e.remove());
    const dialogos = telas.querySelectorAll('dialog[open]');
    if (texto && dialogos.length) {
      const nota = document.createElement('div');
      nota.className = 'aviso-dialogo';
      nota.setAttribute('role', 'status');
      nota.textContent = texto;
      dialogos[dialogos.length - 1].appendChild(nota);
    }
  }

  function fim(texto) {
    if (terminou) return;
    terminou = true;
    telas.querySelectorAll('dialog[open]').forEach((d) => d.close());
    telas.setAttribute('inert', '');
    document.body.dataset.fim = '1';
    avisar(texto || 'A sessão terminou. Esta página pode ser fechada.');
  }

  function focar() {
    const dialogos = telas.querySelectorAll('dialog');
    const topo = dialogos.length ? dialogos[dialogos.length - 1] : telas;
    const alvo = topo.querySelector('[data-foco]') || (dialogos.length ? topo.querySelector('.resposta, .botao') : null);
    if (alvo) alvo.focus();
  }

  // The files the module wrote for the person (a preview, a print, an export): a link each, to
  // download or open, above the screens.
  function mostrarArquivos(lista) {
    let barra = document.getElementById('arquivos');
    if (!barra) {
      barra = document.createElement('nav');
      barra.id = 'arquivos';
      barra.setAttribute('aria-label', 'Arquivos para baixar');
      document.body.insertBefore(barra, telas);
    }
    if (barra.childElementCount === lista.length) return;
    barra.textContent = '';
    lista.forEach((a) => {
      const l = document.createElement('a');
      l.href = endereco(a.endereco);
      l.download = a.nome;
      l.textContent = a.nome;
      l.className = 'arquivo';
      barra.appendChild(l);
    });
  }

  // Where the person right-clicked last: the menu that opens shows there.
  let clique = null;

  // The pop-up menu the module opened: beside the click (or its control), within the window, its
  // first entry a person can choose focused.
  function abrirMenu() {
    const menu = telas.querySelector('.menu-popup');
    if (!menu) return;
    let x = 0;
    let y = 0;
    if (clique) {
      x = clique.x;
      y = clique.y;
    } else {
      const tela = menu.closest('.tela');
      const de = tela && tela.querySelector('[data-nome="' + CSS.escape(menu.dataset.menuDe) + '"]');
      if (de) {
        const r = de.getBoundingClientRect();
        x = r.left;
        y = r.top;
      }
    }
    menu.style.left = Math.max(0, Math.min(x, window.innerWidth - menu.offsetWidth)) + 'px';
    menu.style.top = Math.max(0, Math.min(y, window.innerHeight - menu.offsetHeight)) + 'px';
    clique = null;
    const item = menu.querySelector('.item-menu:not([disabled])');
    if (item) item.focus();
  }

  // The field a person is typing in, holding text the module has not had yet (it goes at its change,
  // Tab or Enter): what a view that replaces the page must not lose.
  function digitando() {
    const el = document.activeElement;
    if (!el || !telas.contains(el) || !el.dataset || (el.dataset.acao !== 'type' && el.dataset.acao !== 'cell')) return null;
    if ((el.tagName !== 'INPUT' && el.tagName !== 'TEXTAREA') || el.value === el.defaultValue || el.dataset.enviado === el.value) {
      return null;
    }
    const campo = ['acao', 'alvo', 'linha', 'coluna'].map((k) => (k in el.dataset ? '[data-' + k + '="' + CSS.escape(el.dataset[k]) + '"]' : ''));
    return { seletor: el.tagName.toLowerCase() + campo.join(''), valor: el.value, antes: el.defaultValue,
      inicio: el.selectionStart, fim: el.selectionEnd, sentido: el.selectionDirection };
  }

  // The same field in the new view, when the module left its text as it was: it gets the typed text
  // back, with the caret and the focus, and the person goes on typing.
  function devolver(d) {
    const el = telas.querySelector(d.seletor);
    if (!el || el.disabled || el.readOnly || el.defaultValue !== d.antes) return;
    el.value = d.valor;
    el.focus();
    if (d.inicio !== null) el.setSelectionRange(d.inicio, d.fim, d.sentido);
  }

  let redesenhando = false;
  // A press of the mouse and its release make a click only on one and the same element: a view that
  // replaced the page in between (the answer to the field the press has just left) would take the
  // button from under the press and the click would never come. Such a view waits for the release;
  // its version counts at once, as it does when the click comes quicker than the answer.
  let pressionado = false;
  let adiada = null;

  function aplicar(v, daAcao) {
    if (Array.isArray(v.arquivos)) mostrarArquivos(v.arquivos);
    if (v.fim) {
      adiada = null;
      fim();
      return;
    }
    if (typeof v.versao === 'number' && v.versao > versao) {
      versao = v.versao;
      if (pressionado) {
        adiada = v;
      } else {
        adiada = null;
        redesenhar(v);
      }
    }
    // An action the module did not take (aimed at a screen that had changed, at a control gone out of
    // reach) leaves the screen as it is: the agent's reason is a technical note for the browser's
    // console, never a text of the screen.
    if (daAcao && v.erro) {
      console.warn('ação não feita: ' + v.erro);
      document.body.dataset.recusa = v.erro;
    } else if (daAcao) {
      delete document.body.dataset.recusa;
    }
  }

  function soltar() {
    pressionado = false;
    // After the click the release makes, which the browser hands out in the same turn.
    setTimeout(() => {
      const v = adiada;
      adiada = null;
      // A newer view drawn meanwhile replaces the held one.
      if (!v || v.versao !== versao || terminou) return;
      if (pressionado) adiada = v;
      else redesenhar(v);
    }, 0);
  }
  document.addEventListener('mousedown', (ev) => { if (ev.button === 0) pressionado = true; }, true);
  document.addEventListener('mouseup', (ev) => { if (ev.button === 0) soltar(); }, true);
  window.addEventListener('blur', () => { if (pressionado) soltar(); });

  function redesenhar(v) {
    const pendente = digitando();
    redesenhando = true;
    try {
      telas.innerHTML = v.html;
    } finally {
      redesenhando = false;
    }
    telas.querySelectorAll('[data-css]').forEach((e) => { e.style.cssText = e.dataset.css; });
    telas.querySelectorAll('dialog').forEach((d) => { if (!d.open) d.showModal(); });
    focar();
    if (pendente) devolver(pendente);
    abrirMenu();
    document.body.dataset.versao = String(v.versao);
  }

  function enviar(acao) {
    if (terminou) return fila;
    pendentes++;
    document.body.dataset.ocupado = '1';
    fila = fila.then(async () => {
      acao.versao = versao;
      try {
        const r = await fetch(endereco('/acao'), {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(acao),
        });
        if (r.status === 403) fim('Acesso negado.');
        else aplicar(await r.json(), true);
      } catch (e) {
        fim('A ligação com o módulo terminou.');
      } finally {
        if (--pendentes === 0) delete document.body.dataset.ocupado;
      }
    });
    return fila;
  }

  async function ouvir() {
    while (!terminou) {
      try {
        const r = await fetch(endereco('/estado', '&v=' + versao));
        if (r.status === 403) {
          fim('Acesso negado.');
          return;
        }
        aplicar(await r.json(), false);
      } catch (e) {
        fim('A ligação com o módulo terminou.');
        return;
      }
    }
  }

  document.addEventListener('click', (ev) => {
    const el = ev.target.closest('[data-acao]');
    // A click beside an open menu closes it, as Esc does.
    if (!el && !terminou && telas.querySelector('.menu-popup') && !ev.target.closest('.menu-popup')) {
      enviar({ comando: 'key', tecla: 'Esc' });
      return;
    }
    if (!el || !telas.contains(el) || el.disabled || terminou) return;
    let comando = el.dataset.acao;
    if (comando === 'type' || comando === 'cell') return;
    // A choice of a group is typed as its caption, as at the console.
    if (comando === 'choose') {
      ev.preventDefault();
      enviar({ comando: 'type', alvo: el.dataset.alvo, texto: el.dataset.opcao });
      return;
    }
    // The second click of a double click on a row opens it, as a double click does on the screen.
    if (comando === 'pick' && ev.detail >= 2) comando = 'dblclick';
    ev.preventDefault();
    // Ctrl (or the Mac's Command) and Shift on a row of a grid that selects several rows.
    const modo = [(ev.ctrlKey || ev.metaKey) ? 'Ctrl' : '', ev.shiftKey ? 'Shift' : ''].filter(Boolean).join('+');
    if (comando === 'pick' && modo && el.closest('table[data-multi]')) {
      enviar({ comando: 'select', alvo: el.dataset.alvo, linha: Number(el.dataset.linha), modo });
      return;
    }
    const acao = { comando };
    if (el.dataset.alvo) acao.alvo = el.dataset.alvo;
    if (el.dataset.linha) acao.linha = Number(el.dataset.linha);
    if (el.dataset.coluna) acao.coluna = el.dataset.coluna;
    if ('valor' in el.dataset) acao.valor = el.dataset.valor;
    if ('campo' in el.dataset) {
      const resposta = el.closest('dialog').querySelector('.resposta');
      acao.valor = resposta ? resposta.value : '';
    }
    enviar(acao);
  });

  function digitado(el) {
    if (el.dataset.enviado === el.value) return;
    el.dataset.enviado = el.value;
    enviar({ comando: 'type', alvo: el.dataset.alvo, texto: el.value });
  }

  function celula(el) {
    if (el.dataset.enviado === el.value) return;
    el.dataset.enviado = el.value;
    enviar({ comando: 'cell', alvo: el.dataset.alvo, linha: Number(el.dataset.linha), coluna: el.dataset.coluna,
      texto: el.value });
  }

  // The browser takes a focused field out of the page as a change and a leaving of it: during a redraw
  // those are not the person's, whose typing the new view keeps.
  document.addEventListener('change', (ev) => {
    const el = ev.target;
    if (redesenhando || !el.dataset || !telas.contains(el) || terminou) return;
    if (el.dataset.acao === 'type') digitado(el);
    if (el.dataset.acao === 'cell') celula(el);
  });

  // A field given its typed text back by a redraw holds it as its own value, which the browser does
  // not count as a change: leaving it sends the text all the same.
  document.addEventListener('focusout', (ev) => {
    const el = ev.target;
    if (redesenhando || terminou || !el.dataset || !telas.contains(el) || el.value === el.defaultValue) return;
    if (el.tagName !== 'INPUT' && el.tagName !== 'TEXTAREA') return;
    if (el.dataset.acao === 'type') digitado(el);
    if (el.dataset.acao === 'cell') celula(el);
  });

  // A right click on a control with a pop-up menu opens it, as at the console's "menu".
  document.addEventListener('contextmenu', (ev) => {
    if (terminou) return;
    const el = ev.target.closest('[data-nome]');
    if (!el || !telas.contains(el) || el.tagName === 'SECTION' || el.closest('.menu-popup') || !el.closest('[data-menu]')) return;
    // A text field without a menu of its own keeps the browser's (copy, paste), not the form's.
    if (!el.dataset.menu && ev.target.closest('input, textarea')) return;
    ev.preventDefault();
    clique = { x: ev.clientX, y: ev.clientY };
    enviar({ comando: 'menu', alvo: el.dataset.nome });
  });

  document.addEventListener('keydown', (ev) => {
    if (terminou) return;
    const el = ev.target;
    // Up and Down go through the entries of an open menu.
    if ((ev.key === 'ArrowDown' || ev.key === 'ArrowUp') && el.closest && el.closest('.menu-popup')) {
      ev.preventDefault();
      const itens = Array.from(el.closest('.menu-popup').querySelectorAll('.item-menu:not([disabled])'));
      const i = itens.indexOf(el);
      const next = itens[(i + (ev.key === 'ArrowDown' ? 1 : itens.length - 1)) % itens.length];
      if (next) next.focus();
      return;
    }
    if (ev.key === 'Enter' && el.dataset && el.dataset.acao === 'type' && el.tagName === 'INPUT') {
      ev.preventDefault();
      if (el.value !== el.defaultValue) digitado(el);
      enviar({ comando: 'key', tecla: 'Enter' });
      return;
    }
    if (ev.key === 'Enter' && el.classList && el.classList.contains('resposta')) {
      ev.preventDefault();
      const ok = el.closest('dialog').querySelector('[data-campo]');
      if (ok) ok.click();
      return;
    }
    // Tab leaves a field the module's way: what was typed first, then the module moves the focus in
    // its own tab order (its exit handlers run) and the next view shows where it went.
    if (ev.key === 'Tab' && !ev.ctrlKey && !ev.altKey && el.dataset && el.dataset.acao === 'type' &&
        (el.tagName === 'INPUT' || el.tagName === 'SELECT') && telas.contains(el)) {
      ev.preventDefault();
      if (el.tagName === 'INPUT' && el.value !== el.defaultValue) digitado(el);
      enviar({ comando: 'key', tecla: ev.shiftKey ? 'Shift+Tab' : 'Tab', alvo: el.dataset.alvo });
      return;
    }
    let tecla = null;
    // Ins and Ctrl+Del outside a text field are the grids' keys (their menus' shortcuts).
    const texto = el.closest && el.closest('input, textarea');
    if (/^F([1-9]|1[0-2])$/.test(ev.key)) tecla = ev.key;
    else if (ev.key === 'Insert' && !ev.ctrlKey && !ev.altKey && !texto) tecla = ev.shiftKey ? 'Shift+Ins' : 'Ins';
    else if (ev.key === 'Delete' && ev.ctrlKey && !ev.altKey && !texto) tecla = 'Ctrl+Del';
    else if (ev.key === 'Escape') tecla = 'Esc';
    else if (ev.ctrlKey && !ev.altKey && /^[a-z]$/i.test(ev.key)) {
      // Copying, pasting and undoing in a field stay the browser's.
      const campo = el.closest && el.closest('input, textarea, select');
      if (campo && /^[acvxyz]$/i.test(ev.key)) return;
      tecla = 'Ctrl+' + ev.key.toUpperCase();
    }
    if (!tecla) return;
    ev.preventDefault();
    enviar({ comando: 'key', tecla });
  });

  // Esc on a modal dialog is the screen's key, not the browser's way of closing it.
  telas.addEventListener('cancel', (ev) => ev.preventDefault(), true);
  window.addEventListener('pagehide', () => { navigator.sendBeacon(endereco('/fechar')); });
  ouvir();
})();
)JS";
    // The listeners build their actions from data attributes, which are strings: row 0 is the
    // non-empty "0", so its number is still sent. A plain double click on a row posts pick for the
    // first click and dblclick for the second. Arrows in a menu wrap by remainder: with three
    // entries, Up on the first gives (0 + 2) % 3 = 2, the last. The p in each address is 12 random
    // bytes as 24 hex digits, new at each load; pagehide posts /fechar with it through sendBeacon,
    // since an ordinary request may be cancelled as the page goes away.
    return js;
}

}  // namespace web
