// The screen language: the whole page in Hindi or Gujarati, text added later
// translated too, and English back.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, openBrowser, seedShop, signIn, untranslated } from './harness.mjs';

let server;
let browser;
let shop;
before(async () => {
  server = await startServer();
  shop = await seedShop(server, { users: [{ name: 'Asha', role: 'cashier', pin: '5555' }] });
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
  await server?.stop();
});

test('Hindi translates every text, including what appears later; English comes back whole', async () => {
  const page = await browser.newPage();
  await signIn(page, server, shop.owner.id, shop.owner.pin);
  await page.goto(`${server.url}#home`);
  await page.waitForSelector('.home[data-ready=true]');
  await page.locator('.sync', { hasText: 'Saved on main computer' }).waitFor();
  const english = await page.evaluate(() => document.body.innerText);

  await page.selectOption('.lang-pick', 'hi');
  await page.locator('.nav-btn[data-go=home]', { hasText: 'होम' }).waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'hi');
  assert.deepEqual(await untranslated(page), []);
  assert.match(await page.textContent('.home'), /आज की बिक्री/);

  // a screen drawn after the switch, and a dialog, arrive translated
  await page.click('.nav-btn[data-go=reports]');
  await page.locator('.coming', { hasText: 'यह स्क्रीन अभी तैयार नहीं है' }).waitFor();
  await page.keyboard.press('Control+k');
  await page.waitForSelector('.jump-input[placeholder="स्क्रीन, सामान, ग्राहक या बिल नंबर"]');
  assert.deepEqual(await untranslated(page), []);
  await page.keyboard.press('Escape');

  // the choice stays for this browser
  await page.reload();
  await page.locator('.nav-btn[data-go=home]', { hasText: 'होम' }).waitFor();

  await page.click('.nav-btn[data-go=home]');
  await page.waitForSelector('.home[data-ready=true]');
  // English puts every text back before the page reloads: keep what the page shows at that moment
  await page.evaluate(() => addEventListener('beforeunload', () => sessionStorage.setItem('atUnload', document.body.innerText)));
  await Promise.all([page.waitForEvent('load'), page.selectOption('.lang-pick', 'en')]);
  assert.equal(await page.evaluate(() => sessionStorage.getItem('atUnload')), english, 'restored in place, before the reload');
  await page.waitForSelector('.home[data-ready=true]');
  await page.locator('.sync', { hasText: 'Saved on main computer' }).waitFor();
  assert.equal(await page.evaluate(() => document.documentElement.lang), 'en');
  assert.equal(await page.evaluate(() => document.body.innerText), english);
});

test('Gujarati on the sign-in screen and for a cashier', async () => {
  const page = (await browser.context.pages())[0];
  await page.selectOption('.lang-pick', 'gu');
  await page.click('.side [data-act=switch]');
  await page.waitForSelector('.gate .users');
  await page.locator('.gate h1', { hasText: 'બિલ કોણ બનાવે છે?' }).waitFor();
  assert.deepEqual(await untranslated(page), []);
  await page.click(`.user-btn[data-user="${shop.users[0].id}"]`);
  await page.keyboard.type('0000');
  await page.keyboard.press('Enter');
  await page.locator('.gate .form-msg', { hasText: 'પિન ખોટો છે' }).waitFor();
  await page.keyboard.type('5555');
  await page.keyboard.press('Enter');
  await page.locator('.home .stat-title', { hasText: 'આજના મારા બિલ' }).waitFor();
  await page.waitForSelector('.home[data-ready=true]');
  assert.deepEqual(await untranslated(page), []);
  assert.equal(await page.locator('.nav-btn[data-go=reports]').count(), 0, 'a cashier has no reports');
  assert.deepEqual(browser.errors, []);
});
