// What a person sees of the active screen, read from the page: each label beside the field it names,
// the buttons of a window that a click reaches, the notes of the page.
import assert from 'node:assert/strict';

// The labels of the active screen whose nearest box is not the field they name, as "label → nearest
// (named field)", and those whose field lies outside the window; with how many labels were looked at.
export async function labelsAwayFromTheirFields(page) {
  return page.evaluate(() => {
    const screen = document.querySelector('section.tela.ativa');
    const shown = (e) => {
      const r = e.getBoundingClientRect();
      return r.width > 0 && r.height > 0 && getComputedStyle(e).visibility !== 'hidden';
    };
    const boxes = [...screen.querySelectorAll('input:not([type=checkbox]):not([type=radio]), select, textarea')]
      .filter(shown);
    // The gap between two rectangles (0 when they touch or overlap).
    const gap = (a, b) => {
      const dx = Math.max(0, a.left - b.right, b.left - a.right);
      const dy = Math.max(0, a.top - b.bottom, b.top - a.bottom);
      return Math.hypot(dx, dy);
    };
    const away = [];
    let looked = 0;
    for (const label of screen.querySelectorAll('.rotulo[data-para]')) {
      if (!shown(label)) continue;
      const field = boxes.find((b) => b.dataset.nome === label.dataset.para);
      // A label of a value (a text of the screen, no box) has no box to be beside.
      if (!field) continue;
      looked++;
      const r = label.getBoundingClientRect();
      let nearest = null;
      let best = Infinity;
      for (const b of boxes) {
        const d = gap(r, b.getBoundingClientRect());
        if (d < best) {
          best = d;
          nearest = b;
        }
      }
      if (nearest !== field) {
        away.push(`${label.textContent} → ${nearest.dataset.nome} (${label.dataset.para})`);
      }
      // Inside its window, not cut off below or beside it.
      const f = field.getBoundingClientRect();
      const w = screen.getBoundingClientRect();
      if (f.bottom > w.bottom + 1 || f.right > w.right + 1) away.push(`${label.textContent}: fora da janela`);
    }
    return { away, looked };
  });
}

// Asserts every label of the active screen that names a field lies nearest that field; `least` is how
// many such labels the screen shows at least.
export async function assertLabelsBesideFields(page, least) {
  const { away, looked } = await labelsAwayFromTheirFields(page);
  assert.deepEqual(away, []);
  assert.ok(looked >= least, `só ${looked} rótulos com campo na tela`);
}

// Whether a click at the middle of the element reaches it (nothing lies over it).
export async function reachable(handle) {
  return handle.evaluate((e) => {
    e.scrollIntoView({ block: 'center', inline: 'center' });
    const r = e.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return hit === e || e.contains(hit);
  });
}

// Every button of the window `selector`: each one a click reaches, by its text.
export async function windowButtons(page, selector) {
  const buttons = await page.$$(`${selector} button`);
  const out = [];
  for (const b of buttons) {
    const text = await b.evaluate((e) => e.textContent.trim());
    assert.ok(await reachable(b), `o botão "${text}" de ${selector} está coberto`);
    out.push(text);
  }
  return out;
}

// The notes the page shows its person (the status bar and the notes in a dialog).
export function notes(page) {
  return page.$$eval('#aviso:not([hidden]), .aviso-dialogo', (es) => es.map((e) => e.textContent));
}
