// Signing in at a counter: the first setup of the shop, then "Who is billing?"
// with wrong and right PINs, and the lock after five wrong ones.

import { test, before, after, describe } from 'node:test';
import assert from 'node:assert/strict';
import { startServer, openBrowser, seedShop, typePin } from './harness.mjs';

describe('first setup and login', () => {
  let server;
  let browser;
  before(async () => {
    server = await startServer();
    browser = await openBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.stop();
  });

  test('setup checks the form, creates the owner and the shop, then opens home', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.waitForSelector('text=Welcome! Let\'s set up your shop');
    const msg = page.locator('.setup .form-msg');

    await page.fill('input[name=shop]', 'Patel Kirana');
    await page.click('button[type=submit]');
    await assert.doesNotReject(msg.filter({ hasText: 'Enter shop name and your name' }).waitFor());

    await page.fill('input[name=name]', 'Ramesh Patel');
    for (const [pin, pin2, want] of [
      ['123', '123', 'PIN must be 4 to 8 digits'],
      ['123456789', '123456789', 'PIN must be 4 to 8 digits'],
      ['12ab', '12ab', 'PIN must be 4 to 8 digits'],
      ['2468', '2469', 'The two PINs are different'],
    ]) {
      // the fields stop at 8 characters; take the limit off so a nine-digit PIN reaches the check
      await page.evaluate(() => document.querySelectorAll('input[maxlength="8"]').forEach((i) => i.removeAttribute('maxlength')));
      await page.fill('input[name=pin]', pin);
      await page.fill('input[name=pin2]', pin2);
      await page.click('button[type=submit]');
      assert.equal((await msg.textContent()).trim(), want, `${pin}/${pin2}`);
    }
    assert.equal((await server.api('state')).setup, true, 'nothing was created by the refused tries');

    await page.selectOption('select[name=industry]', 'clothing');
    await page.fill('input[name=pin]', '2468');
    await page.fill('input[name=pin2]', '2468');
    await page.click('button[type=submit]');
    await page.waitForSelector('.home h1');
    assert.equal(await page.textContent('.home h1'), 'Welcome back, Ramesh');
    assert.equal(await page.title(), 'Patel Kirana · Parvelok');
    assert.match(await page.textContent('.side .shop-name'), /Patel Kirana/);

    const st = await server.api('state');
    assert.equal(st.setup, false);
    assert.deepEqual(st.users.map((u) => [u.name, u.role]), [['Ramesh Patel', 'owner']]);
    const token = await page.evaluate(() => JSON.parse(localStorage.getItem('zr.token')));
    const settings = (await server.api('doc?c=meta&i=settings', undefined, token)).doc;
    assert.equal(settings.shopName, 'Patel Kirana');
    assert.equal(settings.industry, 'clothing');
    assert.deepEqual(settings.off, ['scale', 'batch']);
    assert.equal(settings.prefix, 'INV', 'the rest are the defaults');
  });

  test('switching user goes to "Who is billing?"; a wrong PIN is refused and cleared, the right one signs in', async () => {
    const page = (await browser.context.pages())[0];
    await page.click('.side [data-act=switch]');
    await page.waitForSelector('text=Who is billing?');
    assert.equal(await page.evaluate(() => JSON.parse(localStorage.getItem('zr.token'))), '');
    assert.match(await page.textContent('.gate-shop'), /Patel Kirana/);
    assert.match(await page.textContent('.user-btn.on'), /Ramesh Patel/, 'the last user of this browser is picked');

    await typePin(page, '1111');
    assert.equal(await page.locator('.dot.on').count(), 4);
    await page.click('.pad-key[data-key=go]');
    await page.locator('.gate .form-msg', { hasText: 'Wrong PIN' }).waitFor();
    assert.equal(await page.locator('.dot.on').count(), 0, 'the PIN is cleared after a refusal');

    // the keyboard drives the pad too; a ninth digit is ignored
    await page.keyboard.type('123456789');
    assert.equal(await page.locator('.dot.on').count(), 8);
    await page.keyboard.press('Backspace');
    assert.equal(await page.locator('.dot.on').count(), 7);
    await page.click('.pad-key[data-key=clear]');
    await page.keyboard.type('2468');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.home h1');
    assert.equal(await page.textContent('.home h1'), 'Welcome back, Ramesh');
    assert.deepEqual(browser.errors, []);
  });
});

describe('the lock after five wrong PINs', () => {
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

  test('a sixth try is refused even with the right PIN; other people can still log in', async () => {
    const page = await browser.newPage();
    await page.goto(server.url);
    await page.click(`.user-btn[data-user="${shop.users[0].id}"]`);
    for (let i = 0; i < 5; i++) {
      await typePin(page, '0000');
      await page.click('.pad-key[data-key=go]');
      await page.locator('.gate .form-msg', { hasText: 'Wrong PIN' }).waitFor();
      await page.evaluate(() => (document.querySelector('.gate .form-msg').textContent = ''));
    }
    await typePin(page, '5555');
    await page.click('.pad-key[data-key=go]');
    await page.locator('.gate .form-msg', { hasText: 'Too many wrong PINs. Wait one minute.' }).waitFor();
    assert.equal(await page.locator('.frame').count(), 0, 'still on the sign-in screen');

    await page.click(`.user-btn[data-user="${shop.owner.id}"]`);
    await typePin(page, shop.owner.pin);
    await page.click('.pad-key[data-key=go]');
    await page.waitForSelector('.home h1');
  });
});
