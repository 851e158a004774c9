// How long F9 takes on a 10-line bill until "Bill saved" shows, in headless
// Chromium against parvelok on loopback (goal 300 ms). The time runs from the
// F9 key event to the dialog being in the page; by then every write that
// follows the invoice (stock of each product, the customer's balance, last
// rates and points) is done, which is checked through the API after each bill.
//
// Two kinds of bill: a walk-in cash bill, and a credit bill to a customer with
// loyalty points on (the most writes a bill makes).
//
// The peer, measured in the same run: the same writes sent straight to the API
// from node (the number, the invoice, the stock adds together, the customer's
// writes), into collections no page watches. It is what the store itself
// costs on this machine; the ratio is what the page adds on top.
//
//   node bench/save_speed.mjs [--bills 15] [--products 2000]

import { performance } from 'node:perf_hooks';
import { startServer, openBrowser, seedShop, signIn } from '../tests/e2e/harness.mjs';
import { pool, stats } from './lib.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const N_BILLS = arg('bills', 15);
const N_PRODUCTS = arg('products', 2000);
const LINES = 10;
const GOAL_MS = 300;

const code = (i) => String(8900000000000 + i);

/** Times F9 until the saved dialog shows, measured inside the page. */
async function timedSave(page) {
  const ms = page.evaluate(
    () =>
      new Promise((resolve, reject) => {
        let t0 = 0;
        const onKey = (e) => {
          if (e.key === 'F9') t0 = e.timeStamp;
        };
        window.addEventListener('keydown', onKey, true);
        const obs = new MutationObserver(() => {
          const h = document.querySelector('.modal h2');
          if (h && h.textContent.startsWith('Bill saved') && t0) {
            obs.disconnect();
            window.removeEventListener('keydown', onKey, true);
            resolve(performance.now() - t0);
          }
        });
        obs.observe(document.body, { childList: true, subtree: true });
        setTimeout(() => reject(new Error('no "Bill saved" within 10 s')), 10000);
      }),
  );
  await page.waitForTimeout(20); // the observer is in place before the key goes
  await page.keyboard.press('F9');
  const t = await ms;
  const no = await page.locator('[data-saved-bill]').getAttribute('data-saved-bill');
  await page.click('.modal [data-act=ok]');
  return { ms: t, no };
}

async function fillBill(page, first) {
  for (let k = 0; k < LINES; k++) {
    const rows = await page.locator('tr.line').count();
    await page.fill('[data-bill-search]', `${(k % 3) + 1}*${code(first + k)}`);
    await page.press('[data-bill-search]', 'Enter');
    await page.waitForFunction((n) => document.querySelectorAll('tr.line').length > n, rows);
  }
}

/** The writes of a saved bill, straight to the API, as the page sends them. */
async function rawSave(api, inv, credit) {
  const t0 = performance.now();
  const { n } = await api('counter', { k: 'rawbills' });
  await api('put', { c: 'rawbills', i: `r${n}`, d: inv });
  const work = inv.lines.map((l) => api('inc', { c: 'rawstock', i: l.pid, f: 'stock', n: -l.qty }));
  if (credit) {
    work.push(api('patch', { c: 'rawcust', i: 'c1', d: { balanceSince: inv.createdAt } }).then(() => api('inc', { c: 'rawcust', i: 'c1', f: 'balance', n: inv.due })));
    work.push(api('inc', { c: 'rawcust', i: 'c1', f: 'points', n: inv.pointsEarned }));
    work.push(api('patch', { c: 'rawcust', i: 'c1', d: { lastRates: { [`${inv.lines[0].pid}|1`]: { r: 1, t: inv.createdAt } } } }));
  }
  await Promise.all(work);
  return performance.now() - t0;
}

async function main() {
  const server = await startServer();
  const browser = await openBrowser();
  try {
    const shop = await seedShop(server, { users: [{ name: 'Kiran', role: 'cashier', pin: '1111' }] });
    const token = shop.token;
    const api = (p, b) => server.api(p, b, token);
    await api('put', { c: 'meta', i: 'settings', d: { shopName: 'Shah General Stores', loyalty: { on: true, per: 100, value: 1, min: 10 } } });
    await pool(N_PRODUCTS, 16, (i) =>
      api('put', { c: 'products', i: `p${i}`, d: { name: `Item ${i}`, barcode: code(i), retail: 20 + (i % 300), cost: 10, gst: [0, 5, 12, 18][i % 4], unit: 'pcs', stock: 1000 } }),
    );
    await api('put', { c: 'customers', i: 'c1', d: { name: 'Ravi Patel', state: '24', balance: 0, points: 0 } });
    await api('put', { c: 'rawcust', i: 'c1', d: { balance: 0, points: 0 } });
    await pool(N_PRODUCTS, 16, (i) => api('put', { c: 'rawstock', i: `p${i}`, d: { stock: 1000 } }));

    const page = await browser.newPage();
    await signIn(page, server, shop.users[0].id, '1111');
    await page.waitForSelector('[data-bill-search]');

    const results = { cash: [], credit: [] };
    const peer = { cash: [], credit: [] };
    let missing = 0;
    for (let b = 0; b < N_BILLS * 2; b++) {
      const credit = b % 2 === 1;
      const first = (b * LINES) % (N_PRODUCTS - LINES);
      await fillBill(page, first);
      if (credit) {
        await page.selectOption('[data-customer-pick]', 'c1');
        await page.click('[data-act=pay][data-mode="Credit"]');
      }
      const before = credit ? (await api('doc?c=customers&i=c1')).doc : null;
      const { ms, no } = await timedSave(page);
      (credit ? results.credit : results.cash).push(ms);

      // Every follow-up write is in the store by the time the dialog showed.
      const seq = Number(no.split('/')[2]);
      const inv = (await api('query', { c: 'invoices', where: [['seq', '==', seq]], limit: 1 }))[0];
      for (const l of inv.lines) {
        const p = (await api(`doc?c=products&i=${l.pid}`)).doc;
        if (p.stock > 1000 - l.qty) missing++;
      }
      if (credit) {
        const c = (await api('doc?c=customers&i=c1')).doc;
        if (Math.abs(c.balance - before.balance - inv.due) > 0.004) missing++;
        if (c.points !== before.points + inv.pointsEarned) missing++;
        if (!c.lastRates || !c.lastRates[`${inv.lines[0].pid}|1`]) missing++;
      }
      (credit ? peer.credit : peer.cash).push(await rawSave(api, inv, credit));
      // Put the stock back so every bill starts from the same figures.
      await Promise.all(inv.lines.map((l) => api('inc', { c: 'products', i: l.pid, f: 'stock', n: l.qty })));
    }
    const show = (name, xs, ys) => {
      const s = stats(xs);
      const p = stats(ys);
      console.log(`${name}: ${xs.length} bills of ${LINES} lines, F9 to "Bill saved": median ${s.median.toFixed(0)} ms, p90 ${s.p90.toFixed(0)} ms, worst ${s.worst.toFixed(0)} ms (goal ${GOAL_MS} ms)`);
      console.log(`  the same writes straight to the API: median ${p.median.toFixed(0)} ms, p90 ${p.p90.toFixed(0)} ms; page / API ${(s.median / p.median).toFixed(2)}x at the median`);
    };
    show('cash, walk-in', results.cash, peer.cash);
    show('credit to a customer, points on', results.credit, peer.credit);
    console.log(`follow-up writes not yet done when "Bill saved" showed: ${missing} (goal 0)`);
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
