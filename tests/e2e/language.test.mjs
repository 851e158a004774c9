// The screen language: the whole page in Hindi or Gujarati, text added later
// translated too, and English back; the billing screen with its dialogs and
// messages as a cashier meets them.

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

/** Tool tips still in English (the harness's check covers texts and placeholders). */
function englishTitles(page) {
  return page.$$eval('[title]', (els) =>
    els
      .filter((el) => !el.closest('[data-notr], .iv, .lb') && el.getClientRects().length)
      .map((el) => el.getAttribute('title'))
      .filter((t) => /[A-Za-z]{2,}/.test(t) && !/[\u0900-\u0AFF]/.test(t)),
  );
}

test('the billing screen in Hindi leaves no English behind: the bill, its dialogs and its messages', async () => {
  const products = {
    pAtta: { name: 'Aashirvaad Atta 5kg', barcode: '8901063010017', sku: 'ATTA5', retail: 265, gst: 5, unit: 'pcs', stock: 20, minStock: 19, category: 'Grocery', hsn: '1101' },
    pSoap: { name: 'Lux Soap 100g', barcode: '8901030000011', retail: 38, gst: 18, unit: 'pcs', stock: 40, category: 'Personal care', alt: { name: 'box', factor: 12, barcode: '18901030000018', retail: 420 } },
    pTea: { name: 'Tata Tea Gold 500g', barcode: '8901052001234', retail: 285, gst: 5, unit: 'pcs', stock: 2, category: 'Grocery', scheme: { buy: 2, free: 1 } },
    pPen: { name: 'Reynolds Pen', retail: 10, gst: 18, unit: 'pcs', stock: 500, category: 'Grocery' },
  };
  for (const [i, d] of Object.entries(products)) await server.api('put', { c: 'products', i, d }, shop.token);
  const ravi = { name: 'Ravi Kumar', phone: '9876543210', type: 'retail', state: '24', gstin: '24ABCDE1234F1Z5', balance: 450, balanceSince: Date.now() - 12 * 86400000, points: 120, creditLimit: 500 };
  await server.api('put', { c: 'customers', i: 'cRavi', d: ravi }, shop.token);
  await server.api('put', { c: 'offers', i: 'oGrocery', d: { type: 'category', target: 'Grocery', pct: 10, name: 'Grocery week' } }, shop.token);
  await server.api('put', { c: 'offers', i: 'oSave', d: { type: 'coupon', code: 'SAVE50', flat: 50, minBill: 100 } }, shop.token);
  const upiId = 'shah@okaxis';
  await server.api('patch', { c: 'meta', i: 'settings', d: { upiId, favs: ['pAtta', 'pSoap'], loyalty: { on: true, per: 100, value: 1, min: 10 } } }, shop.token);
  // The shop's own words are shown as typed: category names, its UPI address, a customer's name, bill numbers.
  const shopWords = new Set(['Grocery', 'Personal care', upiId, ravi.name]);
  const english = async (page) => (await untranslated(page)).filter((t) => !shopWords.has(t) && !/^INV\/\S+$/.test(t));

  const counter = await openBrowser({ viewport: { width: 1366, height: 860 } });
  try {
    const page = await counter.newPage();
    await signIn(page, server, shop.owner.id, shop.owner.pin);
    await page.goto(`${server.url}#bill`);
    await page.waitForSelector('[data-bill-search]');
    await page.locator('.sync', { hasText: 'Saved on main computer' }).waitFor();
    await page.selectOption('.lang-pick', 'hi');
    await page.locator('.bill-head h1', { hasText: 'नया बिल' }).waitFor();
    const add = async (text) => {
      await page.click('[data-bill-search]');
      await page.keyboard.type(text, { delay: 15 });
      await page.keyboard.press('Enter');
    };

    // Everything below is drawn after the switch: the observer translates it as it comes.
    await add('reynolds');
    await page.click('[data-act=hold]');
    await page.locator('.toast', { hasText: 'बिल रोक दिया' }).waitFor();
    await page.locator('.held', { hasText: /^आम ग्राहक · ₹\d+$/ }).waitFor();
    await add('2*atta');
    await add('18901030000018');
    await page.locator('.toast', { hasText: 'Lux Soap 100g (डिब्बा) जोड़ा' }).waitFor();
    await add('3*8901052001234');
    await page.selectOption('[data-customer-pick]', 'cRavi');
    await page.locator('.old-bal', { hasText: 'पिछला उधार ₹450.00 · 12 दिन' }).waitFor();
    await page.fill('[data-f=coupon]', 'SAVE50');
    await page.locator('.good-note', { hasText: '₹50.00 की बचत' }).waitFor();
    await page.click('[data-act=touch]');
    await page.waitForSelector('.tiles .tile');
    await page.locator('.line .warn', { hasText: 'स्टॉक में सिर्फ़ 2 पीस' }).waitFor();
    assert.equal(await page.getAttribute('[data-bill-search]', 'placeholder'), 'बारकोड / QR स्कैन करें या सामान का नाम / कोड लिखकर एंटर दबाएँ (F2)');
    assert.deepEqual(await english(page), []);
    assert.deepEqual(await englishTitles(page), []);

    // the same bill in Gujarati, then back to Hindi
    await page.selectOption('.lang-pick', 'gu');
    await page.locator('.bill-head h1', { hasText: 'નવું બિલ' }).waitFor();
    assert.deepEqual(await english(page), []);
    assert.deepEqual(await englishTitles(page), []);
    await page.selectOption('.lang-pick', 'hi');
    await page.locator('.bill-head h1', { hasText: 'नया बिल' }).waitFor();

    // an item for this bill only, refused without its name
    await page.click('[data-act=item]');
    await page.click('.modal [data-act=ok]');
    await page.locator('.modal [data-msg]', { hasText: 'सामान का नाम लिखें' }).waitFor();
    assert.deepEqual(await english(page), []);
    await page.keyboard.press('Escape');

    // a code no product has
    await add('7770001112223');
    await page.locator('.modal', { hasText: 'कोड 7770001112223 किसी सामान का नहीं है।' }).waitFor();
    await page.fill('.modal [data-find]', 'lux');
    await page.locator('.modal .link-row').first().waitFor();
    assert.deepEqual(await english(page), []);
    await page.keyboard.press('Escape');

    // the UPI screen, and the credit limit question
    await page.click('[data-act=pay][data-mode="UPI"]');
    await page.keyboard.press('F9');
    await page.locator('.modal', { hasText: 'पैसे मिल गए तभी दबाएँ' }).waitFor();
    assert.deepEqual(await english(page), []);
    await page.click('.modal [data-act=back]');
    await page.click('[data-act=pay][data-mode="Credit"]');
    await page.keyboard.press('F9');
    await page.locator('.modal', { hasText: 'फिर भी सेव करें?' }).waitFor();
    assert.deepEqual(await english(page), []);
    await page.keyboard.press('Escape');

    // a refusal: udhaar without a customer
    await page.selectOption('[data-customer-pick]', '');
    await page.keyboard.press('F9');
    await page.locator('.toast.bad', { hasText: 'उधार देना हो तो ग्राहक चुनें, नहीं तो पूरे पैसे लें' }).waitFor();
    assert.deepEqual(await english(page), []);

    // saved: the bill's dialog keeps its number as it is
    await page.click('[data-act=pay][data-mode="Cash"]');
    await page.keyboard.press('F9');
    const saved = page.locator('.modal', { hasText: 'बिल सेव हुआ · INV/' });
    await saved.waitFor();
    assert.match(await saved.locator('h2').textContent(), /^बिल सेव हुआ · INV\/\d{2}-\d{2}\/\d+$/);
    assert.deepEqual(await english(page), []);
    await saved.locator('[data-act=ok]').click();
    await page.locator('.cart-empty', { hasText: 'बिल शुरू करने के लिए सामान स्कैन करें या ढूँढें।' }).waitFor();
    assert.deepEqual(await english(page), []);
    assert.deepEqual(counter.errors, []);
  } finally {
    await counter.close();
  }
});
