// The page opened from disk, without the program: preview mode keeps its data
// in this browser's storage, across reloads.

import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { openBrowser, PAGE_FILE_URL } from './harness.mjs';

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

test('preview from file:// says so and keeps its data after a reload', async () => {
  const page = await browser.newPage();
  await page.goto(`${PAGE_FILE_URL}#home`);
  await page.waitForSelector('.home h1');
  assert.equal(await page.textContent('.banner.preview'), "You're viewing a preview: bills are saved in this browser only.");
  assert.equal(await page.textContent('.sync'), 'Preview — saved in this browser only');
  assert.ok(await page.evaluate(() => document.body.classList.contains('mode-local')));
  assert.equal(await page.locator('.who').count(), 0, 'nobody signs in to a preview');
  assert.equal(await page.locator('.all-good').count(), 1);

  // Data as an earlier visit stored it: one entry per collection.
  await page.evaluate(() => {
    localStorage.setItem(
      'billing.v1.products',
      JSON.stringify({ p1: { name: 'Parle-G 100g', retail: 10, stock: 2, minStock: 12 }, p2: { name: 'Amul Butter', retail: 56, stock: 40, minStock: 5 } }),
    );
    localStorage.setItem('billing.v1.meta', JSON.stringify({ settings: { shopName: 'Preview Mart' } }));
  });
  await page.reload();
  await page.waitForSelector('.home h1');
  await page.locator('.side .shop-name', { hasText: 'Preview Mart' }).waitFor();
  assert.match(await page.textContent('.attention'), /1 product at or below low stock/);
  assert.match(await page.textContent('.attention'), /Parle-G 100g/);
  assert.doesNotMatch(await page.textContent('.attention'), /Amul Butter/);

  // The text size and the language chosen stay with this browser.
  await page.click('.zoom-btn.z2');
  await page.selectOption('.lang-pick', 'gu');
  await page.reload();
  await page.waitForSelector('.home h1');
  assert.equal(await page.evaluate(() => document.documentElement.style.zoom), '1.25');
  assert.equal(await page.textContent('.nav-btn[data-go=home] span:last-child'), 'હોમ');
  assert.equal(await page.title(), 'Preview Mart · Parvelok');

  // Screens follow the address; one the preview cannot open becomes billing.
  await page.evaluate(() => (location.hash = '#online'));
  await page.waitForFunction(() => location.hash === '#bill');
  assert.equal(await page.locator('.nav-btn[data-go=online]').count(), 0, 'online orders need the main computer');
  assert.equal(await page.getAttribute('#view', 'data-view'), 'bill');
  await page.evaluate(() => (location.hash = '#customers'));
  await page.waitForFunction(() => document.querySelector('#view').dataset.view === 'customers');
  assert.equal(await page.getAttribute('.nav-btn.on', 'data-go'), 'customers');
  await page.keyboard.press('F1');
  await page.waitForFunction(() => location.hash === '#bill');

  // The quick jump finds the stored item.
  await page.keyboard.press('Control+k');
  await page.keyboard.type('parle');
  await page.locator('.jump-row', { hasText: 'Parle-G 100g' }).waitFor();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('.modal').count(), 0, 'Escape closes the dialog');
  await page.keyboard.press('Control+k');
  await page.mouse.click(1200, 700);
  assert.equal(await page.locator('.modal').count(), 0, 'a click outside closes it');
  assert.deepEqual(browser.errors, []);
});
