// Codes of products the page has not loaded. A counter keeps the first 5,000
// products by name; in a bigger shop a scan or a typed code of any other
// product must still add it, asked of the main computer, and the line must
// behave like any other (slab rates, stock warnings, scale weights).

import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, openBilling, seedShop, scan } from './harness.mjs';

const FILLERS = 5100;
const SEED_AT_ONCE = 16;

/** Products whose names sort after every filler ("Item 0000" …). */
const FAR = {
  zKesar: { name: 'Zafrani Kesar 1g', barcode: '8907000000017', retail: 300, gst: 5, unit: 'pcs', stock: 3, slabs: [{ min: 10, rate: 280, mode: 'both' }] },
  zBalm: { name: 'Zandu Balm 8ml', sku: 'ZB-8ML', retail: 45, gst: 12, unit: 'pcs', stock: 50 },
  zJeera: { name: 'Zeera 100g', barcode: '8907000000024', altCodes: ['8907000000994'], retail: 48, gst: 5, unit: 'pcs', stock: 40 },
  zMoong: { name: 'Zz Moong Dal loose', scaleCode: '456', retail: 120, gst: 0, unit: 'kg', stock: 30 },
};

const search = '[data-bill-search]';

function cart(page) {
  return page.$$eval('.cart tbody tr', (rows) =>
    rows.map((r) => {
      const v = (k) => /** @type {HTMLInputElement} */ (r.querySelector(`[data-f=${k}]`))?.value;
      return `${r.querySelector('.item-name span').textContent} | ${r.querySelector('.unit')?.textContent} | ${v('qty')} | ${v('rate')} | ${r.querySelector('.amt').textContent}`;
    }),
  );
}

const lines = (page, n) => page.waitForFunction((k) => document.querySelectorAll('.cart tbody tr').length === k, n);

/** Runs fn over items, at most `width` at a time. */
async function eachAtOnce(items, width, fn) {
  let next = 0;
  const lane = async () => {
    while (next < items.length) await fn(items[next++]);
  };
  await Promise.all(Array.from({ length: width }, lane));
}

describe('codes of products beyond the loaded list', () => {
  let server;
  let browser;
  let shop;
  let page;
  before(async () => {
    server = await startServer();
    shop = await seedShop(server);
    const fillers = Array.from({ length: FILLERS }, (_, i) => {
      const n = String(i).padStart(4, '0');
      return [`pf${n}`, { name: `Item ${n}`, barcode: `89090000${n}1`, sku: `F${n}`, retail: 10, gst: 18, unit: 'pcs', stock: 5 }];
    });
    await eachAtOnce([...fillers, ...Object.entries(FAR)], SEED_AT_ONCE, ([i, d]) => server.api('put', { c: 'products', i, d }, shop.token));
    await server.api('patch', { c: 'meta', i: 'settings', d: { scale: { on: true } } }, shop.token);
    ({ browser, page } = await openBilling(server, shop));
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('the far products are outside what a counter loads', async () => {
    const loaded = await server.api('query', { c: 'products', where: [], orderBy: ['name', 'asc'], limit: 5000 }, shop.token);
    assert.equal(loaded.length, 5000);
    const ids = new Set(loaded.map((p) => p.id));
    for (const id of Object.keys(FAR)) assert.equal(ids.has(id), false, id);
    // Name search only sees the loaded list: nothing is suggested.
    await page.click(search);
    await page.keyboard.type('zafrani', { delay: 10 });
    assert.equal(await page.locator('.sug').count(), 0);
    await page.fill(search, '');
  });

  test('scans and typed codes add them like loaded products', async () => {
    const cases = [
      { how: 'barcode scanned into the search box', code: FAR.zKesar.barcode, into: search, line: 'Zafrani Kesar 1g | pcs | 1 | 300 | 300.00', toast: 'Added Zafrani Kesar 1g' },
      { how: 'item code typed in small letters', code: 'zb-8ml', typed: true, line: 'Zandu Balm 8ml | pcs | 1 | 45 | 45.00', toast: 'Added Zandu Balm 8ml' },
      { how: 'older barcode scanned while the received field has focus', code: '8907000000994', into: '[data-received]', line: 'Zeera 100g | pcs | 1 | 48 | 48.00', toast: 'Added Zeera 100g' },
      { how: 'weighing-scale label, 750 g', code: '2100456007505', into: search, line: 'Zz Moong Dal loose | kg | 0.75 | 120 | 90.00', toast: 'Zz Moong Dal loose · 0.75 kg' },
    ];
    for (const [n, c] of cases.entries()) {
      if (c.typed) {
        await page.click(search);
        await page.keyboard.type(c.code, { delay: 60 });
        await page.keyboard.press('Enter');
      } else {
        await page.click(c.into);
        await scan(page, c.code);
      }
      await lines(page, n + 1);
      assert.equal((await cart(page))[n], c.line, c.how);
      await page.locator('.toast', { hasText: c.toast }).first().waitFor();
    }
    assert.equal(await page.locator('.modal').count(), 0, 'no "Code not found" on the way');

    // Scanned again, the same line grows; the line reprices from the product
    // (slab rate from 10) and warns about its stock like any other.
    await page.click(search);
    await scan(page, FAR.zKesar.barcode);
    await page.locator('[data-f=qty][data-i="0"][value="2"]').waitFor();
    assert.equal((await cart(page)).length, 4);
    await page.fill('[data-f=qty][data-i="0"]', '10');
    assert.equal((await cart(page))[0], 'Zafrani Kesar 1g | pcs | 10 | 280 | 2,800.00');
    assert.match(await page.textContent('[data-row="0"] .warn'), /^only 3 pcs in stock$/);
  });

  test('a code no product has still ends at "Code not found"', async () => {
    await page.click(search);
    await scan(page, '7777000011112');
    await page.locator('.modal', { hasText: 'No product has the code 7777000011112.' }).waitFor();
    await page.keyboard.press('Escape');
    assert.deepEqual(browser.errors, []);
  });
});
