// Page speed against a filled shop: 20,000 products, 5,000 customers and 300
// recent bills. Measures, in headless Chromium on loopback:
//   - load to a usable screen (side bar drawn, every first answer in, home figures shown),
//   - how many re-reads ten change messages within 100 ms cause per watch,
//   - the bundled page's size, plain and gzipped.
//
//   node bench/page_load.mjs [--runs 5] [--products 20000] [--customers 5000] [--bills 300]

import { readFileSync } from 'node:fs';
import zlib from 'node:zlib';
import path from 'node:path';
import { startServer, openBrowser, seedShop, signIn, WEB_DIR } from '../tests/e2e/harness.mjs';
import { pool, stats } from './lib.mjs';

const arg = (name, dflt) => {
  const i = process.argv.indexOf(`--${name}`);
  return i > 0 ? Number(process.argv[i + 1]) : dflt;
};
const RUNS = arg('runs', 5);
const N_PRODUCTS = arg('products', 20000);
const N_CUSTOMERS = arg('customers', 5000);
const N_BILLS = arg('bills', 300);

async function seed(server, token) {
  const t0 = Date.now();
  const day = 86400000;
  const now = Date.now();
  await pool(N_PRODUCTS, 16, (i) =>
    server.api(
      'put',
      {
        c: 'products',
        i: `p${String(i).padStart(6, '0')}`,
        d: { name: `Item ${i} ${['Atta', 'Rice', 'Soap', 'Tea', 'Dal'][i % 5]} ${i % 7}kg`, barcode: String(8900000000000 + i), retail: 10 + (i % 500), cost: 8, gst: 5, unit: 'pcs', stock: i % 40, minStock: 5, createdAt: now - i },
      },
      token,
    ),
  );
  await pool(N_CUSTOMERS, 16, (i) =>
    server.api(
      'put',
      { c: 'customers', i: `c${String(i).padStart(6, '0')}`, d: { name: `Customer ${i}`, phone: String(9800000000 + i), balance: i % 3 ? 0 : 100 + i, balanceSince: now - (i % 60) * day, createdAt: now - i } },
      token,
    ),
  );
  await pool(N_BILLS, 16, (i) =>
    server.api(
      'put',
      {
        c: 'invoices',
        i: `fy2526-${String(i + 1).padStart(6, '0')}`,
        d: {
          no: `INV/25-26/${String(i + 1).padStart(4, '0')}`,
          createdAt: now - i * 60000,
          day: new Date(now - i * 60000).toISOString().slice(0, 10),
          status: 'active',
          total: 100 + i,
          paid: 100 + i,
          payMode: 'Cash',
          lines: [{ pid: 'p000001', name: 'Item 1', qty: 1, rate: 100 + i, total: 100 + i }],
        },
      },
      token,
    ),
  );
  return Date.now() - t0;
}

async function loadTimes(page, url) {
  const times = [];
  for (let r = 0; r < RUNS; r++) {
    await page.goto('about:blank');
    await page.goto(`${url}#home`);
    const t = await page.waitForFunction(
      () => {
        const sync = document.querySelector('.sync');
        const done = sync && sync.textContent === 'Saved on main computer' && document.querySelector('.home[data-ready=true]');
        return done && performance.now();
      },
      null,
      { timeout: 30000, polling: 'raf' },
    );
    times.push(Math.round(await t.jsonValue()));
  }
  return times;
}

async function batching(page, server, token) {
  const reads = [];
  const onReq = (req) => {
    if (!req.url().endsWith('/api/query')) return;
    try {
      reads.push(JSON.parse(req.postData() || '{}').c);
    } catch {
      // not ours
    }
  };
  page.on('request', onReq);
  await page.waitForTimeout(500);
  reads.length = 0;
  const t0 = Date.now();
  for (let i = 0; i < 10; i++) {
    server.api('patch', { c: 'products', i: `p${String(i).padStart(6, '0')}`, d: { retail: 999 + i } }, token);
    await new Promise((r) => setTimeout(r, 7));
  }
  const spread = Date.now() - t0;
  await page.waitForTimeout(1000);
  page.off('request', onReq);
  return { spread, productReads: reads.filter((c) => c === 'products').length, otherReads: reads.filter((c) => c !== 'products').length };
}

async function main() {
  const html = readFileSync(path.join(WEB_DIR, 'index.html'));
  const gz = zlib.gzipSync(html, { level: 9 }).length;
  const server = await startServer();
  const browser = await openBrowser();
  try {
    const shop = await seedShop(server);
    const seedMs = await seed(server, shop.token);
    const page = await browser.newPage();
    await signIn(page, server, shop.owner.id, shop.owner.pin);
    const times = await loadTimes(page, server.url);
    const b = await batching(page, server, shop.token);
    console.log(`store: ${N_PRODUCTS} products, ${N_CUSTOMERS} customers, ${N_BILLS} bills (seeded in ${(seedMs / 1000).toFixed(1)} s)`);
    console.log(`load to usable screen, ${RUNS} runs: ${times.join(', ')} ms; median ${stats(times).median} ms, worst ${Math.max(...times)} ms (goal 1500 ms)`);
    console.log(`ten product changes within ${b.spread} ms: ${b.productReads} re-read of the products watch, ${b.otherReads} of other watches (goal: 1 and 0)`);
    console.log(`build/web/index.html: ${(html.length / 1000).toFixed(1)} kB, ${(gz / 1000).toFixed(1)} kB gzipped`);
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
