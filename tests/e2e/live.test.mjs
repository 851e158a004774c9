// Counters see each other's changes: a change made on one page reaches the
// other page within a second, through the event stream.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, openBrowser, seedShop, signIn } from './harness.mjs';

let server;
let counterA;
let counterB;
let shop;
before(async () => {
  server = await startServer();
  shop = await seedShop(server, { shopName: 'Old Name Stores', users: [{ name: 'Asha', role: 'manager', pin: '5555' }] });
  counterA = await openBrowser();
  counterB = await openBrowser();
});
after(async () => {
  await counterA?.close();
  await counterB?.close();
  await server?.stop();
});

test('a second counter sees a change of the first within a second', async () => {
  const a = await counterA.newPage();
  const b = await counterB.newPage();
  await signIn(a, server, shop.owner.id, shop.owner.pin);
  await signIn(b, server, shop.users[0].id, '5555');
  await b.locator('.sync', { hasText: 'Saved on main computer' }).waitFor();
  assert.match(await b.textContent('.side .shop-name'), /Old Name Stores/);

  // Counter A writes through its own session, as a screen of that page would.
  const written = await a.evaluate(async () => {
    const r = await fetch('/api/patch', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json', 'X-Token': JSON.parse(localStorage.getItem('zr.token')) },
      body: JSON.stringify({ c: 'meta', i: 'settings', d: { shopName: 'New Name Stores' } }),
    });
    return { ok: r.ok, at: Date.now() };
  });
  assert.ok(written.ok);
  const seenAt = await b.waitForFunction(() => document.querySelector('.side .shop-name')?.textContent.includes('New Name Stores') && Date.now(), null, {
    timeout: 5000,
    polling: 10,
  });
  const lag = (await seenAt.jsonValue()) - written.at;
  assert.ok(lag < 1000, `the other counter saw the change after ${lag} ms`);
  assert.equal(await b.title(), 'New Name Stores · Parvelok');
  // and the writer's own page follows too
  await a.locator('.side .shop-name', { hasText: 'New Name Stores' }).waitFor({ timeout: 2000 });
  assert.deepEqual([...counterA.errors, ...counterB.errors], []);
});

test('a session ended on the server sends the page back to sign-in', async () => {
  const b = counterB.context.pages()[0];
  const token = await b.evaluate(() => JSON.parse(localStorage.getItem('zr.token')));
  await server.api('logout', {}, token);
  // the next call of that page is refused with 401: it forgets the token and reloads
  await b.evaluate(() => document.querySelector('[data-act=jump]').click());
  await b.keyboard.type('42');
  await b.waitForSelector('text=Who is billing?', { timeout: 5000 });
  assert.equal(await b.evaluate(() => JSON.parse(localStorage.getItem('zr.token'))), '');
});

test('the customer display shows what the bill screen sends, without signing in', async () => {
  const display = await counterA.context.newPage();
  await display.goto(`${server.url}#display`);
  await display.waitForSelector('.cd-welcome');
  assert.equal(await display.locator('.frame, .gate').count(), 0, 'no sign-in, no side bar');
  const till = counterA.context.pages()[0];
  await till.evaluate(() =>
    new BroadcastChannel('zr-display').postMessage({
      type: 'cart',
      shop: 'New Name Stores',
      lines: [{ name: 'Parle-G 100g', qty: '2 pcs', total: 20 }, { name: 'Tata Salt 1kg', qty: '1 pcs', total: 28 }],
      total: 48,
      payMode: 'UPI',
      upi: 'upi://pay?pa=shop@upi&pn=New%20Name%20Stores&am=48.00&cu=INR',
    }),
  );
  await display.locator('.cd-total', { hasText: '₹48.00' }).waitFor();
  assert.match(await display.textContent('.cd-lines'), /Parle-G 100g.*2 pcs.*₹20\.00/s);
  assert.equal(await display.locator('.cd-qr svg').count(), 1, 'a UPI code to scan');
  assert.equal(await display.textContent('.cd-shop'), 'New Name Stores');
  await till.evaluate(() => new BroadcastChannel('zr-display').postMessage({ type: 'done', total: 48, change: 2, shop: 'New Name Stores' }));
  await display.locator('.cd-change', { hasText: 'Change: ₹2.00' }).waitFor();
  await display.close();
});
