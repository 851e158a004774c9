// How fast the billing screen answers at the counter, against a shop of
// 20,000 products, in headless Chromium on loopback:
//   - each keystroke in the search box until its suggestions are drawn (goal 30 ms),
//   - a scan (a burst of keys and Enter) until its line is in the cart (goal 50 ms),
//   - a scan of a product beyond the 5,000 the page holds, which the page asks
//     the main computer for (no goal of its own; the figure shows what it adds),
// each measured from the key's own event to the DOM change and to the next
// frame after it, plus the suggestion search itself in node over all products.
//
//   node bench/billing_speed.mjs [--products 20000] [--scans 100] [--far 20]

import os from 'node:os';
import { performance } from 'node:perf_hooks';
import { startServer, openBrowser, seedShop, signIn } from '../tests/e2e/harness.mjs';
import { matchProducts } from '../web/src/lib/product-search.js';
import { findByCode } from '../web/src/lib/scan.js';
import { pool, stats } from './lib.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const N_PRODUCTS = arg('products', 20000);
const N_SCANS = arg('scans', 100);
const N_FAR = arg('far', 20);
const KEY_GOAL_MS = 30;
const SCAN_GOAL_MS = 50;
const QUERIES = ['rice 5', 'item 123', 'soap', 'tea 2kg', '890000000', 'dal'];
const WORDS = ['Atta', 'Rice', 'Soap', 'Tea', 'Dal', 'Oil', 'Sugar', 'Biscuit'];

const pad = (n, w) => String(n).padStart(w, '0');
const product = (i) => ({
  name: `Item ${pad(i, 5)} ${WORDS[i % WORDS.length]} ${(i % 9) + 1}kg`,
  barcode: String(8900000000000 + i),
  sku: `SKU${i}`,
  retail: 10 + (i % 500),
  cost: 8,
  gst: [0, 5, 12, 18][i % 4],
  unit: 'pcs',
  stock: i % 40,
  minStock: 5,
  category: WORDS[i % WORDS.length],
  createdAt: Date.now() - i,
});

const fmt = (st) => `median ${st.median.toFixed(1)} ms, p95 ${st.p95.toFixed(1)} ms, worst ${st.worst.toFixed(1)} ms (${st.n} samples)`;

// Runs in the page before its own scripts: the key's time is taken by the
// first listener of all, and every change of the suggestions and the cart is noted.
function instrument() {
  const w = /** @type {any} */ (window);
  w.__bench = { key: 0, sug: [], cart: [] };
  window.addEventListener('keydown', () => (w.__bench.key = performance.now()), true);
  const frameAfter = (rec) => requestAnimationFrame(() => (rec.frame = performance.now() - w.__bench.key));
  new MutationObserver((records) => {
    const now = performance.now();
    let sug = false;
    let cart = false;
    for (const r of records) {
      const t = /** @type {Element} */ (r.target);
      if (t.id === 'bill-suggest') sug = true;
      if (t.closest && t.closest('[data-part=cart]')) cart = true;
    }
    if (sug) {
      const rec = { dom: now - w.__bench.key, frame: 0 };
      w.__bench.sug.push(rec);
      frameAfter(rec);
    }
    if (cart) {
      const rows = document.querySelectorAll('.cart tbody tr').length;
      const rec = { dom: now - w.__bench.key, frame: 0, rows };
      w.__bench.cart.push(rec);
      frameAfter(rec);
    }
  }).observe(document, { childList: true, subtree: true }); // the document element does not exist yet
}

async function keystrokes(page) {
  const search = '[data-bill-search]';
  await page.click(search);
  const out = [];
  for (const q of QUERIES) {
    await page.fill(search, '');
    for (const ch of q) {
      await page.evaluate(() => {
        window.__bench.sug = [];
      });
      await page.keyboard.press(ch === ' ' ? 'Space' : ch);
      // a person types about 5 keys a second: let the frame after this one pass
      await page.waitForTimeout(60);
      const recs = await page.evaluate(() => window.__bench.sug);
      if (recs.length) out.push(recs[recs.length - 1]);
    }
  }
  await page.fill(search, '');
  await page.keyboard.press('Escape');
  return out;
}

/**
 * Scans n distinct products, indexes from..to spread evenly; the bill grows by
 * a line each. `lines` is how many the bill held before.
 */
async function scans(page, n, from, to, lines = 0) {
  const out = [];
  await page.click('[data-bill-search]');
  for (let k = 0; k < n; k++) {
    const i = from + Math.floor((k * (to - from)) / n);
    await page.evaluate(() => {
      window.__bench.cart = [];
    });
    await page.keyboard.type(String(8900000000000 + i), { delay: 2 });
    await page.keyboard.press('Enter');
    await page.waitForTimeout(60);
    // a product beyond the loaded ones may take longer: its line comes after the answer
    const want = lines + k + 1;
    await page.waitForFunction((w) => window.__bench.cart.some((r) => r.rows === w && r.frame > 0), want, { timeout: 5000 }).catch(() => {});
    const rec = await page.evaluate((w) => window.__bench.cart.find((r) => r.rows === w), want);
    if (!rec) throw new Error(`scan ${want} did not add its line`);
    out.push(rec);
  }
  return out;
}

function nodeSearch() {
  const list = Array.from({ length: N_PRODUCTS }, (_, i) => ({ id: `p${i}`, ...product(i) }));
  let t = performance.now();
  matchProducts('x', list); // builds the index of this list
  const indexMs = performance.now() - t;
  const times = [];
  const cpu0 = process.cpuUsage();
  for (const q of QUERIES) for (let n = 1; n <= q.length; n++) {
    t = performance.now();
    matchProducts(q.slice(0, n), list);
    times.push(performance.now() - t);
  }
  const cpu = process.cpuUsage(cpu0);
  const cpuPerKeyMs = (cpu.user + cpu.system) / 1000 / times.length;
  t = performance.now();
  findByCode('8900000019999', list);
  const codeIndexMs = performance.now() - t;
  t = performance.now();
  for (let i = 0; i < 1000; i++) findByCode(String(8900000000000 + i * 7), list);
  const lookupUs = ((performance.now() - t) / 1000) * 1000;
  return { indexMs, times, cpuPerKeyMs, codeIndexMs, lookupUs };
}

async function main() {
  const server = await startServer();
  const browser = await openBrowser({ viewport: { width: 1366, height: 860 } });
  try {
    const shop = await seedShop(server);
    const t0 = Date.now();
    await pool(N_PRODUCTS, 16, (i) => server.api('put', { c: 'products', i: `p${pad(i, 6)}`, d: product(i) }, shop.token));
    const seedS = (Date.now() - t0) / 1000;
    const page = await browser.newPage();
    await page.addInitScript(instrument);
    await signIn(page, server, shop.owner.id, shop.owner.pin);
    await page.goto(`${server.url}#bill`);
    await page.locator('.sync', { hasText: 'Saved on main computer' }).waitFor({ timeout: 60000 });
    await page.waitForSelector('[data-bill-search]');
    // The products watch brings the first 5000 by name, as every page does.
    const loaded = Math.min(N_PRODUCTS, 5000);

    const keys = await keystrokes(page);
    const sc = await scans(page, N_SCANS, 0, loaded);
    const far = N_PRODUCTS > loaded ? await scans(page, N_FAR, loaded, N_PRODUCTS, N_SCANS) : [];
    const ns = nodeSearch();

    const kDom = stats(keys.map((r) => r.dom));
    const kFrame = stats(keys.map((r) => r.frame));
    const sDom = stats(sc.map((r) => r.dom));
    const sFrame = stats(sc.map((r) => r.frame));
    console.log(`store: ${N_PRODUCTS} products (seeded in ${seedS.toFixed(1)} s); the page holds the first ${loaded} by name (the products watch's limit)`);
    console.log(`keystroke → suggestions drawn:      ${fmt(kDom)}`);
    console.log(`keystroke → next frame:             ${fmt(kFrame)}  (goal ${KEY_GOAL_MS} ms: ${kFrame.worst <= KEY_GOAL_MS ? 'met' : 'NOT met'})`);
    console.log(`scan Enter → line in the cart:      ${fmt(sDom)}`);
    console.log(`scan Enter → next frame:            ${fmt(sFrame)}  (goal ${SCAN_GOAL_MS} ms: ${sFrame.worst <= SCAN_GOAL_MS ? 'met' : 'NOT met'}; bill grew to ${N_SCANS} lines)`);
    if (far.length) console.log(`scan beyond the loaded products → line in the cart: ${fmt(stats(far.map((r) => r.dom)))}; next frame ${fmt(stats(far.map((r) => r.frame)))}`);
    console.log(`node, suggestions over all ${N_PRODUCTS}: index ${ns.indexMs.toFixed(1)} ms once per product list, then ${fmt(stats(ns.times))}; ${ns.cpuPerKeyMs.toFixed(2)} ms of CPU a keystroke`);
    console.log(`node, code lookup over all ${N_PRODUCTS}: index ${ns.codeIndexMs.toFixed(1)} ms once per product list, then ${ns.lookupUs.toFixed(2)} µs a code`);
    console.log(`load average while measuring: ${os.loadavg().map((x) => x.toFixed(1)).join(', ')} on ${os.cpus().length} cores`);
    if (browser.errors.length) console.log(`page errors: ${browser.errors.join(' | ')}`);
  } finally {
    await browser.close();
    await server.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
