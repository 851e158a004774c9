// Saving bills at the counter, in Chromium against a real parvelok: what is
// stored for cash, split, credit and exchange bills; two counters saving at
// the same moment; the manager's PIN for a large discount; and the two ways a
// save can fail halfway (the invoice not written after batches were taken,
// the customer not charged after the invoice was written).

import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, openBrowser, seedShop, signIn } from './harness.mjs';

/** This financial year's key and label, as the page numbers today's bills. */
function finYear(d = new Date()) {
  const y = d.getMonth() >= 3 ? d.getFullYear() : d.getFullYear() - 1;
  const two = (n) => String(n % 100).padStart(2, '0');
  return { key: `fy${two(y)}${two(y + 1)}`, label: `${two(y)}-${two(y + 1)}` };
}
const FY = finYear();
const today = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};
const DAY_MS = 86400000;

const PRODUCTS = {
  salt: { name: 'Tata Salt 1kg', barcode: '8901058000017', retail: 28, gst: 5, unit: 'pcs', stock: 100, cost: 24, hsn: '2501' },
  butter: { name: 'Amul Butter 500g', barcode: '8901262010016', retail: 275, gst: 12, unit: 'pcs', stock: 40, cost: 250, hsn: '0405' },
  rice: { name: 'India Gate Rice 1kg', barcode: '8906009070016', retail: 100, gst: 5, unit: 'pcs', stock: 60, cost: 80, category: 'Grains' },
  tea: { name: 'Wagh Bakri Tea 250g', barcode: '8901725181116', retail: 150, gst: 5, unit: 'pcs', stock: 500, cost: 120 },
  ghee: { name: 'Sagar Ghee 1l', barcode: '8901262260015', retail: 600, gst: 12, unit: 'pcs', stock: 9, cost: 540, trackBatch: true },
  cooker: { name: 'Prestige Cooker 3l', barcode: '8901365120018', retail: 500, gst: 18, unit: 'pcs', stock: 12, cost: 400 },
  delivery: { name: 'Home delivery', barcode: 'DLV01', retail: 30, gst: 18, unit: 'pcs', trackStock: false, stock: 0 },
};
const GHEE_BATCHES = {
  ghee_G2: { pid: 'ghee', batch: 'G2', expiry: '2031-06-30', qty: 5 },
  ghee_G1: { pid: 'ghee', batch: 'G1', expiry: '2031-02-28', qty: 4 },
};

let server;
let shop;
let token;
let counterA;
let counterB;

const doc = async (c, i) => (await server.api(`doc?c=${encodeURIComponent(c)}&i=${encodeURIComponent(i)}`, undefined, token)).doc;
const invoices = () => server.api('query', { c: 'invoices', where: [], orderBy: ['seq', 'asc'], limit: 0 }, token);
const stockOf = async (pid) => (await doc('products', pid)).stock;
const userId = (name) => shop.users.find((u) => u.name === name).id;

before(async () => {
  server = await startServer();
  shop = await seedShop(server, {
    users: [
      { name: 'Kiran', role: 'cashier', pin: '1111' },
      { name: 'Asha', role: 'manager', pin: '2222' },
      { name: 'Vijay', role: 'cashier', pin: '3333' },
    ],
  });
  token = shop.token;
  await server.api('put', {
    c: 'meta', i: 'settings',
    d: { shopName: 'Shah General Stores', state: '24', upiId: 'shah@upi', discPinPct: 10, perms: { cashier: { 'bill.rate': true } } },
  }, token);
  for (const [id, p] of Object.entries(PRODUCTS)) await server.api('put', { c: 'products', i: id, d: p }, token);
  for (const [id, b] of Object.entries(GHEE_BATCHES)) await server.api('put', { c: 'batches', i: id, d: b }, token);
  await server.api('put', { c: 'offers', i: 'ofgrains', d: { type: 'category', name: 'Grain week', target: 'Grains', pct: 20, active: true } }, token);
  await server.api('put', {
    c: 'customers', i: 'cravi',
    d: { name: 'Ravi Patel', phone: '9876543210', state: '24', address: 'Station Road, Anand', balance: 0, creditDays: 10, points: 0 },
  }, token);
  counterA = await openBrowser();
  counterB = await openBrowser();
});
after(async () => {
  await counterA?.close();
  await counterB?.close();
  await server?.stop();
});

/** A counter's page signed in and on the bill screen with an empty bill. */
async function billPage(browser, name, pin) {
  const page = browser.context.pages().find((p) => p.url().startsWith(server.url) && !p.url().includes('#display')) || (await browser.newPage());
  if (!page.url().startsWith(server.url)) await signIn(page, server, userId(name), pin);
  await page.waitForSelector('[data-bill-search]');
  return page;
}

/** Scans a code ("3*" before it for a quantity) and waits for the line. */
async function scan(page, code, qty = 1) {
  const rows = await page.locator('tr.line').count();
  await page.fill('[data-bill-search]', qty === 1 ? code : `${qty}*${code}`);
  await page.press('[data-bill-search]', 'Enter');
  await page.waitForFunction((n) => document.querySelectorAll('tr.line').length !== n || document.querySelector('.toast'), rows);
}

const pay = (page, mode) => page.click(`[data-act=pay][data-mode="${mode}"]`);

/** The saved bill's number from its dialog, which is closed again. */
async function savedNo(page) {
  const box = page.locator('[data-saved-bill]');
  await box.waitFor({ timeout: 5000 });
  const no = await box.getAttribute('data-saved-bill');
  await page.click('.modal [data-act=ok]');
  return no;
}

/** F9 on a bill that needs no question answered. */
async function saveBill(page) {
  await page.keyboard.press('F9');
  return savedNo(page);
}

const idOf = (no) => `${FY.key}-${no.split('/')[2].padStart(6, '0')}`;

describe('saving bills at a counter', () => {
  test('a cash bill: the stored invoice, the stock, and the change on the customer screen', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    const display = await counterA.context.newPage();
    await display.goto(`${server.url}#display`);
    await display.waitForSelector('.cd-welcome');

    await scan(page, PRODUCTS.salt.barcode, 3);
    await scan(page, PRODUCTS.butter.barcode);
    await scan(page, PRODUCTS.delivery.barcode);
    await page.fill('[data-received]', '500');
    const no = await saveBill(page);
    assert.equal(no, `INV/${FY.label}/0001`);

    const inv = await doc('invoices', idOf(no));
    const kiran = { id: userId('Kiran'), name: 'Kiran' };
    assert.deepEqual(
      {
        no: inv.no, seq: inv.seq, fy: inv.fy, day: inv.day, mode: inv.mode, status: inv.status, docType: inv.docType,
        customerId: inv.customerId, customer: inv.customer, payMode: inv.payMode, paid: inv.paid, due: inv.due, total: inv.total,
        by: inv.by, loc: inv.loc, pids: inv.pids, salesman: inv.salesman, inclusive: inv.inclusive, gstOn: inv.gstOn, interstate: inv.interstate,
      },
      {
        no, seq: 1, fy: FY.label, day: today(), mode: 'retail', status: 'active', docType: 'invoice',
        customerId: '', customer: { name: 'Walk-in customer', phone: '', gstin: '', state: '24', address: '' },
        payMode: 'Cash', paid: 389, due: 0, total: 389,
        by: kiran, loc: '', pids: ['salt', 'butter', 'delivery'], salesman: null, inclusive: true, gstOn: true, interstate: false,
      },
    );
    assert.deepEqual(inv.lines[0], {
      pid: 'salt', name: 'Tata Salt 1kg', hsn: '2501', unit: 'pcs', factor: 1, qty: 3, rate: 28, disc: 0, gst: 5,
      taxable: 80, tax: 4, cgst: 2, sgst: 2, igst: 0, total: 84, cost: 24, free: false,
    });
    const sum = (k) => Math.round(inv.lines.reduce((s, l) => s + l[k], 0) * 100) / 100;
    assert.deepEqual([inv.taxable, inv.tax, inv.cgst + inv.sgst], [sum('taxable'), sum('tax'), sum('tax')]);
    assert.ok(Math.abs(inv.createdAt - Date.now()) < 60000);
    assert.equal(inv.shop.name, 'Shah General Stores');
    assert.equal(inv.shop.upiId, 'shah@upi');

    assert.equal(await stockOf('salt'), 97);
    assert.equal(await stockOf('butter'), 39);
    assert.equal(await stockOf('delivery'), 0, 'a service keeps no stock');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('zr.lastBill'))), idOf(no));
    assert.equal(await page.locator('tr.line').count(), 0, 'a new bill is on screen');
    await display.locator('.cd-thanks').waitFor();
    assert.equal(await display.textContent('.cd-change'), 'Change: ₹111.00');
    await display.close();
  });

  test('a split bill: the UPI part is collected on the UPI screen first', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    await scan(page, PRODUCTS.butter.barcode, 2);
    await pay(page, 'Split');
    await page.fill('[data-f=split][data-mode=Cash]', '300');
    await page.fill('[data-f=split][data-mode=UPI]', '250');
    await page.keyboard.press('F9');
    const qr = page.locator('.upi-qr');
    await qr.waitFor();
    assert.equal(await page.textContent('.upi-amount'), '₹250.00');
    assert.equal(
      await qr.getAttribute('data-upi-link'),
      'upi://pay?pa=shah%40upi&pn=Shah%20General%20Stores&am=250.00&cu=INR&tn=Bill%20Shah%20General%20Stores',
    );
    assert.equal(await qr.locator('svg').getAttribute('width'), '280');
    assert.equal(await page.locator('.modal [data-act=credit]').count(), 0, 'no udhaar on a walk-in bill');
    // Back to the bill: nothing is saved and no number is taken.
    const before = (await invoices()).length;
    await page.click('.modal [data-act=back]');
    assert.equal((await invoices()).length, before);
    assert.equal(await page.locator('tr.line').count(), 1);

    await page.keyboard.press('F9');
    await page.click('.modal [data-act=paid]');
    const no = await savedNo(page);
    assert.equal(no, `INV/${FY.label}/0002`, 'the UPI screen took no number');
    const inv = await doc('invoices', idOf(no));
    assert.deepEqual([inv.payMode, inv.splits, inv.paid, inv.due, inv.total], ['Split', [{ mode: 'Cash', amt: 300 }, { mode: 'UPI', amt: 250 }], 550, 0, 550]);
  });

  test('a credit bill to a customer: balance, since when, due date and last rates', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    await page.selectOption('[data-customer-pick]', 'cravi');
    await scan(page, PRODUCTS.tea.barcode, 2);
    await scan(page, PRODUCTS.rice.barcode);
    await pay(page, 'Credit');
    await page.fill('[data-received]', '100');
    const no = await saveBill(page);
    const inv = await doc('invoices', idOf(no));
    // Rice carries the automatic 20 % grain offer: 300 + 80 = 380.
    assert.deepEqual(
      [inv.total, inv.payMode, inv.paid, inv.due, inv.dueDate, inv.customerId, inv.customer.name, inv.customer.phone],
      [380, 'Credit', 100, 280, inv.createdAt + 10 * DAY_MS, 'cravi', 'Ravi Patel', '9876543210'],
    );
    assert.deepEqual(inv.offers, [{ id: 'ofgrains', name: 'Grain week (20% off)', amount: 0 }]);
    assert.equal(inv.discApprovedBy, undefined, 'an automatic offer needs no PIN');
    const ravi = await doc('customers', 'cravi');
    assert.deepEqual([ravi.balance, ravi.balanceSince], [280, inv.createdAt]);
    assert.deepEqual(ravi.lastRates, { 'tea|1': { r: 150, t: inv.createdAt }, 'rice|1': { r: 100, t: inv.createdAt } });
  });

  test('a bill paid partly by an exchanged credit note: 500 against 200, 300 by UPI', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    // An exchange starts on the returns screen, which hands the bill over through the draft.
    const exchange = { id: `cn${FY.key}-000001`, cn: `CN/${FY.label}/0001`, amt: 200 };
    await page.evaluate(
      ([ex, day]) => localStorage.setItem('billing.v1.draft', JSON.stringify({ mode: 'retail', customerId: '', lines: [], payMode: 'UPI', paid: '', date: day, exchange: ex })),
      [exchange, today()],
    );
    await page.reload();
    await page.waitForSelector('[data-bill-search]');
    await scan(page, PRODUCTS.cooker.barcode);
    await page.keyboard.press('F9');
    await page.locator('.upi-qr').waitFor();
    assert.equal(await page.textContent('.upi-amount'), '₹300.00');
    await page.click('.modal [data-act=paid]');
    const no = await savedNo(page);
    const inv = await doc('invoices', idOf(no));
    assert.deepEqual(
      [inv.total, inv.payMode, inv.splits, inv.exchange, inv.paid, inv.due],
      [500, 'Split', [{ mode: 'Cash', amt: 200 }, { mode: 'UPI', amt: 300 }], { cn: exchange.cn, returnId: exchange.id, amt: 200 }, 500, 0],
    );
  });

  test('two counters saving at the same moment get consecutive numbers, and the stock ends exactly right', async () => {
    const a = await billPage(counterA, 'Kiran', '1111');
    const b = await billPage(counterB, 'Vijay', '3333');
    const start = await stockOf('tea');
    const seen = [];
    for (let round = 0; round < 3; round++) {
      await scan(a, PRODUCTS.tea.barcode, 3);
      await scan(b, PRODUCTS.tea.barcode, 4);
      const last = (await invoices()).at(-1).seq;
      const nos = await Promise.all([saveBill(a), saveBill(b)]);
      const seqs = nos.map((n) => Number(n.split('/')[2])).sort((x, y) => x - y);
      assert.deepEqual(seqs, [last + 1, last + 2], `round ${round}: ${nos.join(', ')}`);
      seen.push(...nos);
    }
    assert.equal(new Set(seen).size, 6);
    assert.equal(await stockOf('tea'), start - 3 * 7);
  });

  test('a cashier above the discount limit needs an owner\'s or manager\'s PIN', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    await scan(page, PRODUCTS.salt.barcode, 10);
    await page.fill('[data-f=disc][data-i="0"]', '20');
    const counter = async () => (await doc('counters', FY.key)).n;
    const [count, n] = [(await invoices()).length, await counter()];
    await page.keyboard.press('F9');
    const dlg = page.locator('.modal', { hasText: 'Permission needed' });
    await dlg.waitFor();
    assert.match(await dlg.textContent(), /Discount on this bill is 20% — above 10%\. The owner or a manager must allow it\./);

    // Closing the dialog saves nothing and takes no number.
    await page.keyboard.press('Escape');
    assert.equal(await page.locator('.modal').count(), 0);
    assert.deepEqual([(await invoices()).length, await counter()], [count, n]);
    assert.equal(await page.locator('tr.line').count(), 1, 'the bill stays');

    await page.keyboard.press('F9');
    await dlg.waitFor();
    await dlg.locator('[data-who]').selectOption(userId('Asha'));
    await dlg.locator('[data-pin]').fill('9999');
    await dlg.locator('[data-act=allow]').click();
    await dlg.locator('[data-msg]', { hasText: 'Wrong PIN' }).waitFor();
    assert.deepEqual([(await invoices()).length, await counter()], [count, n], 'nothing saved on a wrong PIN');
    await dlg.locator('[data-pin]').fill('2222');
    await dlg.locator('[data-act=allow]').click();
    const no = await savedNo(page);
    const inv = await doc('invoices', idOf(no));
    assert.deepEqual([inv.discApprovedBy, inv.lines[0].disc, inv.total, inv.seq], ['Asha', 20, 224, n + 1]);
  });
});

describe('a save that fails halfway', () => {
  test('the invoice cannot be written after batches were taken: the batches get their quantities back', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    await scan(page, PRODUCTS.ghee.barcode, 6);
    let failed = 0;
    await page.route('**/api/put', (route) => {
      const body = route.request().postDataJSON();
      if (body?.c === 'invoices' && failed === 0) {
        failed++;
        return route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'disk', message: 'disk full' }) });
      }
      return route.continue();
    });
    const count = (await invoices()).length;
    await page.keyboard.press('F9');
    await page.locator('.toast.bad', { hasText: 'Could not save the bill: disk full' }).waitFor();
    assert.equal(failed, 1);
    assert.deepEqual([(await doc('batches', 'ghee_G1')).qty, (await doc('batches', 'ghee_G2')).qty], [4, 5], 'both batches whole again');
    assert.equal((await invoices()).length, count);
    assert.equal(await stockOf('ghee'), 9);
    assert.equal(await page.locator('tr.line').count(), 1, 'the bill stays on screen');

    const no = await saveBill(page);
    await page.unroute('**/api/put');
    const inv = await doc('invoices', idOf(no));
    assert.deepEqual(inv.lines[0].batches, [{ id: 'ghee_G1', b: 'G1', exp: '2031-02-28', q: 4 }, { id: 'ghee_G2', b: 'G2', exp: '2031-06-30', q: 2 }]);
    assert.deepEqual([(await doc('batches', 'ghee_G1')).qty, (await doc('batches', 'ghee_G2')).qty], [0, 3]);
    assert.equal(await stockOf('ghee'), 3);
  });

  test('the customer\'s balance cannot be changed: F9 again finishes that bill and makes no second invoice', async () => {
    const page = await billPage(counterA, 'Kiran', '1111');
    const before = await doc('customers', 'cravi');
    const riceStock = await stockOf('rice');
    await page.selectOption('[data-customer-pick]', 'cravi');
    await scan(page, PRODUCTS.rice.barcode, 5); // 400 after the offer
    await pay(page, 'Credit');
    let refused = 0;
    await page.route('**/api/inc', (route) => {
      const body = route.request().postDataJSON();
      if (body?.c === 'customers' && body.f === 'balance' && refused === 0) {
        refused++;
        return route.fulfill({ status: 500, contentType: 'application/json', body: JSON.stringify({ error: 'disk', message: 'disk full' }) });
      }
      return route.continue();
    });
    const count = (await invoices()).length;
    await page.keyboard.press('F9');
    const msg = await page.locator('.toast.bad', { hasText: 'is saved, but' }).textContent();
    const saved = (await invoices()).at(-1);
    assert.equal((await invoices()).length, count + 1);
    assert.equal(msg, `Bill ${saved.no} is saved, but the customer's balance could not be changed: disk full. Press F9 to finish it — no second bill will be made.`);
    assert.equal((await doc('customers', 'cravi')).balance, before.balance);
    assert.equal(await stockOf('rice'), riceStock - 5, 'stock went once');
    assert.equal(await page.locator('tr.line').count(), 1, 'the bill stays on screen');

    // The page is reloaded before trying again: the draft remembers the invoice.
    await page.unroute('**/api/inc');
    await page.reload();
    await page.waitForSelector('tr.line');
    // Clearing or holding it now would drop the balance write for good.
    for (const button of ['Clear', 'Hold']) {
      await page.getByRole('button', { name: button, exact: true }).click();
      await page.locator('.toast.bad', { hasText: 'saved but not finished' }).first().waitFor();
      assert.equal(await page.locator('tr.line').count(), 1, `${button} keeps the unfinished bill`);
    }
    const no = await saveBill(page);
    assert.equal(no, saved.no, 'the same bill is finished');
    assert.equal((await invoices()).length, count + 1, 'no second invoice');
    const next = await server.api('counter', { k: FY.key }, token);
    assert.equal(next.n, saved.seq + 1, 'no second number was taken');
    const after = await doc('customers', 'cravi');
    assert.equal(after.balance, before.balance + 400);
    assert.equal(await stockOf('rice'), riceStock - 5, 'stock not taken twice');
    assert.equal(await page.locator('tr.line').count(), 0);
    assert.deepEqual([...counterA.errors, ...counterB.errors], []);
  });
});
