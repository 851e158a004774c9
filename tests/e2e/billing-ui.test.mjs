// The billing screen at a counter: items typed and scanned (a scanner is a
// keyboard typing a burst of keys), units and quantities, the customer's
// wholesale prices, held bills, the draft after a reload, unknown codes, the
// customer display, touch tiles, and a code read from a camera photo.

import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, openBrowser, openBilling, seedShop, scan, PAGE_FILE_URL } from './harness.mjs';
import { qr, qrSVG } from '../../web/src/lib/qr.js';

const PRODUCTS = {
  pAtta: { name: 'Aashirvaad Atta 5kg', barcode: '8901063010017', sku: 'ATTA5', retail: 265, wholesale: 250, gst: 5, unit: 'pcs', stock: 20, minStock: 3, category: 'Grocery', hsn: '1101' },
  pSoap: { name: 'Lux Soap 100g', barcode: '8901030000011', altCodes: ['8901030099990'], retail: 38, wholesale: 35, gst: 18, unit: 'pcs', stock: 40, category: 'Personal care', alt: { name: 'box', factor: 12, barcode: '18901030000018', retail: 420 } },
  pRice: { name: 'Sona Masoori Rice', barcode: '8904000000101', retail: 60, gst: 0, unit: 'kg', stock: 100, category: 'Grocery', slabs: [{ min: 10, rate: 55, mode: 'both' }] },
  pTea: { name: 'Tata Tea Gold 500g', barcode: '8901052001234', retail: 285, gst: 5, unit: 'pcs', stock: 2, category: 'Grocery', scheme: { buy: 2, free: 1 } },
  pDal: { name: 'Toor Dal loose', scaleCode: '123', retail: 140, gst: 0, unit: 'kg', stock: 50, category: 'Grocery' },
  pPen: { name: 'Reynolds Pen', retail: 10, gst: 18, unit: 'pcs', stock: 500, category: 'Stationery' },
};

/** The cart as text rows: name, unit, quantity field, rate field, amount. */
function cart(page) {
  return page.$$eval('.cart tbody tr', (rows) =>
    rows.map((r) => {
      const v = (k) => /** @type {HTMLInputElement} */ (r.querySelector(`[data-f=${k}]`))?.value;
      const unitSel = /** @type {HTMLSelectElement|null} */ (r.querySelector('[data-f=unit]'));
      const unit = unitSel ? unitSel.selectedOptions[0].textContent : r.querySelector('.unit')?.textContent;
      const free = r.classList.contains('free') ? ' FREE' : '';
      return `${r.querySelector('.item-name span').textContent}${free} | ${unit} | ${v('qty')} | ${v('rate')} | ${r.querySelector('.amt').textContent}`;
    }),
  );
}

const total = (page) => page.textContent('[data-total]');
const search = '[data-bill-search]';

async function typeInSearch(page, text) {
  await page.click(search);
  await page.keyboard.type(text, { delay: 20 });
  await page.keyboard.press('Enter');
}

describe('billing at a counter', () => {
  let server;
  let browser;
  let shop;
  let page;
  before(async () => {
    server = await startServer();
    shop = await seedShop(server, { users: [{ name: 'Kiran', role: 'cashier', pin: '2468' }] });
    for (const [id, d] of Object.entries(PRODUCTS)) await server.api('put', { c: 'products', i: id, d }, shop.token);
    await server.api('put', { c: 'customers', i: 'cMehta', d: { name: 'Mehta Traders', phone: '9822001122', type: 'wholesale', state: '24' } }, shop.token);
    await server.api('put', { c: 'customers', i: 'cRavi', d: { name: 'Ravi Kumar', phone: '9876543210', type: 'retail', state: '24', balance: 450, balanceSince: Date.now() - 12 * 86400000 } }, shop.token);
    await server.api('patch', { c: 'meta', i: 'settings', d: { scale: { on: true }, favs: ['pPen', 'pAtta'] } }, shop.token);
    ({ browser, page } = await openBilling(server, shop));
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('typed names and codes, a leading quantity, scans of piece, box and older barcodes, and a scale label', async () => {
    await page.click(search);
    await page.keyboard.type('atta', { delay: 30 });
    await page.locator('.sug', { hasText: 'Aashirvaad Atta 5kg' }).waitFor();
    assert.match(await page.textContent('.sug.on'), /ATTA5.*Stock 20.*₹265\.00/s);
    await page.keyboard.press('Enter');
    await typeInSearch(page, '3*lux');
    assert.deepEqual(await cart(page), ['Aashirvaad Atta 5kg | pcs | 1 | 265 | 265.00', 'Lux Soap 100g | pcs | 3 | 38 | 114.00']);
    assert.equal(await page.inputValue(search), '', 'the box empties after each item');

    // A box barcode scanned twice is one line of 2 boxes; the piece barcode and
    // an older barcode of the piece add to the pieces.
    await scan(page, '18901030000018');
    await scan(page, '18901030000018');
    await scan(page, '8901030000011');
    await scan(page, '8901030099990', 'Tab');
    await page.keyboard.type('2*', { delay: 30 });
    await scan(page, 'atta5');
    assert.deepEqual(await cart(page), [
      'Aashirvaad Atta 5kg | pcs | 3 | 265 | 795.00',
      'Lux Soap 100g | pcs | 5 | 38 | 190.00',
      'Lux Soap 100g | box | 2 | 420 | 840.00',
    ]);
    await page.locator('.toast', { hasText: 'Added Lux Soap 100g (box)' }).first().waitFor();

    // "2*" before a scale label: the label's own weight counts.
    await page.keyboard.type('2*', { delay: 30 });
    await scan(page, '2100123012505');
    assert.deepEqual((await cart(page)).slice(3), ['Toor Dal loose | kg | 1.25 | 140 | 175.00']);
    await page.locator('.toast', { hasText: 'Toor Dal loose · 1.25 kg' }).waitFor();
    assert.equal(await total(page), '₹2,000.00');
    assert.equal(await page.evaluate(() => document.activeElement?.hasAttribute('data-bill-search')), true);

    // Arrow keys go round the suggestions; Escape hides them; Enter on an empty box goes to the received amount.
    await page.keyboard.type('soap', { delay: 20 });
    await page.locator('.sug.on', { hasText: 'Lux Soap 100g' }).waitFor();
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.locator('.sug.on').count(), 1, 'one suggestion, still highlighted');
    await page.keyboard.press('Escape');
    assert.equal(await page.isHidden('#bill-suggest'), true);
    await page.fill(search, '');
    await page.keyboard.press('Enter');
    assert.equal(await page.evaluate(() => document.activeElement?.hasAttribute('data-received')), true);
    assert.equal(await page.inputValue('[data-received]'), '2000', 'received follows the total');
    await page.click(search);
  });

  test('a scan into another field leaves the field as it was; typing by hand there is not a scan', async () => {
    const disc = '[data-f=billDisc]';
    await page.click(disc);
    await page.keyboard.type('25', { delay: 120 });
    await scan(page, '8904000000101');
    assert.equal(await page.inputValue(disc), '25', 'the bill discount keeps what was typed before the scan');
    assert.match((await cart(page)).at(-1), /^Sona Masoori Rice \| kg \| 1 \| 60 \| 60.00$/);
    assert.equal(await total(page), '₹2,035.00', '2,000 + 60 − 25');

    // The received amount follows the bill, and a scan there does not change that.
    await page.click('[data-received]');
    await scan(page, '8904000000101');
    assert.equal(await total(page), '₹2,095.00');
    assert.equal(await page.inputValue('[data-received]'), '2095');

    // Four digits typed by hand at a person's pace stay in the field.
    await page.fill(disc, '');
    await page.click(disc);
    await page.keyboard.type('1234', { delay: 150 });
    await page.keyboard.press('Enter');
    assert.equal(await page.inputValue(disc), '1234');
    assert.equal((await cart(page)).length, 5, 'nothing was added');
    assert.equal(await page.evaluate(() => document.activeElement?.hasAttribute('data-bill-search')), true, 'Enter went back to the search');
    await page.fill(disc, '');
    await page.dispatchEvent(disc, 'input');
  });

  test('quantities and units: slab rates, free lines, focus and caret kept, 0 becomes 1, remove and undo', async () => {
    const qty = (i) => `[data-f=qty][data-i="${i}"]`;
    // Rice is line 5 (2 kg). Typing 10 reaches the 10 kg slab: the table redraws under the cursor.
    await page.click(qty(4));
    await page.keyboard.press('End');
    await page.keyboard.press('Backspace');
    await page.keyboard.type('10', { delay: 60 });
    const where = await page.evaluate(() => ({ k: document.activeElement.dataset.k, at: document.activeElement.selectionStart, v: document.activeElement.value }));
    assert.deepEqual(where, { k: 'qty:4', at: 2, v: '10' });
    assert.equal((await cart(page))[4], 'Sona Masoori Rice | kg | 10 | 55 | 550.00');

    // A line left at 0 becomes 1.
    await page.fill(qty(0), '0');
    await page.click(search);
    assert.equal((await cart(page))[0], 'Aashirvaad Atta 5kg | pcs | 1 | 265 | 265.00');

    // The piece line of soap becomes boxes: the box rate, a hand-typed rate forgotten.
    await page.fill('[data-f=rate][data-i="1"]', '30');
    assert.equal((await cart(page))[1], 'Lux Soap 100g | pcs | 5 | 30 | 150.00');
    await page.selectOption('[data-f=unit][data-i="1"]', '12');
    assert.equal((await cart(page))[1], 'Lux Soap 100g | box | 5 | 420 | 2,100.00');

    // Tea: buy 2 get 1 free, and only 2 in stock.
    await scan(page, '8901052001234');
    await page.fill(qty(5), '2');
    let rows = await cart(page);
    assert.deepEqual(rows.slice(5), ['Tata Tea Gold 500g | pcs | 2 | 285 | 570.00', 'Tata Tea Gold 500g FREE | pcs | 1 | 0 | 0.00']);
    assert.match(await page.textContent('[data-row="5"] .warn'), /^only 2 pcs in stock$/, 'the free packet is stock too');

    // Removing a line, then Undo puts it back in its place.
    await page.click('[data-act=remove][data-i="0"]');
    rows = await cart(page);
    assert.equal(rows.length, 6);
    await page.locator('.toast.action', { hasText: 'Removed Aashirvaad Atta 5kg' }).locator('button', { hasText: 'Undo' }).click();
    rows = await cart(page);
    assert.equal(rows[0], 'Aashirvaad Atta 5kg | pcs | 1 | 265 | 265.00');
    assert.equal(rows.length, 7);
  });

  test('the draft survives a reload; a wholesale customer switches the prices and back', async () => {
    const before = await cart(page);
    const totalBefore = await total(page);
    await page.reload();
    await page.waitForSelector('.cart');
    assert.deepEqual(await cart(page), before);
    assert.equal(await total(page), totalBefore);

    await page.selectOption('[data-customer-pick]', 'cMehta');
    await page.locator('.toast', { hasText: 'Switched to wholesale prices for Mehta Traders' }).waitFor();
    assert.equal(await page.getAttribute('.seg[data-mode=wholesale]', 'aria-pressed'), 'true');
    assert.equal((await cart(page))[0], 'Aashirvaad Atta 5kg | pcs | 1 | 250 | 250.00');
    assert.match(await page.textContent('.gst-note'), /^GST added on top of prices$/);
    await page.selectOption('[data-customer-pick]', 'cRavi');
    assert.equal(await page.getAttribute('.seg[data-mode=retail]', 'aria-pressed'), 'true');
    assert.equal((await cart(page))[0], 'Aashirvaad Atta 5kg | pcs | 1 | 265 | 265.00');
    assert.match(await page.textContent('.old-bal'), /^Old balance ₹450\.00 · 12 days/);
  });

  test('hold and resume swap bills; the held list keeps the last 8', async () => {
    const first = await cart(page);
    const firstTotal = await total(page);
    await page.click('[data-act=hold]');
    await page.locator('.toast', { hasText: 'Bill held. Tap it at the top to resume.' }).waitFor();
    assert.equal(await page.locator('.cart').count(), 0, 'a new empty bill');
    const held = await page.textContent('[data-act=resume][data-i="0"]');
    assert.equal(held, `Ravi Kumar · ${firstTotal.replace(/\.\d\d$/, '')}`);

    await typeInSearch(page, 'pen');
    await page.click('[data-act=resume][data-i="0"]');
    assert.deepEqual(await cart(page), first, 'the held bill is back');
    assert.equal(await page.textContent('[data-act=resume][data-i="0"]'), 'Walk-in · ₹10', 'the pen bill is held in its place');

    const heldList = await page.evaluate(() => JSON.parse(localStorage.getItem('billing.v1.held')));
    assert.equal(heldList.length, 1);
    await page.evaluate(() => {
      const list = JSON.parse(localStorage.getItem('billing.v1.held'));
      for (let i = 0; i < 7; i++) list.push({ label: `old ${i}`, bill: { mode: 'retail', lines: [{ pid: 'pPen', name: 'Reynolds Pen', qty: 1, rate: 10, factor: 1 }] } });
      localStorage.setItem('billing.v1.held', JSON.stringify(list));
    });
    await page.click('[data-act=hold]');
    const labels = await page.$$eval('[data-act=resume]', (b) => b.map((x) => x.textContent));
    assert.equal(labels.length, 8);
    assert.equal(labels[0], 'old 0', 'the ninth pushed out the oldest');
    assert.match(labels[7], /^Ravi Kumar · /);

    await page.click('[data-act=hold]');
    await page.locator('.toast', { hasText: 'Nothing to hold' }).waitFor();
    await page.click('[data-act=resume][data-i="7"]');
    await page.click('[data-act=clear]');
    await page.locator('.modal', { hasText: 'All items on the current bill will be removed.' }).locator('[data-act=ok]').click();
    assert.equal(await page.locator('.cart').count(), 0);
  });

  test('an unknown code: "Code not found", then linked to a product', async () => {
    await page.click(search);
    await scan(page, '7777000011112');
    await page.locator('.modal', { hasText: 'No product has the code 7777000011112.' }).waitFor();
    await page.keyboard.type('reynolds', { delay: 10 });
    await page.locator('.link-row', { hasText: 'Reynolds Pen' }).locator('button', { hasText: 'Link' }).click();
    await page.locator('.toast', { hasText: 'Code linked to Reynolds Pen' }).waitFor();
    assert.deepEqual(await cart(page), ['Reynolds Pen | pcs | 1 | 10 | 10.00']);
    const stored = await server.api(`doc?c=products&i=pPen`, undefined, shop.token);
    assert.equal(stored.doc.barcode, '7777000011112', 'a product without a barcode takes it as its barcode');
    // Once the product list has the new barcode, the code is known.
    await page.click(search);
    await page.keyboard.type('reynolds', { delay: 10 });
    await page.locator('.sug', { hasText: '7777000011112' }).waitFor();
    await page.fill(search, '');
    await scan(page, '7777000011112');
    await page.locator('.cart tbody tr [data-f=qty][value="2"]').waitFor();
  });

  test('quick-add buttons, touch tiles and the customer display', async () => {
    const display = await browser.context.newPage();
    await display.goto(`${server.url}#display`);
    await display.waitForSelector('.cd-body');
    await page.bringToFront();

    await page.click('.quick >> text=Aashirvaad Atta 5kg');
    await page.click('[data-act=touch]');
    await page.click('.chip[data-chip="Stationery"]');
    await page.click('.tile[data-pid=pPen]');
    assert.deepEqual(await cart(page), ['Reynolds Pen | pcs | 3 | 10 | 30.00', 'Aashirvaad Atta 5kg | pcs | 1 | 265 | 265.00']);
    assert.deepEqual(await page.$$eval('.chip', (c) => c.map((x) => x.textContent)), ['★ Quick add', 'Grocery', 'Personal care', 'Stationery']);
    await display.locator('.cd-total', { hasText: '₹295.00' }).waitFor();
    assert.match(await display.textContent('.cd-lines'), /Reynolds Pen\s*3 pcs\s*₹30\.00/);
    await page.click('[data-act=touch]');
    assert.equal(await page.locator('.tile').count(), 0);
    await display.close();

    // The owner picks one more quick-add item.
    await page.click('[data-act=quick-edit]');
    const editor = page.locator('.modal', { hasText: 'Quick-add items' });
    assert.equal(await editor.locator('.hint').textContent(), '2 of 12 picked');
    await editor.locator('label', { hasText: 'Tata Tea Gold 500g' }).locator('input').check();
    assert.equal(await editor.locator('.hint').textContent(), '3 of 12 picked');
    await editor.locator('[data-act=ok]').click();
    await page.locator('.toast', { hasText: 'Quick-add items saved' }).waitFor();
    await page.locator('.quick', { hasText: 'Tata Tea Gold 500g' }).waitFor();
    assert.deepEqual(await page.$$eval('.quick', (b) => b.map((x) => x.textContent)), ['Reynolds Pen₹10', 'Aashirvaad Atta 5kg₹265', 'Tata Tea Gold 500g₹285']);

    // An item for this bill only.
    await page.click('[data-act=item]');
    const item = page.locator('.modal', { hasText: 'Item for this bill only' });
    await item.locator('[data-act=ok]').click();
    assert.equal(await item.locator('[data-msg]').textContent(), 'Enter item name');
    await item.locator('[data-q=name]').fill('Gift wrap');
    await item.locator('[data-q=qty]').fill('2');
    await item.locator('[data-q=rate]').fill('15');
    await item.locator('[data-q=gst]').selectOption('12');
    await item.locator('[data-act=ok]').click();
    assert.equal((await cart(page)).at(-1), 'Gift wrap | pcs | 2 | 15 | 30.00');

    await page.keyboard.press('F10');
    await page.locator('.toast', { hasText: 'No bill saved on this counter yet' }).waitFor();
    assert.deepEqual(browser.errors, []);
  });
});

describe('camera photo in the preview', () => {
  let browser;
  before(async () => {
    browser = await openBrowser();
  });
  after(async () => {
    await browser?.close();
  });

  test('a photo of a QR code adds the product it names', async () => {
    const page = await browser.newPage();
    await page.goto(`${PAGE_FILE_URL}#bill`);
    await page.evaluate((p) => localStorage.setItem('billing.v1.products', JSON.stringify(p)), { pSoap: PRODUCTS.pSoap });
    await page.reload();
    await page.waitForSelector(search);
    const svg = qrSVG(qr(PRODUCTS.pSoap.barcode, 'M'), { px: 900 });
    // A photo is a picture with the code somewhere in it, not the code alone.
    const png = await page.evaluate(async (s) => {
      const img = new Image();
      img.src = `data:image/svg+xml;base64,${btoa(s)}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = 1600;
      c.height = 1200;
      const g = c.getContext('2d');
      g.fillStyle = '#d8d2c4';
      g.fillRect(0, 0, c.width, c.height);
      g.drawImage(img, 420, 180, 700, 700);
      return c.toDataURL('image/png').split(',')[1];
    }, svg);
    await page.setInputFiles('[data-camera]', { name: 'photo.png', mimeType: 'image/png', buffer: Buffer.from(png, 'base64') });
    await page.locator('.cart tbody tr').waitFor({ timeout: 20000 });
    assert.deepEqual(await cart(page), ['Lux Soap 100g | pcs | 1 | 38 | 38.00']);
    assert.equal(await page.evaluate(() => typeof window.ZXing), 'object', 'the reader was loaded for the photo');

    // A photo without any code says so.
    const blank = await page.evaluate(() => {
      const c = document.createElement('canvas');
      c.width = 300;
      c.height = 200;
      c.getContext('2d').fillRect(0, 0, 10, 10);
      return c.toDataURL('image/png').split(',')[1];
    });
    await page.setInputFiles('[data-camera]', { name: 'blank.png', mimeType: 'image/png', buffer: Buffer.from(blank, 'base64') });
    await page.locator('.toast', { hasText: 'No barcode or QR code found. Hold the camera closer and keep it steady.' }).waitFor({ timeout: 20000 });
    assert.deepEqual(browser.errors, []);
  });
});
